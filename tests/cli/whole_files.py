"""Job files are replaced whole or not at all, and a file the job goes into keeps every byte it
had. Natively: a job interrupted while it is written leaves the old file as it was: Ctrl+C's
signal takes the temporary file with it, a kill leaves nothing where the file system has unnamed
files, and any temporary a killed run leaves is cleared away by the next job written into its
folder. Two runs writing one file at once leave one of the two jobs whole, and runs appending to
one file at once leave their jobs one after another; a write that fails (here under a file-size
limit) leaves the old file and says why. Every signal that would end the tool, sent as a job
appended to a file or replacing one starts, halfway, as the write before its last returns, as its
last write returns and once its file is whole, leaves the old file where it comes before the
job's last byte, and otherwise the whole job, no temporary beside it, the run ending with 0 and
its line; a run started with SIGHUP and SIGINT ignored is sent both halfway and ends whole. A job
written through the standard output into a file opened as >>, > or 1<> leaves that file as it
was when interrupted or when the disk fills, and one that would write over bytes a stream open
for writing only cannot read back is refused. A reader that leaves early ends the run with 2 and
one line. Under Wine, where a run goes a moment at a time, Ctrl+C comes halfway into a job
appended by the command prompt and one replacing a file, leaving the old file, and once the
replaced file is whole, letting the run end as a success."""
import ctypes
import errno
import itertools
import os
import platform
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
# 60 of them, some 5 MB in 21 writes, for the signals' runs, which natively go a system call at a
# time; under Wine they go a moment at a time, through the whole of BIG.
SIGNALLED = BIG + ["--rows", "0:60"]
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


# How long the test waits between looks at a run under Wine: the run has the lowest priority, so
# a test that looked without a pause would keep from it a processor it needs to go on.
PAUSE = 0.0005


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
            time.sleep(PAUSE)
    except OSError:
        return False


def step_until(pid, reached):
    """Stops the process and lets it go on a moment at a time until reached() holds: true with
    the process stopped there, false once it has ended. A signal sent while it is stopped comes
    before anything more it would do."""
    held = stop(pid)
    while held and not reached():
        held = send(pid, signal.SIGCONT)
        time.sleep(PAUSE)
        held = held and stop(pid)
    return held


def check_interrupted(args, folder, signal_number):
    """A job replacing a file, interrupted once its temporary holds some of it, leaves the file as
    it was; the next job written into the folder leaves no temporary either."""
    writing = Writing(args, folder, False)
    unnamed = False

    def reached(written, *_):
        nonlocal unnamed
        unnamed = unnamed or not args.emulator and bool(unnamed_sizes(writing.run.pid))
        return written > 100000

    left, _, _, stopped = interrupt(writing, [signal_number], reached, 0)
    if stopped is None:
        return ["the job ended before it could be interrupted"]
    name = signal.Signals(signal_number).name
    failures = [] if left == OLD_JOB else [f"a job interrupted by {name} changed the file it was to replace"]
    if temporaries(folder) and (signal_number == signal.SIGINT or unnamed):
        failures.append(f"a job interrupted by {name} left {temporaries(folder)}")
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
    """The process writing the job: the run itself natively; under Wine the tool's, which Wine or
    the command prompt started in the run's process group (None until it runs)."""
    if not args.emulator:
        return run.pid
    tool = (windows_path(args.tool).encode(), args.tool.encode())
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if os.getpgid(int(pid)) == run.pid and f.read().startswith(tool):
                    return int(pid)
        except OSError:
            continue
    return None


# Every signal whose default ends a program and that can be caught, as kill -l lists them, the
# real-time ones included; SIGPIPE and SIGXFSZ make writes fail instead, as the tool ignores them.
ENDING_SIGNALS = [signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGILL, signal.SIGTRAP, signal.SIGABRT,
                  signal.SIGBUS, signal.SIGFPE, signal.SIGUSR1, signal.SIGSEGV, signal.SIGUSR2, signal.SIGALRM,
                  signal.SIGTERM, signal.SIGSTKFLT, signal.SIGXCPU, signal.SIGVTALRM, signal.SIGPROF, signal.SIGIO,
                  signal.SIGPWR, signal.SIGSYS] + list(range(signal.SIGRTMIN, signal.SIGRTMAX + 1))

