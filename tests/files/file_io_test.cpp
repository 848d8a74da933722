#include "files/file_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "files/file_io_internal.h"
#include "support/scratch.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#endif

namespace {

// A folder of its own under scratch, so that a test sees every file a writing leaves.
std::string fresh_folder(const std::string& name)
{
    const std::string path = scratch_path(name);
#ifdef _WIN32
    CreateDirectoryA(path.c_str(), nullptr);
#else
    mkdir(path.c_str(), 0777);
#endif
    return path;
}

std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> names;
#ifdef _WIN32
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "/*").c_str(), &found);
    for (BOOL more = h != INVALID_HANDLE_VALUE; more; more = FindNextFileA(h, &found))
        if (strcmp(found.cFileName, ".") != 0 && strcmp(found.cFileName, "..") != 0) names.push_back(found.cFileName);
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
#else
    DIR* d = opendir(folder.c_str());
    while (dirent* e = d ? readdir(d) : nullptr)
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    if (d) closedir(d);
#endif
    return names;
}

std::string contents(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(scratch_read(path, &bytes)) << path;
    return bytes;
}

const char* const null_device =
#ifdef _WIN32
    "NUL";
#else
    "/dev/null";
#endif

// The id of a process that has run and ended.
unsigned long ended_process_id()
{
#ifdef _WIN32
    wchar_t command[] = L"cmd.exe /c exit 0";
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION process = {};
    const DWORD flags = CREATE_NO_WINDOW;
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, flags, nullptr, nullptr, &start, &process)) return 0;
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return process.dwProcessId;
#else
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return (unsigned long)child;
#endif
}

unsigned long this_process_id()
{
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return (unsigned long)getpid();
#endif
}

#ifdef _WIN32
using saved_stream = HANDLE;

DWORD handle_id(file_stream stream)
{
    return stream == FILE_STREAM_OUTPUT ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
}

// Sends the standard stream to the file, as a command prompt's >> does: a handle that may write,
// placed where it was opened; other runs may have appended to the file since.
saved_stream send_stream(file_stream stream, const std::string& path)
{
    saved_stream saved = GetStdHandle(handle_id(stream));
    SetStdHandle(handle_id(stream), CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                nullptr, OPEN_EXISTING, 0, nullptr));
    return saved;
}

saved_stream close_stream(file_stream stream)
{
    saved_stream saved = GetStdHandle(handle_id(stream));
    SetStdHandle(handle_id(stream), nullptr);
    return saved;
}

void restore_stream(file_stream stream, saved_stream saved)
{
    HANDLE sent = GetStdHandle(handle_id(stream));
    if (sent && sent != saved) CloseHandle(sent);
    SetStdHandle(handle_id(stream), saved);
}

// Whether another handle can lock the file's first byte; locks bind every handle but their own.
bool locked_elsewhere(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    OVERLAPPED first = {};
    const bool locked = !LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first);
    if (!locked) UnlockFileEx(h, 0, 1, 0, &first);
    CloseHandle(h);
    return locked;
}
#else
using saved_stream = int;

FILE* stream_file(file_stream stream)
{
    return stream == FILE_STREAM_OUTPUT ? stdout : stderr;
}

// Sends the standard stream to the file opened with `flags`, placed at `position` (-1 for its
// end), as a shell's redirection does.
saved_stream send_stream_at(file_stream stream, const std::string& path, int flags, off_t position)
{
    fflush(stream_file(stream));
    saved_stream saved = dup((int)stream);
    int fd = open(path.c_str(), flags);
    lseek(fd, position < 0 ? 0 : position, position < 0 ? SEEK_END : SEEK_SET);
    dup2(fd, (int)stream);
    close(fd);
    return saved;
}

// Sends the standard stream to the file, as a shell's >> does, or with `append` 0 as its > does
// once the stream has written up to the file's end, at a position the shell shares.
saved_stream send_stream(file_stream stream, const std::string& path, int append = O_APPEND)
{
    return send_stream_at(stream, path, O_WRONLY | append, -1);
}

saved_stream close_stream(file_stream stream)
{
    fflush(stream_file(stream));
    saved_stream saved = dup((int)stream);
    close((int)stream);
    return saved;
}

void restore_stream(file_stream stream, saved_stream saved)
{
    fflush(stream_file(stream));
    dup2(saved, (int)stream);
    close(saved);
}

// Whether another process finds the file locked: a process never meets its own locks.
bool locked_elsewhere(const std::string& path)
{
    pid_t child = fork();
    if (child == 0) {
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        int fd = open(path.c_str(), O_RDWR);
        _exit(fd >= 0 && fcntl(fd, F_GETLK, &whole) == 0 && whole.l_type != F_UNLCK ? 0 : 1);
    }
    int status = 1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

std::string temporary_name(unsigned long process, int attempt, uint32_t machine = file_machine_tag())
{
    char tag[16];
    snprintf(tag, sizeof tag, "%08lx", (unsigned long)machine);
    return ".tagmoor-" + std::string(tag) + "-" + std::to_string(process) + "-" + std::to_string(attempt) + ".tmp";
}

}  // namespace

