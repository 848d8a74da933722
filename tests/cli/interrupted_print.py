"""A print interrupted by a signal, against the tests' own CUPS scheduler, to its paused queue,
where a job the scheduler holds stays in its list. Natively each run goes a system call at a time
under ptrace and takes the signal at an exact moment: as the job is created or while its data is
written, the run ends by the signal and the scheduler holds no job, the rest of the data unsent;
as the finish call returns, at the paused-queue check or as the success line is written, the run
ends with 0, its line and its note, and the scheduler holds the one job, byte for byte. A signal
while the scheduler does not answer ends the run by it. Under Wine, a Ctrl+C once the scheduler
holds the job ends the run with 0 and its line, the job queued once."""
import ctypes
import os
import platform
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "engine"))
import oracle  # noqa: E402
import print_through_cups as rig  # noqa: E402
from whole_files import (PTRACE_O_EXITKILL, PTRACE_O_TRACESYSGOOD, PTRACE_SETOPTIONS, PTRACE_SYSCALL, libc,  # noqa: E402
                         send, traced, writer)

# Four labels of 300 dpi TSPL, some 360 KB: several of the pieces a job is sent in.
WORDS = ["--csv", "rows.csv", "--printer", "tsc-da310", "--layout", "barcode", "--rows", "0:4"]
QUEUE = rig.PAUSED_QUEUE
PIECE = 64 * 1024

SENDTO, WRITE, RECVFROM = {"x86_64": (44, 1, 45), "aarch64": (206, 64, 207)}[platform.machine()]
PTRACE_GET_SYSCALL_INFO, SYSCALL_ENTRY = 0x420E, 1


class SyscallInfo(ctypes.Structure):
    _fields_ = [("op", ctypes.c_uint8), ("pad", ctypes.c_uint8 * 3), ("arch", ctypes.c_uint32),
                ("ip", ctypes.c_uint64), ("sp", ctypes.c_uint64), ("nr", ctypes.c_uint64),
                ("args", ctypes.c_uint64 * 6)]


class Watch:
    """What the traced run sends, a system call's entry at a time: each buffer's first bytes, its
    length and its descriptor."""

    def __init__(self, pid):
        self.pid, self.sent, self.finished = pid, 0, False
        self.memory = os.open(f"/proc/{pid}/mem", os.O_RDONLY)
        self.call = None

    def step(self):
        """Reads the stop: (number, descriptor, first bytes, length) at a call's entry, else None."""
        info = SyscallInfo()
        got = libc.ptrace(PTRACE_GET_SYSCALL_INFO, self.pid, ctypes.c_void_p(ctypes.sizeof(info)),
                          ctypes.cast(ctypes.pointer(info), ctypes.c_void_p))
        self.call = None
        if got <= 0 or info.op != SYSCALL_ENTRY or info.nr not in (SENDTO, WRITE, RECVFROM):
            return None
        fd, length = info.args[0], info.args[2]
        head = b"" if info.nr == RECVFROM else os.pread(self.memory, min(length, 512), info.args[1])
        self.call = (info.nr, fd, head, length)
        if info.nr == SENDTO:
            self.sent += length
        return self.call

    def close(self):
        os.close(self.memory)


def sending(watch, what):
    return watch.call is not None and watch.call[0] == SENDTO and what(watch.call[2])


class Moments:
    """The moments of a print, by what the run sends: the job's creation, its first and last
    pieces of data, the end of its document (the call that reads the scheduler's answer to it),
    the paused-queue check's request, and the success line."""

    def __init__(self, job):
        self.job, self.ended, self.data = job, False, None

    def created(self, watch):
        return sending(watch, lambda head: b"job-name" in head)

    def first_piece(self, watch):
        return sending(watch, lambda head: head.startswith(self.job[:64]))

    def last_piece(self, watch):
        """By the data sent before it, as the pieces of a label's bitmap may begin alike; the
        chunks' framing, a few bytes a call, is no data."""
        if self.data is None and self.first_piece(watch):
            self.data = 0
        if self.data is None or not sending(watch, lambda head: True):
            return False
        before, data = self.data, watch.call[3] > 16
        self.data += watch.call[3] if data else 0
        return data and before >= (len(self.job) - 1) // PIECE * PIECE

    def note_end(self, watch):
        self.ended = self.ended or sending(watch, lambda head: head == b"0\r\n\r\n")

    def finishing(self, watch):
        self.note_end(watch)
        return self.ended and watch.call is not None and watch.call[0] == RECVFROM

    def checking(self, watch):
        was = self.ended
        self.note_end(watch)
        return was and watch.call is not None and watch.call[0] == SENDTO

    def saying(self, watch):
        return watch.call is not None and watch.call[:2] == (WRITE, 1) and watch.call[2].startswith(b"sent ")


