"""Job files are replaced whole or not at all. A job interrupted while it is written leaves the
old file as it was: Ctrl+C's signal takes the temporary file with it, a kill natively leaves
nothing where the file system has unnamed files, and any temporary a killed run leaves is cleared
away by the next job written into its folder. Two runs writing one file at once leave one of the
two jobs whole, and runs appending to one file at once leave their jobs one after another; a
write that fails (here under a file-size limit) leaves the old file and says why. A job appended
to a file through the standard output that fails or is interrupted (natively by SIGINT, SIGTERM
or SIGHUP, under Wine by Ctrl+C) is cut back off it; a reader that leaves early ends the run with
2 and one line."""
import itertools
import os
import re
import resource
import signal
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import oracle  # noqa: E402

OLD_JOB = b"^XA\n^FDthe job the user had^FS\n^XZ\n"
# 600 rows as TSPL labels at 300 dpi, some 54 MB: long enough to be caught in the middle.
BIG = ["--csv", "rows.csv", "--printer", "tsc-da310", "--layout", "barcode"]
OTHER = ["--csv", "rows.csv", "--printer", "dymo-lw-450", "--layout", "barcode"]


def command(args, words):
    return ([args.emulator] if args.emulator else []) + [args.tool] + words


def temporaries(folder):
    return sorted(name for name in os.listdir(folder) if name.endswith(".tmp"))


def reference(args, folder, words, name):
    code, _, err = oracle.run(args, ["job"] + words + ["--out", name], cwd=folder)
    if code != 0:
        sys.exit(f"tagmoor {' '.join(words)} failed: {err.decode(errors='replace')}")
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def unnamed_sizes(pid):
    """The sizes of the regular files without a name that a native process holds open."""
    sizes = []
    folder = f"/proc/{pid}/fd"
    for fd in os.listdir(folder) if os.path.isdir(folder) else []:
        try:
            st = os.stat(os.path.join(folder, fd))
        except OSError:
            continue
        if stat.S_ISREG(st.st_mode) and st.st_nlink == 0:
            sizes.append(st.st_size)
    return sizes


def lowest_in_group():
    """For a run the test interrupts: a process group of its own, which its signals reach and by
    which Wine's writer is found, and the lowest priority, so that the test keeps up with it
    however busy the machine. A session of its own would give it a share of the processor of its
    own, beside the test's rather than beneath it."""
    os.setpgid(0, 0)
    os.nice(19)


def send(pid, signal_number):
    """Sends the signal; false once the process has gone."""
    try:
        os.kill(pid, signal_number)
        return True
    except ProcessLookupError:
        return False