# Where into the job the signal comes, by the bytes of it written and whether its file is whole:
# as its first bytes arrive, halfway, as the write before its last returns (natively), as its
# last write returns, and once its file is whole, before the run has ended.
MOMENTS = (("as it starts", lambda written, whole, length, writing: written >= 1),
           ("halfway", lambda written, whole, length, writing: written >= length // 2),
           ("as the write before its last returns", lambda written, whole, length, writing:
            written >= writing.before_last),
           ("as its last write returns", lambda written, whole, length, writing: written >= length),
           ("once whole", lambda written, whole, length, writing: whole))
HALFWAY, BEFORE_LAST, ONCE_WHOLE = 1, 2, 4


def signal_name(number):
    return signal.Signals(number).name if number < signal.SIGRTMIN else f"SIGRTMIN+{number - signal.SIGRTMIN}"


def locked(path):
    """Whether any process holds a lock on the file (the appending run, natively)."""
    st = os.stat(path)
    inode = f"{os.major(st.st_dev):02x}:{os.minor(st.st_dev):02x}:{st.st_ino} "
    with open("/proc/locks") as f:
        return any(inode in line for line in f)


def signals_job(args):
    """The words of the job the signals' runs write."""
    return BIG if args.emulator else SIGNALLED


class Writing:
    """A run writing the job into the folder: appended to all.bin through its standard output,
    or replacing job.tspl through a temporary, natively one without a name until it is whole or,
    as on file systems that have no such files and on Windows, one named from the start."""

    def __init__(self, args, folder, appended, named=False):
        self.args, self.folder, self.appended, self.named = args, folder, appended, named
        self.path = os.path.join(folder, "all.bin" if appended else "job.tspl")
        self.kind = "appended" if appended else "replacing a file" + (" through a named temporary" if named else "")
        self.old = OLD_JOB
        # Natively, the bytes of the job out once the write before its last has returned.
        self.before_last = None

    def whole(self, job):
        """The file the run leaves when it ends whole."""
        return OLD_JOB + job if self.appended else job

    def start(self, ignored, limit=None, stepped=True):
        """Starts the run, the signals named ignored in it and the file size limit given, with the
        old file in place; natively stepped (traced) unless told otherwise."""
        with open(self.path, "wb") as f:
            f.write(self.old)

        def prepare():
            lowest_in_group()
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            for number in ignored:
                signal.signal(number, signal.SIG_IGN)
            if limit is not None:
                limit_file_size(self.args.emulator, limit)()
            if self.named and not self.args.emulator:
                refuse_unnamed_files()
            if stepped and not self.args.emulator:
                traced()

        self.err = tempfile.TemporaryFile()
        self.run = self.launch(prepare)

    def launch(self, prepare):
        if self.appended:
            return start_appending(self.args, self.folder, signals_job(self.args), stderr=self.err, preexec_fn=prepare)
        return subprocess.Popen(command(self.args, ["job"] + signals_job(self.args) + ["--out", "job.tspl"]),
                                cwd=self.folder, env=dict(os.environ, LC_ALL="C.UTF-8"), stdout=self.err,
                                stderr=self.err, preexec_fn=prepare)

    def progress(self, pid, length):
        """The bytes of the job written so far, and whether the file is whole: the temporary moved
        over it, or the appended job in and its lock let go."""
        if self.appended:
            written = os.path.getsize(self.path) - len(OLD_JOB)
            return written, written == length and not locked(self.path)
        if os.path.getsize(self.path) != len(OLD_JOB):
            return length, True
        sizes = [os.path.getsize(os.path.join(self.folder, t)) for t in temporaries(self.folder)]
        return max(sizes + (unnamed_sizes(pid) if not self.args.emulator else []), default=0), False

    def end(self):
        """What the run left: its file, its exit code and what it said."""
        self.run.wait()
        self.err.seek(0)
        said = self.err.read().decode(errors="replace").replace("\r\n", "\n")
        self.err.close()
        with open(self.path, "rb") as f:
            return f.read(), self.run.returncode, said


# Some 300 KB of the file a stream stands in, which a job written in place (1<>) goes over.
OLD_TEXT = b"".join(b"line %06d of the labels the user had\n" % i for i in range(8000))


class InPlace(Writing):
    """Natively, a run writing the job through its standard output into labels.txt, opened as a
    shell's >> (appending), > (emptying it) or 1<> (standing inside it) opens it."""

    def __init__(self, args, folder, how, flags, position):
        super().__init__(args, folder, False)
        self.path = os.path.join(folder, "labels.txt")
        self.how, self.flags, self.position, self.kind = how, flags, position, f"written through {how}"
        self.old = OLD_TEXT

    def start(self, ignored, limit=None, stepped=True):
        self.old = OLD_TEXT
        super().start(ignored, limit, stepped)

    def launch(self, prepare):
        fd = os.open(self.path, self.flags)
        try:
            with open(self.path, "rb") as f:
                self.old = f.read()  # nothing left after >
            self.at = len(self.old) if self.flags & os.O_APPEND else os.lseek(fd, self.position, os.SEEK_SET)
            return subprocess.Popen([self.args.tool, "job"] + SIGNALLED + ["--out", "/dev/stdout"], cwd=self.folder,
                                    env=dict(os.environ, LC_ALL="C.UTF-8"), stdout=fd, stderr=self.err,
                                    preexec_fn=prepare)
        finally:
            os.close(fd)

    def whole(self, job):
        return self.old[:self.at] + job + self.old[self.at + len(job):]

    def progress(self, pid, length):
        """The bytes of the job written so far, from where the stream stands."""
        try:
            with open(f"/proc/{pid}/fdinfo/1") as f:
                position = int(f.read().split("pos:")[1].split()[0])
        except OSError:
            return 0, False
        return max(0, position - self.at), False


# Natively a run the test interrupts goes one system call at a time under ptrace, so that it is
# stopped exactly at the moment however busy the machine: stepped by signals, a run went on for
# as long as the test was kept waiting for a processor, megabytes at once.
libc = ctypes.CDLL(None, use_errno=True)
libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]
libc.ptrace.restype = ctypes.c_long
PTRACE_TRACEME, PTRACE_DETACH, PTRACE_SYSCALL, PTRACE_SETOPTIONS = 0, 17, 24, 0x4200
# Syscall stops tell themselves apart from a SIGTRAP sent; the run ends with the test.
PTRACE_O_TRACESYSGOOD, PTRACE_O_EXITKILL = 1, 0x100000