// Until the writing ends, the target holds what it held; a complete writing replaces it, an
// incomplete one leaves it, and neither leaves a temporary behind.
TEST(FileWriting, TargetIsReplacedOnlyByACompleteFile)
{
    const std::string folder = fresh_folder("replace");
    const std::string path = folder + "/job.bin";
    ASSERT_TRUE(scratch_write(path, "old job"));
    for (bool complete : {false, true}) {
        file_writing w;
        ASSERT_TRUE(file_write_begin(&w, path.c_str()));
        EXPECT_EQ(names_in(folder).size(), w.temporary ? 2u : 1u);
        ASSERT_GE(fputs("new job", w.f), 0);
        fflush(w.f);
        EXPECT_EQ(contents(path), "old job");
        EXPECT_EQ(file_write_end(&w, complete), complete);
        EXPECT_EQ(contents(path), complete ? "new job" : "old job");
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"job.bin"});
    }
    // A target that did not exist is made only at the end, or not at all.
    const std::string fresh = folder + "/fresh.bin";
    file_writing w;
    ASSERT_TRUE(file_write_begin(&w, fresh.c_str()));
    EXPECT_FALSE(scratch_exists(fresh));
    EXPECT_FALSE(file_write_end(&w, false));
    EXPECT_FALSE(scratch_exists(fresh));
}

// Two writings of one target at once each have their own temporary; the last to end wins whole.
TEST(FileWriting, ConcurrentWritersLeaveOneWholeFile)
{
    const std::string folder = fresh_folder("race");
    const std::string path = folder + "/job.bin";
    file_writing a, b;
    ASSERT_TRUE(file_write_begin(&a, path.c_str()));
    ASSERT_TRUE(file_write_begin(&b, path.c_str()));
    const std::string long_job(100000, 'a'), short_job(10, 'b');
    fwrite(long_job.data(), 1, long_job.size(), a.f);
    fwrite(short_job.data(), 1, short_job.size(), b.f);
    EXPECT_TRUE(file_write_end(&b, true));
    EXPECT_TRUE(file_write_end(&a, true));
    EXPECT_EQ(contents(path), long_job);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"job.bin"});
}

#ifdef _WIN32
// Windows refuses to replace a file that another program has open, even one that lets others
// delete it; a concurrent run or a scanner holds the target only for a moment, which the writer
// waits out rather than failing.
TEST(FileWriting, ATargetHeldOpenForAMomentIsStillReplaced)
{
    const std::string folder = fresh_folder("held");
    const std::string path = folder + "/job.bin";
    ASSERT_TRUE(scratch_write(path, "old job"));
    file_writing w;
    ASSERT_TRUE(file_write_begin(&w, path.c_str()));
    ASSERT_GE(fputs("new job", w.f), 0);
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread release([held] {
        Sleep(150);
        CloseHandle(held);
    });
    EXPECT_TRUE(file_write_end(&w, true));
    release.join();
    EXPECT_EQ(contents(path), "new job");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"job.bin"});
}
#endif

#ifdef _WIN32
namespace {

// The console's handler called on a thread of its own, as the system calls it: whether it
// returned within a moment, and what.
struct console_call {
    bool returned;
    int result;
};

console_call send_console_event(unsigned long event)
{
    static int result;
    HANDLE thread = CreateThread(
        nullptr, 0, [](void* e) -> DWORD { return (DWORD)(result = file_console_event((unsigned long)(uintptr_t)e)); },
        (void*)(uintptr_t)event, 0, nullptr);
    const bool returned = WaitForSingleObject(thread, 500) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return {returned, returned ? result : -1};
}

// The console's handler called on a thread of its own with the event, as the system calls it,
// while the writing's thread goes on; the thread ends the process as the system would once the
// handler returns FALSE, with 0 when the file at `path` then holds "old job" alone.
HANDLE console_event_beside(unsigned long event, const std::string* path)
{
    static unsigned long sent;
    static const std::string* checked;
    sent = event;
    checked = path;
    return CreateThread(
        nullptr, 0,
        [](void*) -> DWORD {
            if (file_console_event(sent) != FALSE) return 0;
            std::string left;
            _exit(checked && scratch_read(*checked, &left) && left == "old job" ? 0 : 1);
        },
        nullptr, 0, nullptr);
}

}  // namespace