def traced_print(args, folder, env, moment, number):
    """Runs the print a system call at a time and sends the signal at the moment: its exit code,
    output and error stream, and the bytes it sent after the signal (None when the moment never
    came)."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        # The leak checker of a sanitized build cannot work under ptrace, which follows the run to its end.
        leaks = os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        run = subprocess.Popen([args.tool, "print"] + WORDS + ["--queue", QUEUE], cwd=folder, stdout=out, stderr=err,
                               env=dict(os.environ, LC_ALL="C.UTF-8", ASAN_OPTIONS=leaks, **env), preexec_fn=traced)
        watch, first, signalled = None, True, None
        while True:
            _, status = os.waitpid(run.pid, 0)
            if not os.WIFSTOPPED(status):
                code = os.waitstatus_to_exitcode(status)
                break
            stop = os.WSTOPSIG(status)
            if first:
                libc.ptrace(PTRACE_SETOPTIONS, run.pid, None, ctypes.c_void_p(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL))
                watch = Watch(run.pid)
            elif stop == signal.SIGTRAP | 0x80:
                watch.step()
                if signalled is None and moment(watch):
                    send(run.pid, number)
                    signalled = watch.sent
            deliver = 0 if first or stop == signal.SIGTRAP | 0x80 else stop
            first = False
            libc.ptrace(PTRACE_SYSCALL, run.pid, None, ctypes.c_void_p(deliver))
        run.returncode = code
        after = None if signalled is None else watch.sent - signalled
        watch.close()
        texts = []
        for f in (out, err):
            f.seek(0)
            texts.append(f.read().decode(errors="replace"))
    return code, texts[0], texts[1], after


def held_jobs(scheduler):
    """The ids of the jobs the scheduler holds on the queue, pending or printing."""
    listed = subprocess.run(["lpstat", "-W", "not-completed", "-o", QUEUE], env=scheduler.environment(),
                            capture_output=True, text=True).stdout
    return [int(m) for m in re.findall(rf"^{QUEUE}-(\d+) ", listed, re.M)]


def held_bytes(scheduler, job):
    with open(os.path.join(scheduler.root, "spool", f"d{job:05d}-001"), "rb") as f:
        return f.read()


def purge(scheduler):
    subprocess.run(["cancel", "-a", "-x", QUEUE], env=scheduler.environment(), capture_output=True)


def judge_after(args, scheduler, job, how, code, out, err, line):
    """The run that the scheduler took the job from ended with 0, its line and its note (Wine shows
    a paused queue as any other), and the scheduler holds the one job, whole."""
    failures = []
    note = "" if args.emulator else f"note: {QUEUE} is paused: the job waits there until the queue is resumed\n"
    if (code, out, err) != (0, line, note):
        failures.append(f"{how}: the job queued, but the run ended with {code}: {out!r} {err!r}")
    held = held_jobs(scheduler)
    if len(held) != 1 or held_bytes(scheduler, held[0]) != job:
        failures.append(f"{how}: the scheduler holds jobs {held}, not the one job")
    return failures


def check_native(args, folder, scheduler, job, line):
    """Each moment, with SIGINT, SIGTERM and SIGHUP in turn: the last piece and the finish call
    are the two sides of the moment the scheduler holds the job. The guard treats every signal
    alike; the files' tests try each."""
    cases = [("as the job is created", Moments.created, False, signal.SIGINT),
             ("as its first piece of data is written", Moments.first_piece, False, signal.SIGHUP),
             ("as its last piece of data is written", Moments.last_piece, False, signal.SIGTERM),
             ("as the finish call returns", Moments.finishing, True, signal.SIGHUP),
             ("at the paused-queue check", Moments.checking, True, signal.SIGTERM),
             ("as the success line is written", Moments.saying, True, signal.SIGINT)]
    failures = []
    for name, moment, queued, number in cases:
        how = f"{signal.Signals(number).name} {name}"
        moments = Moments(job)
        code, out, err, after = traced_print(args, folder, {"CUPS_SERVER": scheduler.socket},
                                             lambda watch: moment(moments, watch), number)
        if after is None:
            failures.append(f"{how}: the moment never came (exit {code}: {out!r} {err!r})")
        elif queued:
            failures += judge_after(args, scheduler, job, how, code, out, err, line)
        else:
            if code != -number or out:
                failures.append(f"{how}: the run ended with {code}: {out!r} {err!r}")
            if held_jobs(scheduler):
                failures.append(f"{how}: the scheduler holds jobs {held_jobs(scheduler)}")
            # The piece under way, and the cancel; not the rest of the job.
            if after > PIECE + 4096:
                failures.append(f"{how}: {after} bytes were sent after the signal")
        purge(scheduler)
    return failures, len(cases)