class SockFilter(ctypes.Structure):
    _fields_ = [("code", ctypes.c_uint16), ("jt", ctypes.c_uint8), ("jf", ctypes.c_uint8), ("k", ctypes.c_uint32)]


class SockProgram(ctypes.Structure):
    _fields_ = [("len", ctypes.c_uint16), ("filter", ctypes.POINTER(SockFilter))]


def refuse_unnamed_files():
    """In a run's child before it starts the tool: openat refuses to make a file without a name,
    as on a file system that has none (a seccomp filter)."""
    openat = {"x86_64": 257, "aarch64": 56}[platform.machine()]
    load, equal, has_bits, answer = 0x20, 0x15, 0x45, 0x06
    program = [(load, 0, 0, 0), (equal, 0, 3, openat), (load, 0, 0, 32),  # the number, then the flags
               (has_bits, 0, 1, os.O_TMPFILE & ~os.O_DIRECTORY),
               (answer, 0, 0, 0x00050000 | errno.EOPNOTSUPP), (answer, 0, 0, 0x7fff0000)]
    filters = (SockFilter * len(program))(*[SockFilter(*f) for f in program])
    no_new_privileges, set_seccomp, by_filter = 38, 22, 2
    if (libc.prctl(no_new_privileges, 1, 0, 0, 0) != 0 or
            libc.prctl(set_seccomp, by_filter, ctypes.byref(SockProgram(len(program), filters)), 0, 0) != 0):
        os._exit(125)


