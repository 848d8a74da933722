// Files on systems whose C library takes UTF-8 paths directly. Temporaries are made without a
// name where the file system allows (O_TMPFILE) and linked to one when complete, else with
// O_EXCL; either is renamed over its target.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "file_io_internal.h"

namespace {

// The temporary being written, for file_write_interrupted; a handler reads it as it stands.
char pending_path[4096];
volatile sig_atomic_t pending = 0;

void remember_pending(const char* path)
{
    size_t n = strlen(path);
    if (n >= sizeof pending_path) return;
    pending = 0;
    memcpy(pending_path, path, n + 1);
    pending = 1;
}

// The standard stream's file being written in place, for file_write_interrupted: its descriptor,
// the length and position the file had when the writing began and, where the writing goes over
// the file's bytes from there, a copy of those it has gone over so far (kept_so_far of them, in
// room for every byte up to the old end, which takes memory only as it fills).
volatile int in_place_fd = -1;
volatile off_t in_place_length = 0, in_place_position = 0;
unsigned char* volatile kept_bytes = nullptr;
volatile size_t kept_room = 0, kept_so_far = 0;
volatile sig_atomic_t in_place = 0;

// Set by file_write_interrupted: no byte goes out after it.
volatile sig_atomic_t stopped = 0;

// Puts back the bytes the writing went over and cuts the file back to where the writing began;
// a handler may call it.
void cut_back()
{
    for (size_t done = 0; done < kept_so_far;) {
        const ssize_t n = pwrite(in_place_fd, kept_bytes + done, kept_so_far - done, in_place_position + (off_t)done);
        if (n <= 0) break;
        done += (size_t)n;
    }
    if (ftruncate(in_place_fd, in_place_length) == 0) lseek(in_place_fd, in_place_position, SEEK_SET);
}

// Lets go of the kept copy's room, once no handler can look at it.
void drop_kept_room()
{
    const int reason = errno;
    if (kept_bytes) munmap(kept_bytes, kept_room);
    kept_bytes = nullptr;
    kept_room = 0;
    kept_so_far = 0;
    errno = reason;
}

// Reads into the kept copy the old bytes that the writing, `out` bytes in, goes over with its
// next `count`; false with errno set when they cannot be read.
bool keep_old_bytes(size_t out, size_t count)
{
    const size_t end = out + count < kept_room ? out + count : kept_room;
    while (kept_so_far < end) {
        const off_t at = in_place_position + (off_t)kept_so_far;
        const ssize_t n = pread(in_place_fd, kept_bytes + kept_so_far, end - kept_so_far, at);
        if (n == 0) errno = EIO;  // cut short by another program since the writing began
        if (n <= 0) return false;
        kept_so_far = kept_so_far + (size_t)n;  // only once read: a handler puts back no byte it does not hold
    }
    return true;
}

// The name by which an open file can be linked, though it has none of its own.
void fd_link_path(int fd, char* link, size_t size)
{
    snprintf(link, size, "/proc/self/fd/%d", fd);
}

}  // namespace

// The bytes of a file's writing, on their way from the C stream its writer fills: the one place
// each of them passes through. The last byte written is kept back until the writing ends, held,
// so that no signal finds the file whole before its writing says so.
struct file_sink {
    int fd;
    bool in_place_file;  // the standard stream's file, whose old bytes are kept as the writing goes
    size_t out;          // bytes out so far
    bool holds_last;     // whether `last` waits to go out
    char last;
};