def check_unanswered(args, folder, scheduler, job):
    """SIGTERM as the job is created, the scheduler stopped: the run does not wait for it."""
    os.kill(scheduler.process.pid, signal.SIGSTOP)
    result = {}

    def interrupted():
        result["run"] = traced_print(args, folder, {"CUPS_SERVER": scheduler.socket}, Moments(job).created,
                                     signal.SIGTERM)

    thread = threading.Thread(target=interrupted, daemon=True)
    thread.start()
    # Not a measure of speed: a run that waits for the scheduler never ends while it is stopped.
    thread.join(30)
    waited = thread.is_alive()
    os.kill(scheduler.process.pid, signal.SIGCONT)
    thread.join()
    code, out, err, _ = result["run"]
    purge(scheduler)
    if waited or code != -signal.SIGTERM or out:
        return [f"SIGTERM while the scheduler does not answer: the run waited for it ({waited}) and ended with "
                f"{code}: {out!r} {err!r}"]
    return []


def spooled(scheduler):
    """Whether the scheduler holds a job's document: it files it under its own name once it has
    taken the whole request that brought it."""
    return any(name.startswith("d") for name in os.listdir(os.path.join(scheduler.root, "spool")))


def check_wine(args, folder, scheduler, job, line):
    """Ctrl+C once the scheduler holds the job. A run that ended before the Ctrl+C came is tried
    again."""
    env = dict(os.environ, LC_ALL="C.UTF-8", CUPS_SERVER=scheduler.socket)
    for _ in range(3):
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            # A process group of its own, by which Wine's process of the tool is found.
            run = subprocess.Popen([args.emulator, args.tool, "print"] + WORDS + ["--queue", QUEUE], cwd=folder,
                                   stdout=out, stderr=err, env=env, process_group=0)
            pid = None
            while run.poll() is None and not (pid and spooled(scheduler)):
                pid = writer(args, run)
            came = run.poll() is None and send(pid, signal.SIGINT)
            run.wait()
            texts = []
            for f in (out, err):
                f.seek(0)
                texts.append(f.read().decode(errors="replace").replace("\r\n", "\n"))
        failures = judge_after(args, scheduler, job, "Ctrl+C once the scheduler holds the job", run.returncode,
                               *texts, line)
        purge(scheduler)
        if failures or came:
            return failures
    return ["Ctrl+C never came before the run ended"]


def main():
    args = oracle.arguments(__doc__, "--backend")
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "rows.csv"), "w") as f:
            f.write("Name,Price,Barcode\n" + "".join(f"Tea blend {i},$3.{i:02d},TEA-{i:05d}\n" for i in range(4)))
        code, said, err = oracle.run(args, ["print"] + WORDS + ["--dry-run", "job.tspl"], cwd=folder)
        if code != 0:
            sys.exit(f"the dry run failed: {err.decode(errors='replace')}")
        with open(os.path.join(folder, "job.tspl"), "rb") as f:
            job = f.read()
        labels, length = re.match(rb"tspl job: (\d+) labels, (\d+) bytes", said).groups()
        line = f"sent {labels.decode()} labels ({length.decode()} bytes of tspl) to {QUEUE}\n"
        scheduler = rig.Scheduler(tempfile.mkdtemp(prefix="print-rig-", dir=folder), args.backend)
        try:
            scheduler.start()
            if args.emulator:
                failures, checked = check_wine(args, folder, scheduler, job, line), 1
            else:
                failures, checked = check_native(args, folder, scheduler, job, line)
                failures += check_unanswered(args, folder, scheduler, job)
                checked += 1
        finally:
            scheduler.stop()
            shutil.rmtree(scheduler.root, ignore_errors=True)
    oracle.finish(failures, checked)


if __name__ == "__main__":
    main()