def traced():
    """In a run's child before it starts the tool: it stops as the tool starts, for its parent."""
    if libc.ptrace(PTRACE_TRACEME, 0, None, None) != 0:
        os._exit(126)


def trace_until(run, reached):
    """Lets the traced run go a system call at a time until reached() holds: true with the run
    stopped there, false once it has ended (its exit code then taken)."""
    first = True
    while True:
        _, status = os.waitpid(run.pid, 0)
        if not os.WIFSTOPPED(status):
            run.returncode = os.waitstatus_to_exitcode(status)
            return False
        stop = os.WSTOPSIG(status)
        if first:
            libc.ptrace(PTRACE_SETOPTIONS, run.pid, None, ctypes.c_void_p(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL))
        if reached():
            return True
        deliver = 0 if first or stop == signal.SIGTRAP | 0x80 else stop
        first = False
        libc.ptrace(PTRACE_SYSCALL, run.pid, None, ctypes.c_void_p(deliver))


def interrupt(writing, numbers, moment, length, ignored=(), limit=None, unstepped=1):
    """Starts the job, stops the writer at the moment, sends it the signals and lets the run end:
    what writing.end() gives, and where the writer was stopped (None when it ended first).
    Under Wine the writer goes on its own until `unstepped` bytes of the job are out, then a
    moment at a time, stopped and let go by signals, and the signals are sent once it goes on:
    Wine takes a signal that waited while its process was stopped too late to be of use."""
    args = writing.args
    writing.start(ignored, limit)
    run = writing.run
    if not args.emulator:
        held = trace_until(run, lambda: moment(*writing.progress(run.pid, length), length, writing))
        stopped = writing.progress(run.pid, length) if held else None
        for number in numbers if held else []:
            send(run.pid, number)
        if held:
            libc.ptrace(PTRACE_DETACH, run.pid, None, None)
        return writing.end() + (stopped,)
    pid = None
    while run.poll() is None and (pid := writer(args, run)) is None:
        time.sleep(PAUSE)
    while run.poll() is None and writing.progress(pid, length)[0] < unstepped:
        time.sleep(PAUSE)
    held = pid is not None and step_until(pid, lambda: moment(*writing.progress(pid, length), length, writing))
    stopped = writing.progress(pid, length) if held else None
    for number in [signal.SIGCONT] + numbers:
        held = held and send(pid, number)
    return writing.end() + (stopped,)


def said_whole(said):
    return re.search(r"^tspl job: \d+ labels, \d+ bytes -> \S+$", said, re.M) is not None


def judge(writing, job, number, moment, left, code, said, stopped=None):
    """The file is the old one or holds the whole job, with no temporary beside it; a run that left
    the job whole ended with 0 and its line, and one that left the old file was ended by the
    signal, without the line. Natively the signal comes exactly where the run was stopped: before
    the job's last byte was out, it takes the job back; once every byte is in, the run ends whole."""
    how = f"{signal_name(number)} {moment} into a job {writing.kind}"
    whole = left == writing.whole(job)
    failures = []
    if left != writing.old and not whole:
        failures.append(f"{how} left {len(left)} bytes")
    if whole and (code != 0 or not said_whole(said)):
        failures.append(f"{how} left it whole, but the run ended with {code}: {said!r}")
    # The shell sees the interrupt, or, for a fault's signal, the sanitizers' report of it. Under
    # Wine the code Ctrl+C leaves is not the program's: the command prompt that appends ends with
    # 0 then, and now and then Wine's own process does too.
    ended = writing.args.emulator or code == -number or \
        number in (signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE) and "Sanitizer" in said
    if left == writing.old and (not ended or said_whole(said)):
        failures.append(f"{how} left the old file, but the run ended with {code}: {said!r}")
    if stopped and not writing.args.emulator and whole != (stopped[0] >= len(job)):
        failures.append(f"{how} came with {stopped[0]} of its {len(job)} bytes out, but the run ended with {code}, "
                        f"the file {len(left)} bytes")
    if temporaries(writing.folder):
        failures.append(f"{how} left {temporaries(writing.folder)}")
    return failures