namespace {

// Puts out the byte kept back, if any, and then `count` bytes; false with errno set.
bool sink_put(file_sink* s, const char* bytes, size_t count)
{
    if (stopped) {
        errno = EINTR;
        return false;
    }
    iovec parts[2] = {{&s->last, s->holds_last ? 1u : 0u}, {(void*)bytes, count}};
    size_t left = parts[0].iov_len + count;
    if (s->in_place_file && !keep_old_bytes(s->out, left)) return false;
    for (iovec* part = parts; left > 0;) {
        ssize_t n = writev(s->fd, part, (int)(parts + 2 - part));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        s->out += (size_t)n;
        left -= (size_t)n;
        for (; part < parts + 2 && (size_t)n >= part->iov_len; part++) n -= (ssize_t)part->iov_len;
        if (part < parts + 2) {
            part->iov_base = (char*)part->iov_base + n;
            part->iov_len -= (size_t)n;
        }
    }
    s->holds_last = false;
    return true;
}

ssize_t sink_write(void* cookie, const char* bytes, size_t size)
{
    file_sink* s = (file_sink*)cookie;
    if (size == 0) return 0;
    if (!sink_put(s, bytes, size - 1)) return -1;
    s->last = bytes[size - 1];
    s->holds_last = true;
    return (ssize_t)size;
}

int sink_close(void* cookie)
{
    file_sink* s = (file_sink*)cookie;
    const int closed = close(s->fd);
    free(s);
    return closed;
}

// Opens the descriptor as w's, through a sink, which then owns it; false with errno set (the
// descriptor closed).
bool open_sink(file_writing* w, int fd, bool in_place_file)
{
    file_sink* s = (file_sink*)calloc(1, sizeof *s);
    if (s) *s = {fd, in_place_file, 0, false, 0};
    w->f = s ? fopencookie(s, "wb", {nullptr, sink_write, nullptr, sink_close}) : nullptr;
    if (w->f) {
        w->sink = s;
        return true;
    }
    const int reason = s ? errno : ENOMEM;
    free(s);
    close(fd);
    errno = reason;
    return false;
}

}  // namespace

bool file_create_new(file_writing* w, const char* path, int mode)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    remember_pending(path);
    // A replaced file keeps its permissions; a new one gets those the umask leaves.
    if (mode >= 0) fchmod(fd, (mode_t)mode);
    if (open_sink(w, fd, false)) return true;
    int reason = errno;
    unlink(path);
    pending = 0;
    errno = reason;
    return false;
}

bool file_create_unnamed(file_writing* w, const char* folder, int mode)
{
#ifdef O_TMPFILE
    int fd = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    // Linking it later goes through /proc, which not every system mounts.
    char link[64];
    fd_link_path(fd, link, sizeof link);
    if (access(link, F_OK) != 0) {
        close(fd);
        return false;
    }
    if (mode >= 0) fchmod(fd, (mode_t)mode);
    return open_sink(w, fd, false);
#else
    (void)w;
    (void)folder;
    (void)mode;
    return false;
#endif
}

bool file_link_unnamed(file_writing* w, const char* path)
{
    char link[64];
    fd_link_path(w->sink->fd, link, sizeof link);
    if (linkat(AT_FDCWD, link, AT_FDCWD, path, AT_SYMLINK_FOLLOW) != 0) return false;
    remember_pending(path);
    return true;
}

bool file_put_last(file_writing* w)
{
    return !w->sink || sink_put(w->sink, nullptr, 0);
}

void file_forget_pending()
{
    pending = 0;
}

bool file_move_over(const char* from, const char* to)
{
    return rename(from, to) == 0;
}

unsigned long file_process_id()
{
    return (unsigned long)getpid();
}

bool file_machine_name(char* name, size_t room)
{
    if (room == 0 || gethostname(name, room) != 0) return false;
    name[room - 1] = '\0';
    return name[0] != '\0';
}

bool file_process_running(unsigned long id)
{
    // An id no process can have is left to whoever made it.
    if (id == 0 || id > (unsigned long)INT_MAX) return true;
    return kill((pid_t)id, 0) == 0 || errno != ESRCH;
}

void file_each_name(const char* folder, const char* prefix, void (*each)(const char* name, void* user), void* user)
{
    DIR* d = opendir(folder);
    if (!d) return;
    const size_t n = strlen(prefix);
    while (const dirent* e = readdir(d))
        if (strncmp(e->d_name, prefix, n) == 0) each(e->d_name, user);
    closedir(d);
}

void file_write_interrupted()
{
    stopped = 1;
    if (pending) unlink(pending_path);
    if (in_place) cut_back();
    in_place = 0;
}