def stop(pid):
    """Stops the process and waits until it has stopped, when no write of it is under way; false
    once it has ended."""
    if not send(pid, signal.SIGSTOP):
        return False
    try:
        while True:
            with open(f"/proc/{pid}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            if state in "TtZX":
                return state in "Tt"
    except OSError:
        return False


def step_until(pid, reached):
    """Stops the process and lets it go on a moment at a time until reached() holds: true with
    the process stopped there, false once it has ended. A signal sent while it is stopped comes
    before anything more it would do."""
    held = stop(pid)
    while held and not reached():
        held = send(pid, signal.SIGCONT) and stop(pid)
    return held


def check_interrupted(args, folder, signal_number):
    target = os.path.join(folder, "job.tspl")
    with open(target, "wb") as f:
        f.write(OLD_JOB)
    env = dict(os.environ, LC_ALL="C.UTF-8")
    run = subprocess.Popen(command(args, ["job"] + BIG + ["--out", "job.tspl"]), cwd=folder, env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=lowest_in_group)
    unnamed = False

    def holds(least):
        """Whether the temporary holds more than `least` bytes of the job."""
        nonlocal unnamed
        unnamed = not args.emulator and any(size > least for size in unnamed_sizes(run.pid))
        return unnamed or any(os.path.getsize(os.path.join(folder, t)) > least for t in temporaries(folder))

    # Once the temporary holds some of the job, the run is in the middle of writing it. The job is
    # written in a moment: natively the run is watched until its first bytes and then goes a moment
    # at a time.
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline and run.poll() is None and not holds(100000 if args.emulator else 0):
        pass
    held = run.poll() is None if args.emulator else step_until(run.pid, lambda: holds(100000))
    if not held:
        return ["the job ended before it could be interrupted"]
    os.killpg(run.pid, signal_number)
    send(run.pid, signal.SIGCONT)
    run.wait()
    name = signal.Signals(signal_number).name
    failures = []
    with open(target, "rb") as f:
        if f.read() != OLD_JOB:
            failures.append(f"a job interrupted by {name} changed the file it was to replace")
    left = temporaries(folder)
    if left and (signal_number == signal.SIGINT or unnamed):
        failures.append(f"a job interrupted by {name} left {left}")
    code, _, err = oracle.run(args, ["job", "--csv", "rows.csv", "--rows", "0:1", "--out", "next.zpl"], cwd=folder)
    if code != 0:
        failures.append(f"the job after one interrupted by {name} failed: {err.decode(errors='replace')}")
    if temporaries(folder):
        failures.append(f"the job after one interrupted by {name} left {temporaries(folder)}")
    return failures


def check_concurrent(args, folder):
    """Both runs succeed; the file is one whole job, the one that finished last."""
    jobs = {reference(args, folder, BIG, "big.tspl"), reference(args, folder, OTHER, "other.dymo")}
    env = dict(os.environ, LC_ALL="C.UTF-8")
    runs = [subprocess.Popen(command(args, ["job"] + words + ["--out", "shared.bin"]), cwd=folder, env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for words in (BIG, OTHER)]
    codes = [run.wait() for run in runs]
    failures = [] if codes == [0, 0] else [f"concurrent runs ended with {codes}"]
    with open(os.path.join(folder, "shared.bin"), "rb") as f:
        if f.read() not in jobs:
            failures.append("concurrent runs left a file that is neither job")
    if temporaries(folder):
        failures.append(f"concurrent runs left {temporaries(folder)}")
    return failures


def check_appended(args, folder):
    """Jobs appended at once to one file by runs writing their standard output follow one another
    whole, whether each run opened the file itself (a shell's >>) or all share one open file (a
    loop's redirection): each holds a lock on it for its whole job."""
    with open(os.path.join(folder, "many.csv"), "w") as f:
        f.write("Name,Price,Barcode\n" + "".join(f"Tea {i},$3.{i % 100:02d},TEA-{i:05d}\n" for i in range(3000)))
    words = [["--csv", "many.csv", "--layout", layout] for layout in ("price", "barcode", "name", "plain")]
    jobs = [reference(args, folder, w, f"{i}.zpl") for i, w in enumerate(words)]
    path = os.path.join(folder, "all.zpl")
    env = dict(os.environ, LC_ALL="C.UTF-8")
    failures = []
    for shared in (False, True):
        open(path, "wb").close()
        with open(path, "ab") as one:
            outs = [one if shared else open(path, "ab") for _ in words]
            runs = [subprocess.Popen(command(args, ["job"] + w + ["--out", "/dev/stdout"]), cwd=folder, env=env,
                                     stdout=out, stderr=subprocess.DEVNULL) for w, out in zip(words, outs)]
            codes = [run.wait() for run in runs]
            for out in outs:
                if out is not one:
                    out.close()
        with open(path, "rb") as f:
            appended = f.read()
        how = "sharing one open file" if shared else "each opening the file"
        if codes != [0] * len(words):
            failures.append(f"runs appending at once, {how}, ended with {codes}")
        elif appended not in {b"".join(order) for order in itertools.permutations(jobs)}:
            failures.append(f"runs appending at once, {how}, mixed their jobs")
    return failures


def limit_file_size(emulator, size=1 << 20):
    """Natively the limit's signal keeps its default action, which ends a program that does not
    ignore it; Windows has no such signal, so Wine's process is spared it."""
    def limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN if emulator else signal.SIG_DFL)
    return limit


def check_failed_write(args, folder):
    target = os.path.join(folder, "job.tspl")
    with open(target, "wb") as f:
        f.write(OLD_JOB)
    done = subprocess.run(command(args, ["job"] + BIG + ["--out", "job.tspl"]), cwd=folder, capture_output=True,
                          env=dict(os.environ, LC_ALL="C.UTF-8"), preexec_fn=limit_file_size(args.emulator))
    err = done.stderr.decode(errors="replace").replace("\r\n", "\n")
    reason = r".+" if args.emulator else "File too large"
    failures = []
    if done.returncode != 2 or not re.fullmatch(f"tagmoor: cannot write job\\.tspl: {reason}\n", err):
        failures.append(f"a write past the size limit gave {done.returncode}: {err!r}")
    with open(target, "rb") as f:
        if f.read() != OLD_JOB:
            failures.append("a failed write changed the file it was to replace")
    if temporaries(folder):
        failures.append(f"a failed write left {temporaries(folder)}")
    return failures


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def start_appending(args, folder, words, **popen):
    """Starts a run that appends the job of the words to all.bin through its standard output: a
    shell's >> natively; under Wine the command prompt's, naming the file, as Windows has no name
    for the standard output."""
    env = dict(os.environ, LC_ALL="C.UTF-8")
    if args.emulator:
        line = f"{windows_path(args.tool)} job {' '.join(words)} --out all.bin >> all.bin"
        return subprocess.Popen([args.emulator, "cmd", "/c", line], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                **popen)
    with open(os.path.join(folder, "all.bin"), "ab") as out:
        return subprocess.Popen([args.tool, "job"] + words + ["--out", "/dev/stdout"], cwd=folder, env=env,
                                stdout=out, **popen)


def appended_to(folder):
    with open(os.path.join(folder, "all.bin"), "rb") as f:
        return f.read()


def renew_appended(folder):
    with open(os.path.join(folder, "all.bin"), "wb") as f:
        f.write(OLD_JOB)


def check_append_past_limit(args, folder):
    """A job appended under a file-size limit: one that just fits is appended whole, and one a
    byte past the limit leaves the file as it was, the run ending with 2 and one line."""
    words = BIG + ["--rows", "0:20"]
    job = reference(args, folder, words, "limit.tspl")
    name = "all.bin" if args.emulator else "/dev/stdout"
    reason = ".+" if args.emulator else "File too large"
    failures = []
    for spare, code, said, left in ((0, 0, f"tspl job: 20 labels, {len(job)} bytes -> {name}\n", OLD_JOB + job),
                                    (-1, 2, f"tagmoor: cannot write {name}: {reason}\n", OLD_JOB)):
        renew_appended(folder)
        limit = limit_file_size(args.emulator, len(OLD_JOB) + len(job) + spare)
        with tempfile.TemporaryFile() as err:
            run = start_appending(args, folder, words, stderr=err, preexec_fn=limit)
            run.wait()
            err.seek(0)
            said_ = err.read().decode(errors="replace").replace("\r\n", "\n")
        how = "a byte past" if spare else "up to"
        if run.returncode != code or not re.fullmatch(said, said_):
            failures.append(f"a job appended {how} the size limit gave {run.returncode}: {said_!r}")
        if appended_to(folder) != left:
            failures.append(f"a job appended {how} the size limit left {len(appended_to(folder))} bytes")
    return failures


def writer(args, run):
    """The process writing the job: the run itself natively; under Wine the tool's, which the
    command prompt started in the run's process group (None until it runs)."""
    if not args.emulator:
        return run.pid
    tool = windows_path(args.tool).encode()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if os.getpgid(int(pid)) == run.pid and f.read().startswith(tool):
                    return int(pid)
        except OSError:
            continue
    return None


# Where into the job the signal comes: as its first bytes arrive, halfway, and as its last do.
MOMENTS = (("as it starts", lambda length: 1), ("halfway", lambda length: length // 2),
           ("as it ends", lambda length: length))


def interrupt_appending(args, folder, signal_number, grown):
    """Appends the big job, stops the writer once the file has grown by `grown` bytes and sends it
    the signal: the run, and how much the file had grown (None when the writer ended first). From the
    job's first bytes the writer goes a moment at a time, so that it is stopped near the moment
    however busy the machine.
    Wine takes a signal that waited while its process was stopped too late to be of use, so there
    it is sent once the writer goes on."""
    renew_appended(folder)
    path = os.path.join(folder, "all.bin")
    run = start_appending(args, folder, BIG, stderr=subprocess.DEVNULL, preexec_fn=lowest_in_group)
    pid = None
    while run.poll() is None and pid is None:
        pid = writer(args, run)
    while run.poll() is None and os.path.getsize(path) == len(OLD_JOB):
        pass
    held = pid is not None and step_until(pid, lambda: os.path.getsize(path) - len(OLD_JOB) >= grown)
    stopped = os.path.getsize(path) - len(OLD_JOB) if held else None
    for number in ([signal.SIGCONT, signal_number] if args.emulator else [signal_number, signal.SIGCONT]):
        held = held and send(pid, number)
    run.wait()
    return run, stopped


def check_append_interrupted(args, folder, job, signal_number):
    """A job appended to a file and interrupted as it starts, halfway and as it ends leaves the
    file as it was, or followed by the whole job. A moment the writer passed (its last step ran
    to the job's end) is tried again, so that the signal comes inside the job."""
    name = signal.Signals(signal_number).name
    failures = []
    for moment, grown in MOMENTS:
        inside = False
        for _ in range(3):
            run, stopped = interrupt_appending(args, folder, signal_number, grown(len(job)))
            left = appended_to(folder)
            if left != OLD_JOB and (len(left) != len(OLD_JOB) + len(job) or not left.startswith(OLD_JOB) or
                                    not left.endswith(job)):
                failures.append(f"{name} {moment} into an appended job left {len(left)} bytes")
            inside = stopped is not None and 0 < stopped < len(job)
            # The shell sees the interrupt.
            if inside and not args.emulator and run.returncode != -signal_number:
                failures.append(f"{name} {moment} into an appended job ended it with {run.returncode}")
            if inside or grown(len(job)) == len(job):
                break
        if not inside and grown(len(job)) < len(job):
            failures.append(f"{name} never came {moment} into an appended job")
    return failures


def check_reader_gone(args, folder):
    """A reader that leaves early ends the run with 2 and one line that says so: one that reads
    100 bytes of a big job and closes the pipe, and one gone before a command writes, also when the
    output failed first as a line of the run's own was said (no print system answers here)."""
    said = "tagmoor: cannot write {}: the program reading it closed it\n"
    job = said.format("/dev/stdout")
    listing = said.format("the standard output")
    scheduler = os.path.join(folder, "no-scheduler.sock")
    cases = [(["job"] + BIG + ["--out", "/dev/stdout"], 100, job),
             (["print"] + BIG + ["--dry-run", "/dev/stdout"], 100, job),
             (["preview", "--csv", "rows.csv", "--out", "/dev/stdout"], 0, job),
             (["barcode", "ABC", "--out", "/dev/stdout"], 0, 'Code128 ABC: 88 modules, human readable "ABC"\n' + job),
             (["printers"], 0, f"tagmoor: the print system cannot be reached at {scheduler}\n" + listing)]
    cases += [(words, 0, listing) for words in (["sizes"], ["layouts"], ["version"], ["--help"],
                                                  ["check", "--csv", "rows.csv"])]
    failures = []
    for words, read, said_right in cases:
        reading, writing = os.pipe()
        with tempfile.TemporaryFile() as err:
            if not read:
                os.close(reading)
            run = subprocess.Popen([args.tool] + words, cwd=folder, stdout=writing, stderr=err,
                                   env=dict(os.environ, LC_ALL="C.UTF-8", CUPS_SERVER=scheduler))
            os.close(writing)
            if read:
                got = b""
                while len(got) < read:
                    got += os.read(reading, read - len(got))
                os.close(reading)
            run.wait()
            err.seek(0)
            said_ = err.read().decode(errors="replace")
        if (run.returncode, said_) != (2, said_right):
            reader = f"read for {read} bytes" if read else "gone"
            failures.append(f"tagmoor {' '.join(words)}, its reader {reader}: exit {run.returncode}, said {said_!r}")
    return failures


def main():
    args = oracle.arguments(__doc__)
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "rows.csv"), "w") as f:
            f.write("Name,Price,Barcode\n" + "".join(f"Tea blend {i},$3.{i % 100:02d},TEA-{i:05d}\n" for i in range(600)))
        kills = [signal.SIGKILL] if args.emulator else [signal.SIGINT, signal.SIGKILL]
        failures = [f for kill in kills for f in check_interrupted(args, folder, kill)]
        failures += check_concurrent(args, folder) + check_failed_write(args, folder)
        failures += check_append_past_limit(args, folder)
        # Wine ends a program at SIGTERM and SIGHUP as a kill would; SIGINT is the console's Ctrl+C.
        signals = [signal.SIGINT] if args.emulator else [signal.SIGINT, signal.SIGTERM, signal.SIGHUP]
        job = reference(args, folder, BIG, "big.tspl")
        failures += [f for number in signals for f in check_append_interrupted(args, folder, job, number)]
        # Windows has no name for the standard output, and its command prompt refuses a second >>
        # to a file a run holds open; the lock itself is the files' test's, under Wine too. A pipe
        # from Wine's programs stays open while its wineserver runs.
        if not args.emulator:
            failures += check_appended(args, folder) + check_reader_gone(args, folder)
    oracle.finish(failures, len(kills) + 3 + len(signals) + 2 * (not args.emulator))


if __name__ == "__main__":
    main()