// Before a writing has ended whole, a console event stops its bytes and waits for its end: one
// that comes while bytes are still to go leaves the file as it was, its temporary removed, and
// the process ends as the handler returns FALSE; one that comes once every byte is in lets the
// writing end whole and the run go on. After it, Ctrl+C and Ctrl+Break let the run go on, and a
// closed console, a logoff or a shutdown waits for the main thread to end the process rather
// than end it as the handler returns.
TEST(FileGuard, ConsoleEventsBeforeAndAfterTheFileIsWhole)
{
    // A death test's child runs the test anew, with a scratch folder of its own: the folder both
    // name is fixed.
    char temporary[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof temporary, temporary), 0u);
    const std::string folder = std::string(temporary) + "tagmoor-console-events";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string path = folder + "/job.bin";
    for (unsigned long event : {CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT}) {
        SCOPED_TRACE("event " + std::to_string(event));
        ASSERT_TRUE(scratch_write(path, "old job"));
        EXPECT_EXIT(
            {
                file_guard_install();
                file_writing w;
                if (!file_write_begin(&w, path.c_str()) || fputs("half a job", w.f) < 0 || fflush(w.f) != 0) _exit(2);
                console_event_beside(event, &path);
                // The job goes on until its bytes are refused.
                bool refused = false;
                for (int waited = 0; waited < 5000 && !refused; waited++, Sleep(1))
                    refused = fputs(" and more", w.f) < 0 || fflush(w.f) != 0;
                file_write_end(&w, !refused);
                _exit(3);
            },
            testing::ExitedWithCode(0), "");
        EXPECT_EQ(contents(path), "old job");
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"job.bin"});
    }
    ASSERT_TRUE(scratch_write(path, "old job"));
    EXPECT_EXIT(
        {
            file_guard_install();
            file_writing w;
            if (!file_write_begin(&w, path.c_str()) || fputs("new job", w.f) < 0 || fflush(w.f) != 0) _exit(2);
            HANDLE handler = console_event_beside(CTRL_C_EVENT, nullptr);
            Sleep(200);
            const bool whole = file_write_end(&w, true);
            _exit(whole && WaitForSingleObject(handler, 5000) == WAIT_OBJECT_0 ? 0 : 4);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(contents(path), "new job");
    for (unsigned long event : {CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
        SCOPED_TRACE("event " + std::to_string(event));
        ASSERT_TRUE(scratch_write(path, "old job"));
        EXPECT_EXIT(
            {
                file_guard_install();
                file_writing w;
                if (!file_write_begin(&w, path.c_str()) || fputs("new job", w.f) < 0 || !file_write_end(&w, true))
                    _exit(2);
                const console_call call = send_console_event(event);
                const bool goes_on = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
                _exit((goes_on ? call.returned && call.result == TRUE : !call.returned) ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
        EXPECT_EQ(contents(path), "new job");
    }
    DeleteFileA(path.c_str());
    RemoveDirectoryA(folder.c_str());
}

// Over a step held, Ctrl+C is recorded and lets the step go on, and the process ends as Ctrl+C
// ends it once the step ends undone; a closed console waits for the step, which here ends
// whole; a second event ends the process at once.
TEST(FileGuard, ConsoleEventsOverAStepHeld)
{
    EXPECT_EXIT(
        {
            file_guard_install();
            file_guard_hold_begin();
            const console_call call = send_console_event(CTRL_C_EVENT);
            if (!call.returned || call.result != TRUE || file_guard_held() != CTRL_C_EVENT + 1) _exit(1);
            file_guard_hold_end(false);
            _exit(2);
        },
        testing::ExitedWithCode((int)STATUS_CONTROL_C_EXIT), "");
    EXPECT_EXIT(
        {
            file_guard_install();
            file_guard_hold_begin();
            const console_call call = send_console_event(CTRL_CLOSE_EVENT);
            file_guard_hold_end(true);
            _exit(!call.returned && send_console_event(CTRL_C_EVENT).result == TRUE ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            file_guard_install();
            file_guard_hold_begin();
            send_console_event(CTRL_C_EVENT);
            const console_call second = send_console_event(CTRL_BREAK_EVENT);
            _exit(second.returned && second.result == FALSE ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
#endif

TEST(FileWriting, InterruptionRemovesTheTemporary)
{
    const std::string folder = fresh_folder("interrupted");
    const std::string path = folder + "/job.bin";
    ASSERT_TRUE(scratch_write(path, "old job"));
    file_writing w;
    ASSERT_TRUE(file_write_begin(&w, path.c_str()));
    fputs("half a job", w.f);
    file_write_interrupted();
    fclose(w.f);  // as the ending process would
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"job.bin"});
    EXPECT_EQ(contents(path), "old job");
    free(w.target);
    free(w.temporary);
    file_write_interrupted();  // nothing is pending any more: harmless
}

// A writer killed before it could remove its temporary leaves it to the next writing in that
// folder, which removes only the temporaries of this computer's processes that have ended.
TEST(FileWriting, OrphanedTemporariesAreClearedAway)
{
    const std::string folder = fresh_folder("orphans");
    const unsigned long ended = ended_process_id();
    ASSERT_NE(ended, 0u);
    ASSERT_NE(file_machine_tag(), 0u);
    const std::string orphans[] = {temporary_name(ended, 0), temporary_name(ended, 7)};
    const std::string ours = temporary_name(ended, 0);
    const std::string kept[] = {
        temporary_name(this_process_id(), 42),  // this process may be writing it
        temporary_name(ended, 0, file_machine_tag() ^ 1),  // another computer's, in a shared folder
        ours + ".bak",
        ".tagmoor-" + std::to_string(ended) + "-0.tmp",  // no computer
        ours.substr(0, 17) + "-" + std::to_string(ended) + ".tmp",
        ours.substr(0, 17) + "--1-0.tmp",
        ours.substr(0, 17) + "-99999999999999999999-0.tmp",
        "notes.tmp",
    };
    for (const auto& name : orphans) ASSERT_TRUE(scratch_write(folder + "/" + name, "half a job"));
    for (const auto& name : kept) ASSERT_TRUE(scratch_write(folder + "/" + name, "kept"));
    file_writing w;
    ASSERT_TRUE(file_write_begin(&w, (folder + "/job.bin").c_str()));
    fputs("new job", w.f);
    ASSERT_TRUE(file_write_end(&w, true));
    std::vector<std::string> expected(std::begin(kept), std::end(kept));
    expected.push_back("job.bin");
    std::vector<std::string> names = names_in(folder);
    std::sort(expected.begin(), expected.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
}

// A standard stream sent to a file, named by that file, is appended to where it appends, under a
// lock held for the whole writing, so that runs appending to one file at once follow one
// another whole; nothing is written beside it. A writing that fails is cut back off the file
// before the lock ends. Nothing is checked while a stream is away.
TEST(FileWriting, AStandardStreamIsAppendedToUnderALock)
{
    const std::string folder = fresh_folder("streams");
    const std::string path = folder + "/all.zpl";
    for (file_stream stream : {FILE_STREAM_OUTPUT, FILE_STREAM_ERROR}) {
        for (bool complete : {true, false}) {
            ASSERT_TRUE(scratch_write(path, "before\n"));
            const saved_stream saved = send_stream(stream, path);
            const file_stream named = file_standard_stream(path.c_str());
            file_writing w;
            const bool begun = file_write_begin(&w, path.c_str());
            const bool held = begun && locked_elsewhere(path);
            const bool written = begun && fputs("job\n", w.f) >= 0;
            const bool ended = begun && file_write_end(&w, written && complete);
            const bool released = !locked_elsewhere(path);
            restore_stream(stream, saved);
            EXPECT_EQ(named, stream);
            EXPECT_TRUE(written);
            EXPECT_EQ(ended, complete);
            EXPECT_TRUE(held) << "the writing took no lock";
            EXPECT_TRUE(released) << "the lock outlived the writing";
            EXPECT_EQ(contents(path), complete ? "before\njob\n" : "before\n");
            EXPECT_EQ(names_in(folder), std::vector<std::string>{"all.zpl"});
        }
    }
    EXPECT_EQ(file_standard_stream(path.c_str()), FILE_STREAM_NONE);
}

// A closed stream is told from an open one: its number would go to the next file opened.
TEST(FileNaming, ClosedStandardStreamsAreSeen)
{
    for (file_stream stream : {FILE_STREAM_OUTPUT, FILE_STREAM_ERROR}) {
        EXPECT_TRUE(file_stream_open(stream));
        const saved_stream saved = close_stream(stream);
        const bool open = file_stream_open(stream);
        restore_stream(stream, saved);
        EXPECT_FALSE(open) << "stream " << (int)stream;
    }
}

TEST(FileWriting, DevicesAreWrittenDirectlyAndFoldersRefused)
{
    file_writing w;
    ASSERT_TRUE(file_write_begin(&w, null_device));
    EXPECT_EQ(w.temporary, nullptr);
    EXPECT_GE(fputs("bytes", w.f), 0);
    EXPECT_TRUE(file_write_end(&w, true));

    const std::string folder = fresh_folder("a folder");
    errno = 0;
    EXPECT_FALSE(file_write_begin(&w, folder.c_str()));
    EXPECT_EQ(errno, EISDIR);
    errno = 0;
    EXPECT_FALSE(file_write_begin(&w, (folder + "/missing/x.bin").c_str()));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(names_in(folder).empty());
}

TEST(FileReading, OnlyRegularFilesOpen)
{
    const std::string folder = fresh_folder("reading");
    const std::string path = folder + "/t\xC3\xA9.csv";
    ASSERT_TRUE(scratch_write(path, "a,b\n"));
    FILE* f = nullptr;
    ASSERT_EQ(file_open_read(path.c_str(), &f), FILE_READ_OPENED);
    char bytes[8] = {};
    EXPECT_EQ(fread(bytes, 1, sizeof bytes, f), 4u);
    fclose(f);
    EXPECT_EQ(file_open_read(folder.c_str(), &f), FILE_READ_FOLDER);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(file_open_read((folder + "/none.csv").c_str(), &f), FILE_READ_CANNOT_OPEN);
    EXPECT_EQ(file_open_read(null_device, &f), FILE_READ_NOT_REGULAR);
    EXPECT_EQ(f, nullptr);
#ifndef _WIN32
    // A pipe nobody writes to is refused at once rather than waited on.
    const std::string fifo = folder + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(file_open_read(fifo.c_str(), &f), FILE_READ_NOT_REGULAR);
    EXPECT_EQ(file_open_read("/dev/zero", &f), FILE_READ_NOT_REGULAR);
#endif
}

TEST(FileNaming, SameFileHoweverSpelt)
{
    const std::string folder = fresh_folder("same");
    const std::string a = folder + "/a.csv", b = folder + "/b.csv";
    ASSERT_TRUE(scratch_write(a, "x"));
    ASSERT_TRUE(scratch_write(b, "x"));
    EXPECT_TRUE(file_same(a.c_str(), a.c_str()));
    EXPECT_TRUE(file_same(a.c_str(), (folder + "/./a.csv").c_str()));
    EXPECT_TRUE(file_same(a.c_str(), (folder + "/../same/a.csv").c_str()));
    EXPECT_FALSE(file_same(a.c_str(), b.c_str()));
    EXPECT_FALSE(file_same(a.c_str(), (folder + "/none.csv").c_str()));
    EXPECT_FALSE(file_same((folder + "/none.csv").c_str(), (folder + "/none.csv").c_str()));
#ifndef _WIN32
    const std::string link = folder + "/link.csv";
    ASSERT_EQ(symlink("a.csv", link.c_str()), 0);
    EXPECT_TRUE(file_same(a.c_str(), link.c_str()));
#endif
}

#ifndef _WIN32
// A replaced file keeps its permissions, and a link is followed to the file it names.
TEST(FileWriting, KeepsPermissionsAndLinks)
{
    const std::string folder = fresh_folder("kept");
    const std::string path = folder + "/job.bin", link = folder + "/link.bin";
    ASSERT_TRUE(scratch_write(path, "old"));
    // A mode that no umask gives a new file: the replacement must take it from the old one.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_EQ(symlink("job.bin", link.c_str()), 0);
    file_writing w;
    ASSERT_TRUE(file_write_begin(&w, link.c_str()));
    fputs("new", w.f);
    ASSERT_TRUE(file_write_end(&w, true));
    struct stat written;
    ASSERT_EQ(stat(path.c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 07777, 0600u) << "the mode the write left";
    // A file its owner made read-only is not replaced behind their back (root may write anyway).
    ASSERT_EQ(chmod(path.c_str(), 0440), 0);
    if (geteuid() != 0) {
        errno = 0;
        EXPECT_FALSE(file_write_begin(&w, path.c_str()));
        EXPECT_EQ(errno, EACCES);
    }
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    struct stat st, lst;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(lstat(link.c_str(), &lst), 0);
    EXPECT_TRUE(S_ISLNK(lst.st_mode));
    EXPECT_EQ(contents(path), "new");
}

// A link whose target cannot be found (a closed stream's /proc/self/fd/N among them) is refused
// and left as it is, rather than replaced by a file of its own name.
TEST(FileWriting, ALinkToNothingIsLeftAsItIs)
{
    const std::string folder = fresh_folder("dangling");
    const struct {
        const char* name;
        const char* target;
        int reason;
    } links[] = {{"gone.bin", "missing.bin", ENOENT},
                 {"closed.bin", "/proc/self/fd/987654", ENOENT},
                 {"loop.bin", "loop.bin", ELOOP}};
    for (const auto& l : links) ASSERT_EQ(symlink(l.target, (folder + "/" + l.name).c_str()), 0);
    for (const auto& l : links) {
        const std::string path = folder + "/" + l.name;
        file_writing w;
        errno = 0;
        EXPECT_FALSE(file_write_begin(&w, path.c_str())) << l.name;
        EXPECT_EQ(errno, l.reason) << l.name;
        struct stat st;
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << l.name;
    }
    EXPECT_EQ(names_in(folder).size(), 3u);
}

// Where the file system has unnamed files, a writer killed in the middle leaves no file at all.
TEST(FileWriting, UnnamedTemporaryDiesWithItsWriter)
{
    const std::string folder = fresh_folder("killed");
    int probe = open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) GTEST_SKIP() << "the scratch folder's file system has no unnamed files";
    close(probe);
    const std::string path = folder + "/job.bin";
    ASSERT_TRUE(scratch_write(path, "old job"));
    pid_t child = fork();
    if (child == 0) {
        file_writing w;
        if (file_write_begin(&w, path.c_str()) && w.temporary == nullptr && fputs("half a job", w.f) >= 0 &&
            fflush(w.f) == 0)
            raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child did not write through an unnamed file";
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"job.bin"});
    EXPECT_EQ(contents(path), "old job");
}

// An interruption cuts the stream's file back as a failure does, but only while its writing goes
// on: not after it ended, when its descriptor may be another file's, nor for another file whose
// writing failed. Where the stream's position is shared (a shell's > rather than >>) it goes back
// too, so that what is written there next, the run's own line when both streams go to the file,
// follows the old bytes without a gap.
TEST(FileWriting, AnInterruptionCutsAStandardStreamBack)
{
    const std::string folder = fresh_folder("cut by a signal");
    const std::string path = folder + "/all.zpl", other = folder + "/other.txt";
    for (int append : {O_APPEND, 0}) {
        ASSERT_TRUE(scratch_write(path, "before\n"));
        const saved_stream saved = send_stream(FILE_STREAM_OUTPUT, path, append);
        file_writing done, w, device;
        bool begun = file_write_begin(&done, path.c_str()) && fputs("job\n", done.f) >= 0 && file_write_end(&done, true);
        FILE* after = fopen(other.c_str(), "wb");
        begun = begun && after && fputs("other\n", after) >= 0 && fflush(after) == 0;
        file_write_interrupted();
        if (after) fclose(after);
        const std::string ended = contents(path);
        begun = begun && file_write_begin(&w, path.c_str()) && fputs("half a job\n", w.f) >= 0 &&
                file_write_begin(&device, null_device);
        if (begun) file_write_end(&device, false);
        const std::string beside = contents(path);
        file_write_interrupted();
        const std::string left = contents(path);
        const bool said = write(1, "said\n", 5) == 5;
        if (begun) file_write_end(&w, true);
        restore_stream(FILE_STREAM_OUTPUT, saved);
        EXPECT_TRUE(begun && said);
        EXPECT_EQ(ended, "before\njob\n");
        EXPECT_EQ(contents(other), "other\n");
        EXPECT_EQ(beside, "before\njob\nhalf a job");  // the last byte waits for the writing's end
        EXPECT_EQ(left, "before\njob\n");
        EXPECT_EQ(contents(path), "before\njob\nsaid\n") << (append ? ">>" : ">");
    }
}

// A stream's file keeps every byte it had whether the stream appends (>>), emptied it (>) or
// stands inside it (1<>): a writing that is not whole, failed or interrupted, leaves the file
// as it was, and a whole one leaves the job where the stream stood, the file's bytes past it
// kept. One that would go over bytes it cannot read back is refused before its first byte.
TEST(FileWriting, AStreamsFileKeepsItsBytesWhereverTheStreamStands)
{
    const std::string path = fresh_folder("in place") + "/labels.txt";
    const struct {
        const char* how;
        int flags;
        off_t position;
        const char* whole;  // NULL where it is refused
    } cases[] = {
        {">>", O_WRONLY | O_APPEND, 0, "0123456789job"},
        {">", O_WRONLY | O_TRUNC, 0, "job"},
        {"1<> inside", O_RDWR, 2, "01job56789"},
        {"1<> past the end", O_RDWR, 8, "01234567job"},
        {"1<> at the end", O_RDWR, 10, "0123456789job"},
        {"1<> write-only at the end", O_WRONLY, 10, "0123456789job"},
        {"1<> write-only inside", O_WRONLY, 9, nullptr},
    };
    enum { WHOLE, FAILED, INTERRUPTED };
    for (const auto& c : cases) {
        for (int ending : {WHOLE, FAILED, INTERRUPTED}) {
            SCOPED_TRACE(std::string(c.how) + ", ending " + std::to_string(ending));
            ASSERT_TRUE(scratch_write(path, "0123456789"));
            const saved_stream saved = send_stream_at(FILE_STREAM_OUTPUT, path, c.flags, c.position);
            const std::string before = contents(path);
            file_writing w;
            const bool begun = file_write_begin(&w, path.c_str());
            const bool refused = file_write_refused_in_place();
            // In two pieces, so that the second goes over bytes the first did not.
            bool ended = false;
            if (begun && fputs("jo", w.f) >= 0 && fputs("b", w.f) >= 0) {
                if (ending == INTERRUPTED) file_write_interrupted();
                ended = file_write_end(&w, ending != FAILED);
            }
            restore_stream(FILE_STREAM_OUTPUT, saved);
            EXPECT_EQ(begun, c.whole != nullptr);
            EXPECT_EQ(refused, c.whole == nullptr);
            EXPECT_EQ(ended, c.whole && ending == WHOLE);
            EXPECT_EQ(contents(path), ended ? c.whole : before);
        }
    }
}

// A write that falls short (here under a file-size limit) reports the failure with the
// system's reason and leaves the old file; _exit keeps the scratch folder for the test.
static void write_past_size_limit(const std::string& folder)
{
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string path = folder + "/job.bin";
    file_writing w;
    if (!file_write_begin(&w, path.c_str())) _exit(2);
    const std::string bytes(100000, 'z');
    bool written = fwrite(bytes.data(), 1, bytes.size(), w.f) == bytes.size() && fflush(w.f) == 0;
    errno = 0;
    bool ended = file_write_end(&w, written);
    std::string old;
    bool intact = scratch_read(path, &old) && old == "old job" && names_in(folder).size() == 1;
    _exit(!written && !ended && intact ? 0 : 1);
}

TEST(FileWriting, ShortWriteLeavesTheOldFile)
{
    const std::string folder = fresh_folder("short");
    ASSERT_TRUE(scratch_write(folder + "/job.bin", "old job"));
    EXPECT_EXIT(write_past_size_limit(folder), testing::ExitedWithCode(0), "");
}

// --- A program's files under the signals that would end it ---

namespace {

// Every signal whose default ends a program and that can be caught, as kill -l lists them on
// Linux, but SIGPIPE and SIGXFSZ, whose writes fail instead where the program ignores them.
std::vector<int> ending_signals()
{
    std::vector<int> numbers = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,
                                SIGUSR1, SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM,
                                SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
    for (int number = SIGRTMIN; number <= SIGRTMAX; number++) numbers.push_back(number);
    return numbers;
}

// Makes this process's file system refuse files without a name, as some do.
bool refuse_unnamed_files()
{
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_TMPFILE & ~O_DIRECTORY, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program = {(unsigned short)(sizeof code / sizeof code[0]), code};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The signals that the test's linkat and rename raise once the system's has named a file: 0 for
// none. They stand in for the C library's in this program, so that the signal comes exactly
// between the naming and what file_io does next.
volatile sig_atomic_t signal_once_linked = 0, signal_once_renamed = 0;

int raise_once_named(int result, int number)
{
    if (result == 0 && number) raise(number);
    return result;
}

// How a job reaches its file: through a temporary without a name until it is whole, through one
// named from the start (Windows, and file systems without unnamed files), or appended through
// the standard output.
enum writing_kind { REPLACED, REPLACED_NAMED, APPENDED };

// A child that takes the guard with every signal it does not ignore at its default, as the
// console does where no sanitizer has set one, and writes `path` as `kind` says.
void guarded_child(const std::string& path, writing_kind kind, file_writing* w)
{
    for (int number : ending_signals())
        if (signal(number, SIG_DFL) == SIG_IGN) signal(number, SIG_IGN);
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    file_guard_install();
    if (kind == REPLACED_NAMED && !refuse_unnamed_files()) _exit(2);
    if (kind == APPENDED) send_stream(FILE_STREAM_OUTPUT, path);
    if (!file_write_begin(w, path.c_str())) _exit(2);
}

[[noreturn]] void interrupted_writing(const std::string& path, writing_kind kind, int number)
{
    file_writing w;
    guarded_child(path, kind, &w);
    if (fputs("half a job\n", w.f) < 0 || fflush(w.f) != 0) _exit(2);
    raise(number);
    _exit(1);
}

std::vector<int> guarded_blocked()
{
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    std::vector<int> blocked;
    for (int number : ending_signals())
        if (sigismember(&mask, number)) blocked.push_back(number);
    return blocked;
}

}  // namespace

extern "C" int linkat(int from_folder, const char* from, int to_folder, const char* to, int flags) noexcept
{
    return raise_once_named((int)syscall(SYS_linkat, from_folder, from, to_folder, to, flags), signal_once_linked);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    return raise_once_named((int)syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to), signal_once_renamed);
}

// Each signal, in the middle of a job replacing a file or appended to one, ends the program by
// that signal and leaves the file as it was, and no temporary beside it.
TEST(FileGuard, EverySignalThatWouldEndTheProgramLeavesTheFileAsItWas)
{
    const std::string folder = fresh_folder("guarded");
    const std::string path = folder + "/all.zpl";
    for (writing_kind kind : {REPLACED, REPLACED_NAMED, APPENDED}) {
        for (int number : ending_signals()) {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", " + strsignal(number));
            ASSERT_TRUE(scratch_write(path, "before\n"));
            EXPECT_EXIT(interrupted_writing(path, kind, number), testing::KilledBySignal(number), "");
            EXPECT_EQ(contents(path), "before\n");
            EXPECT_EQ(names_in(folder), std::vector<std::string>{"all.zpl"});
        }
    }
}

[[noreturn]] static void timed_out_writing(const std::string& path)
{
    file_writing w;
    guarded_child(path, APPENDED, &w);
    if (fputs("half a job\n", w.f) < 0) _exit(2);
    const itimerval soon = {{0, 0}, {0, 1000}};
    setitimer(ITIMER_REAL, &soon, nullptr);
    for (int waited = 0; waited < 1000; waited++) usleep(1000);
    _exit(1);
}

// A signal the system sends itself, a timer's, ends the program as one a person sends does.
TEST(FileGuard, ATimersSignalEndsTheProgramToo)
{
    const std::string folder = fresh_folder("timer");
    const std::string path = folder + "/all.zpl";
    ASSERT_TRUE(scratch_write(path, "before\n"));
    EXPECT_EXIT(timed_out_writing(path), testing::KilledBySignal(SIGALRM), "");
    EXPECT_EQ(contents(path), "before\n");
}

// Signals whose default does not end a program are left as they are: Ctrl+Z still stops it.
TEST(FileGuard, OtherSignalsAreLeftAlone)
{
    EXPECT_EXIT(
        {
            file_writing w;
            guarded_child(scratch_path("alone.zpl"), REPLACED, &w);
            int taken = 0;
            for (int number : {SIGCHLD, SIGCONT, SIGTSTP, SIGTTIN, SIGTTOU, SIGURG, SIGWINCH, SIGPIPE, SIGXFSZ}) {
                struct sigaction now;
                taken += sigaction(number, nullptr, &now) != 0 || now.sa_handler != SIG_DFL;
            }
            _exit(taken);
        },
        testing::ExitedWithCode(0), "");
}

// nohup's SIGHUP and a background job's SIGINT and SIGQUIT, sent in the middle of a job appended
// to a file: the job ends whole.
TEST(FileGuard, SignalsIgnoredAtTheStartStayIgnored)
{
    const std::string folder = fresh_folder("ignored");
    const std::string path = folder + "/all.zpl";
    ASSERT_TRUE(scratch_write(path, "before\n"));
    EXPECT_EXIT(
        {
            for (int number : {SIGHUP, SIGINT, SIGQUIT}) signal(number, SIG_IGN);
            file_writing w;
            guarded_child(path, APPENDED, &w);
            if (fputs("half\n", w.f) < 0) _exit(2);
            for (int number : {SIGHUP, SIGINT, SIGQUIT}) raise(number);
            _exit(fputs("job\n", w.f) >= 0 && file_write_end(&w, true) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(contents(path), "before\nhalf\njob\n");
}

namespace {

// What the handler that was there before the guard saw: the fault's code and address, and
// whether the temporary was gone by then.
void handler_before(int, siginfo_t* info, void*)
{
    const bool cleared = names_in(scratch_path("faults")).size() == 1;
    const bool own = info->si_code > 0 && info->si_addr == (void*)16;
    _exit(cleared ? (own ? 42 : 43) : 44);
}

[[noreturn]] void fault_during_writing(bool own)
{
    struct sigaction before = {};
    before.sa_sigaction = handler_before;
    before.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &before, nullptr);
    file_guard_install();
    file_writing w;
    if (!file_write_begin(&w, (scratch_path("faults") + "/job.bin").c_str()) || fputs("half", w.f) < 0) _exit(2);
    if (!own) raise(SIGSEGV);
    volatile uintptr_t nowhere = 16;
    *(volatile int*)nowhere = 1;
    _exit(1);
}

}  // namespace

// A handler set before the guard (a sanitizer's) still gets the signal, the temporary removed
// first: a fault of the program's own reaches it as the fault it is, with its address.
TEST(FileGuard, AFaultStillReachesTheHandlerBefore)
{
    const std::string folder = fresh_folder("faults");
    ASSERT_TRUE(scratch_write(folder + "/job.bin", "before\n"));
    EXPECT_EXIT(fault_during_writing(true), testing::ExitedWithCode(42), "");
    EXPECT_EXIT(fault_during_writing(false), testing::ExitedWithCode(43), "");
    EXPECT_EQ(contents(folder + "/job.bin"), "before\n");
}

namespace {

// A writing that a SIGTERM meets at once after the system's linkat or rename: how it ends, and
// a SIGINT after it, were it to go on.
[[noreturn]] void signalled_once_named(const std::string& path, volatile sig_atomic_t* when)
{
    file_writing w;
    guarded_child(path, REPLACED, &w);
    if (w.temporary || fputs("job\n", w.f) < 0) _exit(3);  // the file system has no unnamed files
    *when = SIGTERM;
    const bool ended = file_write_end(&w, true);
    raise(SIGINT);
    _exit(ended && guarded_blocked().empty() ? 0 : 1);
}

}  // namespace

// A signal that comes as the temporary gets its name, or once it has replaced the file, waits
// for the writing's end, which it finds whole: the run ends as a success, no hidden copy of the
// job outlives it, and nothing stays held: the next signal does not end it either, and none is
// blocked.
TEST(FileGuard, ASignalAsTheTemporaryIsNamedOrMovedIsTakenWhole)
{
    const std::string folder = fresh_folder("named");
    const std::string path = folder + "/job.bin";
    for (volatile sig_atomic_t* when : {&signal_once_linked, &signal_once_renamed}) {
        ASSERT_TRUE(scratch_write(path, "before\n"));
        EXPECT_EXIT(signalled_once_named(path, when), testing::ExitedWithCode(0), "");
        EXPECT_EQ(contents(path), "job\n");
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"job.bin"});
    }
    // Without the guard, as in this program, a writing holds no signal afterwards either.
    file_writing w;
    ASSERT_TRUE(file_write_begin(&w, path.c_str()));
    EXPECT_TRUE(file_write_end(&w, true));
    EXPECT_TRUE(guarded_blocked().empty());
}

namespace {

// A step held over that meets the signals `first` and `second` (0 for none), says on the error
// stream what it recorded, ends undone or `whole`, and meets SIGUSR2 afterwards.
[[noreturn]] void held_step(int first, int second, bool whole)
{
    for (int number : ending_signals())
        if (signal(number, SIG_DFL) == SIG_IGN) signal(number, SIG_IGN);
    file_guard_install();
    file_guard_hold_begin();
    if (first) raise(first);
    if (second) raise(second);
    fprintf(stderr, "held %d\n", file_guard_held());
    file_guard_hold_end(whole);
    raise(SIGUSR2);
    _exit(0);
}

}  // namespace

// A signal over a step held is recorded for the step, and ends the program only once the step
// ends undone; one that ends whole lets the run go on, through later signals too. A second
// signal, as a person sends to a step that hangs, ends the program at once.
TEST(FileGuard, AStepHeldOverIsUndoneByASignalOrWhole)
{
    const struct {
        int first, second;
        bool whole;
        std::function<bool(int)> ended;
        const char* said;
    } cases[] = {
        {SIGTERM, 0, false, testing::KilledBySignal(SIGTERM), "held 15"},
        {SIGINT, 0, true, testing::ExitedWithCode(0), "held 2"},
        {SIGHUP, SIGINT, true, testing::KilledBySignal(SIGINT), "^$"},
        {0, 0, false, testing::KilledBySignal(SIGUSR2), "held 0"},
        {0, 0, true, testing::ExitedWithCode(0), "held 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second) + (c.whole ? " whole" : ""));
        EXPECT_EXIT(held_step(c.first, c.second, c.whole), c.ended, c.said);
    }
}

namespace {

// A named temporary whose last bytes fail as it is closed (here past a file-size limit) does not
// replace the file.
[[noreturn]] void close_past_size_limit(const std::string& path)
{
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {100, 100};
    if (!refuse_unnamed_files() || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    file_writing w;
    if (!file_write_begin(&w, path.c_str()) || !w.temporary) _exit(3);
    const std::string bytes(1000, 'z');  // held in the stream's buffer until the close
    if (fputs(bytes.c_str(), w.f) < 0) _exit(4);
    errno = 0;
    const bool ended = file_write_end(&w, true);
    _exit(!ended && errno == EFBIG ? 0 : 1);
}

}  // namespace

TEST(FileWriting, AFailedCloseOfANamedTemporaryLeavesTheOldFile)
{
    const std::string folder = fresh_folder("closed short");
    ASSERT_TRUE(scratch_write(folder + "/job.bin", "old job"));
    EXPECT_EXIT(close_past_size_limit(folder + "/job.bin"), testing::ExitedWithCode(0), "");
    EXPECT_EQ(contents(folder + "/job.bin"), "old job");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"job.bin"});
}

// A file is replaced through a temporary beside it, so a folder that takes no new file refuses
// even a file that may be written, and a new one; a file that may not be written is its own
// refusal, and so is a folder that is not there, though a refused writing came before.
TEST(FileWriting, AFolderThatTakesNoNewFileIsToldApart)
{
    const std::string folder = fresh_folder("no new file");
    const std::string open_folder = fresh_folder("open folder");
    ASSERT_TRUE(scratch_write(folder + "/labels.zpl", "old"));
    ASSERT_TRUE(scratch_write(open_folder + "/kept.zpl", "old"));
    ASSERT_EQ(chmod((folder + "/labels.zpl").c_str(), 0666), 0);
    ASSERT_EQ(chmod((open_folder + "/kept.zpl").c_str(), 0444), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    ASSERT_EQ(chmod(open_folder.c_str(), 0777), 0);
    const struct {
        std::string path;
        int reason;  // 0: written
        bool by_folder;
    } cases[] = {
        {folder + "/labels.zpl", EACCES, true},
        {open_folder + "/new.zpl", 0, false},
        {folder + "/new.zpl", EACCES, true},
        {open_folder + "/kept.zpl", EACCES, false},
        {folder + "/labels.zpl", EACCES, true},
        {open_folder + "/missing/new.zpl", ENOENT, false},
    };
    // Root may write anywhere; a child without that power meets what a shop's user meets.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
            int wrong = 0;
            for (const auto& c : cases) {
                file_writing w;
                errno = 0;
                const bool begun = file_write_begin(&w, c.path.c_str());
                const int reason = begun ? 0 : errno;
                if (begun) file_write_end(&w, true);
                wrong = wrong * 2 + (reason != c.reason || file_write_refused_by_folder() != c.by_folder);
            }
            _exit(wrong);
        },
        testing::ExitedWithCode(0), "");
    chmod(folder.c_str(), 0755);
}
#endif