def unstepped_until(moment_index, length):
    """Under Wine, the bytes of the job a run writes on its own, a look at a time, before it goes
    a moment at a time: stepped from its first bytes, a run through the whole job took minutes on
    a busy machine. Halfway a look stops it near enough; before the file is whole it goes its last
    twentieth a moment at a time, as its end comes too soon after to be seen by a look."""
    return {HALFWAY: length // 2, ONCE_WHOLE: length - length // 20}.get(moment_index, 1)


def check_signal(writing, job, number, moment_index, must_come):
    """One signal at one moment. Under Wine, where the writer is stopped near its moment, a moment
    it passed (it ended, or its last step ran past the moment) is tried again, so that the signal
    comes inside the job; where it must come, only the last moments may pass every time, as the
    rest of a run is short."""
    moment, reached = MOMENTS[moment_index]
    later = [i for i in range(moment_index + 1, len(MOMENTS)) if i != BEFORE_LAST or writing.before_last is not None]
    nxt = MOMENTS[later[0]][1] if later else None
    failures, inside = [], False
    for _ in range(3):
        left, code, said, stopped = interrupt(writing, [number], reached, len(job),
                                              unstepped=unstepped_until(moment_index, len(job)))
        failures += judge(writing, job, number, moment, left, code, said, stopped)
        inside = stopped is not None and not (nxt and nxt(*stopped, len(job), writing))
        if failures or not must_come or inside:
            break
    if must_come and not inside and moment_index < BEFORE_LAST and not failures:
        failures.append(f"{signal_name(number)} never came {moment} into the job")
    return failures


def before_last(writing, length):
    """Natively, the bytes of the job out once the write before its last has returned: a run
    traced to its end notes each count it passes."""
    counts = set()
    writing.start(())
    trace_until(writing.run, lambda: counts.add(writing.progress(writing.run.pid, length)[0]))
    writing.end()
    return max(count for count in counts if count < length)


def check_signals(args, folder, job):
    """Natively SIGINT, SIGTERM and SIGHUP at every moment into each kind of writing (as the write
    before the last returns, SIGTERM alone), and every other signal of the table once, at one
    moment into one kind, in turn. Under Wine only SIGINT
    comes to the program, as Ctrl+C: Wine ends it at SIGTERM, SIGHUP and SIGQUIT as a kill would,
    and knows no Ctrl+Break to send. There it comes halfway into a job appended and one replacing
    a file, and once the replaced file is whole, as a run there goes a moment at a time."""
    writings = [Writing(args, folder, True), Writing(args, folder, False)]
    if args.emulator:
        cases = [(0, signal.SIGINT, HALFWAY, True), (1, signal.SIGINT, HALFWAY, True),
                 (1, signal.SIGINT, ONCE_WHOLE, True)]
        return [f for case in cases for f in check_signal(writings[case[0]], job, *case[1:])], len(cases)
    writings.append(Writing(args, folder, False, named=True))
    for writing in writings:
        writing.before_last = before_last(writing, len(job))
    every = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP]
    cases = {(w, number, m, True) for w in range(len(writings)) for number in every for m in range(len(MOMENTS))
             if m != BEFORE_LAST or number == signal.SIGTERM}
    others = [number for number in ENDING_SIGNALS if number not in every]
    cases |= {(i % len(writings), number, i // len(writings) % len(MOMENTS), False) for i, number in enumerate(others)}
    failures = []
    for w, number, m, must_come in sorted(cases):
        failures += check_signal(writings[w], job, number, m, must_come)
    return failures, len(cases)


def check_streams(args, folder, job):
    """Natively, a job written through the standard output into a file opened as >>, > or 1<>
    leaves the job where the stream stood (past it the file's bytes kept) when whole, and the
    file as it was when SIGTERM comes halfway or the disk fills (a file size limit) halfway; one
    inside a file opened for writing only is refused before its first byte, with exit 2 and one
    line that says what to use instead."""
    failures = []
    kinds = [InPlace(args, folder, how, flags, position) for how, flags, position in
             ((">>", os.O_WRONLY | os.O_APPEND, 0), (">", os.O_WRONLY | os.O_TRUNC, 0), ("1<>", os.O_RDWR, 1000))]
    full = len(OLD_TEXT) + len(job) // 2

    def unstepped(writing, limit=None):
        writing.start((), limit, stepped=False)
        return writing.end()

    for writing in kinds:
        left, code, said = unstepped(writing)
        if (left, code) != (writing.whole(job), 0) or not said_whole(said):
            failures.append(f"a job {writing.kind} left {len(left)} bytes and ended with {code}: {said!r}")
        failures += judge(writing, job, signal.SIGTERM, "halfway", *interrupt(writing, [signal.SIGTERM],
                                                                              MOMENTS[HALFWAY][1], len(job)))
        left, code, said = unstepped(writing, full)
        if (left, code, said) != (writing.old, 2, "tagmoor: cannot write /dev/stdout: File too large\n"):
            failures.append(f"a job {writing.kind} past the size limit left {len(left)} bytes and ended with {code}: "
                            f"{said!r}")
    refused = InPlace(args, folder, "1<> open for writing only", os.O_WRONLY, 1000)
    left, code, said = unstepped(refused)
    line = ("tagmoor: cannot write /dev/stdout: it would write over bytes of its file that a stream open for writing "
            "only cannot keep; append with >> or name the file with --out\n")
    if (left, code, said) != (OLD_TEXT, 2, line):
        failures.append(f"a job {refused.kind} inside the file left {len(left)} bytes and ended with {code}: {said!r}")
    return failures


def check_ignored(args, folder, job):
    """A run started with SIGHUP and SIGINT ignored (nohup, a script's background job) takes
    both halfway into its job and ends it whole, with 0 and its line."""
    failures = []
    for writing in (Writing(args, folder, True), Writing(args, folder, False, named=True)):
        ignored = [signal.SIGHUP, signal.SIGINT]
        left, code, said, _ = interrupt(writing, ignored, MOMENTS[HALFWAY][1], len(job), ignored)
        if left != (OLD_JOB + job if writing.appended else job) or code != 0 or not said_whole(said):
            failures.append(f"a job {writing.kind} with SIGHUP and SIGINT ignored left {len(left)} bytes and ended "
                            f"with {code}: {said!r}")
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
        job = reference(args, folder, signals_job(args), "signalled.tspl")
        failures, cases = check_signals(args, folder, job)
        # Under Wine only what Wine alone shows: Ctrl+C as the console's event, and the command
        # prompt's >>. The rest is the system's, the same under Wine as natively, or the files'
        # test's, which runs under Wine too.
        if not args.emulator:
            kills = [signal.SIGINT, signal.SIGKILL]
            failures += [f for kill in kills for f in check_interrupted(args, folder, kill)]
            failures += check_concurrent(args, folder) + check_failed_write(args, folder)
            failures += check_append_past_limit(args, folder) + check_ignored(args, folder, job)
            failures += check_streams(args, folder, job) + check_appended(args, folder) + check_reader_gone(args, folder)
            cases += len(kills) + 7
    oracle.finish(failures, cases)


if __name__ == "__main__":
    main()