namespace {

// Every signal whose default ends the program and that can be caught, but SIGPIPE and SIGXFSZ,
// whose writes fail and say so; the real-time ones are added as the guard is installed.
const int ending_signals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGALRM, SIGTERM,
    SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#elif defined(SIGPOLL)
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// The signals the guard handles, what each did before, and whether a writing has ended whole.
sigset_t guarded;
struct sigaction previous[NSIG];
volatile sig_atomic_t ended_whole = 0;
sigset_t before_hold;
int holds = 0;
// A step held over (file_guard_hold_begin), and the signal it recorded.
volatile sig_atomic_t holding = 0, held_signal = 0;

// A fault of the program's own, which comes again from the instruction that raised it.
bool own_fault(int number, const siginfo_t* info)
{
    const bool fault = number == SIGSEGV || number == SIGBUS || number == SIGILL || number == SIGFPE;
    return fault && info && info->si_code > 0;
}

void on_ending_signal(int number, siginfo_t* info, void*)
{
    const bool fault = own_fault(number, info);
    if (ended_whole && !fault) return;
    if (holding && !held_signal && !fault) {
        held_signal = number;
        return;
    }
    file_write_interrupted();
    sigaction(number, &previous[number], nullptr);
    // Raised now, the signal waits until this handler returns; a fault meets the handler before
    // ours as the instruction runs again, with what that handler needs to report it.
    if (!fault) raise(number);
}

void guard(int number, const struct sigaction& mine)
{
    struct sigaction now;
    if (sigaction(number, nullptr, &now) != 0) return;
    // nohup's SIGHUP, a background job's SIGINT and SIGQUIT.
    if (!(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN) return;
    previous[number] = now;
    sigaddset(&guarded, number);
    sigaction(number, &mine, nullptr);
}

}  // namespace

void file_guard_install()
{
    ended_whole = 0;
    sigemptyset(&guarded);
    struct sigaction mine = {};
    mine.sa_sigaction = on_ending_signal;
    // SA_ONSTACK: on a stack of its own where one was set up (a sanitizer's), to see a stack overflow.
    mine.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    for (int number : ending_signals) guard(number, mine);
    for (int number = SIGRTMIN; number <= SIGRTMAX; number++) guard(number, mine);
}

void file_guard_hold_begin()
{
    held_signal = 0;
    holding = 1;
}

int file_guard_held()
{
    return held_signal;
}

void file_guard_hold_end(bool whole)
{
    if (whole) ended_whole = 1;
    holding = 0;
    const int number = held_signal;
    held_signal = 0;
    // Raised again, it meets the guard's handler as it would have, and ends the program.
    if (number && !whole) raise(number);
}

void file_hold()
{
    if (holds++ == 0) pthread_sigmask(SIG_BLOCK, &guarded, &before_hold);
}

void file_release(bool whole)
{
    if (whole) ended_whole = 1;
    if (--holds == 0) pthread_sigmask(SIG_SETMASK, &before_hold, nullptr);
}

FILE* file_open(const char* path, const char* mode)
{
    return fopen(path, mode);
}

int file_remove(const char* path)
{
    return remove(path);
}

int64_t file_size_from_end(FILE* f)
{
    if (fseeko(f, 0, SEEK_END) != 0) return -1;
    off_t size = ftello(f);
    return size < 0 ? -1 : (int64_t)size;
}

int file_same(const char* a, const char* b)
{
    struct stat sa, sb;
    return a && b && stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

file_read_status file_open_read(const char* path, FILE** f)
{
    *f = nullptr;
    // Without O_NONBLOCK, opening a pipe that has no writer would wait for one.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return FILE_READ_CANNOT_OPEN;
    struct stat st;
    file_read_status status = fstat(fd, &st) != 0    ? FILE_READ_CANNOT_OPEN
                              : S_ISDIR(st.st_mode)  ? FILE_READ_FOLDER
                              : !S_ISREG(st.st_mode) ? FILE_READ_NOT_REGULAR
                                                     : FILE_READ_OPENED;
    int flags = status == FILE_READ_OPENED ? fcntl(fd, F_GETFL) : -1;
    if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) *f = fdopen(fd, "rb");
    if (*f) return FILE_READ_OPENED;
    int reason = errno;
    close(fd);
    errno = reason;
    return status == FILE_READ_OPENED ? FILE_READ_CANNOT_OPEN : status;
}

file_stream file_standard_stream(const char* path)
{
    struct stat sp, ss;
    if (!path || stat(path, &sp) != 0) return FILE_STREAM_NONE;
    // The streams' numbers are their descriptors.
    for (file_stream stream : {FILE_STREAM_OUTPUT, FILE_STREAM_ERROR})
        if (fstat((int)stream, &ss) == 0 && sp.st_dev == ss.st_dev && sp.st_ino == ss.st_ino) return stream;
    return FILE_STREAM_NONE;
}

bool file_stream_open(file_stream stream)
{
    return fcntl((int)stream, F_GETFD) != -1;
}

void file_end_in_place(file_writing* w, bool kept)
{
    if (!w->sink || !w->sink->in_place_file) return;
    if (in_place && !kept) cut_back();
    // Forgotten before the lock ends, which closing the descriptor does: another run's job may
    // follow at once.
    in_place = 0;
    drop_kept_room();
}

namespace {

// Room for a copy of the bytes from the writing's start to the file's old end, taken only as it
// fills; true with none needed.
bool make_kept_room(off_t length, off_t position, int flags)
{
    // Appended bytes go over none.
    if ((flags & O_APPEND) || position >= length) return true;
    // Without a way to read them back, they could not be put back.
    if ((flags & O_ACCMODE) == O_WRONLY) {
        file_refuse_in_place();
        errno = EBADF;
        return false;
    }
    const size_t room = (size_t)(length - position);
    void* block = mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) return false;
    kept_bytes = (unsigned char*)block;
    kept_room = room;
    return true;
}

// Writes a standard stream where it stands, through a descriptor of its own. The lock is the
// process's (fcntl), not the open file's (flock), so that runs sharing one open file, as a
// shell loop's redirection makes them, wait for one another too; a file that takes no lock is
// written all the same.
bool begin_in_place(file_writing* w, file_stream stream)
{
    fflush(stream == FILE_STREAM_OUTPUT ? stdout : stderr);
    int fd = fcntl((int)stream, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return false;
    const int reason = errno;
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    while (fcntl(fd, F_SETLKW, &whole) != 0 && errno == EINTR) {
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        w->f = fdopen(fd, "wb");
        if (!w->f) close(fd);
        errno = reason;
        return w->f != nullptr;
    }
    // A file is put back as it stands now should the writing fail or be interrupted. Its bytes go
    // out as they are written, so that none is left to follow the cut.
    const off_t position = lseek(fd, 0, SEEK_CUR);
    if (!make_kept_room(st.st_size, position, fcntl(fd, F_GETFL))) {
        const int failure = errno;
        close(fd);
        errno = failure;
        return false;
    }
    if (!open_sink(w, fd, true)) {
        drop_kept_room();
        return false;
    }
    setvbuf(w->f, nullptr, _IONBF, 0);
    in_place = 0;
    in_place_fd = fd;
    in_place_length = st.st_size;
    in_place_position = position;
    kept_so_far = 0;
    in_place = 1;
    errno = reason;
    return true;
}

}  // namespace

bool file_open_writing(file_writing* w, const char* path)
{
    *w = {};
    stopped = 0;
    // Opened afresh by name, a file a stream was sent to would be emptied, or replaced.
    const file_stream stream = file_standard_stream(path);
    if (stream != FILE_STREAM_NONE) return begin_in_place(w, stream);
    struct stat st;
    bool exists = stat(path, &st) == 0;
    // Replaced, a link whose target cannot be found (a closed stream's /dev/stdout, say) would be
    // lost, and a file made in its place.
    const int reason = errno;
    if (!exists && lstat(path, &st) == 0) {
        errno = reason;
        return false;
    }
    if (exists && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        w->f = fopen(path, "wb");
        return w->f != nullptr;
    }
    // A file the user may not write stays protected, though its folder would let it be replaced.
    if (exists && access(path, W_OK) != 0) return false;
    // A link is followed, so that the file it names is replaced rather than the link itself.
    char* target = exists ? realpath(path, nullptr) : strdup(path);
    return file_begin_temporary(w, target, exists ? (int)(st.st_mode & 07777) : -1);
}

void* file_block_alloc(size_t size, size_t filled)
{
#if defined(MADV_HUGEPAGE)
    const size_t span = (size_t)2 << 20;
    filled = filled < size ? filled & ~(span - 1) : size & ~(span - 1);
    void* block = nullptr;
    if (filled == 0) return malloc(size);
    if (posix_memalign(&block, span, size) != 0) return nullptr;
    madvise(block, filled, MADV_HUGEPAGE);
    return block;
#else
    (void)filled;
    return malloc(size);
#endif
}
