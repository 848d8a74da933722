// Files on Windows: UTF-8 paths become UTF-16 for the wide calls. Temporaries are created with
// CREATE_NEW and moved over their targets with a replacing move; a file always has a name here,
// so those of killed processes are cleared away by the writings after them.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "file_io_internal.h"
#include "wide_win32.h"

namespace {

// The temporary being written, and the standard stream's file being written in place, for
// file_write_interrupted, which runs on the console's control thread while the writing goes on:
// the temporary's path and C stream's descriptor, the stream's, a handle of the file's own to cut
// it with, and its length when the writing began. The guard gives them to one of the two threads
// at a time; file_hold takes it.
SRWLOCK guard = SRWLOCK_INIT;
wchar_t pending_path[32768];
bool pending = false;
int pending_fd = -1;
int in_place_fd = -1;
HANDLE in_place_handle = nullptr;
LARGE_INTEGER in_place_length = {};
bool ended_whole = false;
int holds = 0;  // file_hold's within one another, the writing's thread's alone
// Whether the console's handler stopped the writing's bytes and waits for its end, and the event
// that end sets.
bool stopping = false;
HANDLE settled = nullptr;
// A step held over (file_guard_hold_begin), and the console event it recorded, plus one.
bool holding = false;
volatile LONG held_event = 0;

// Cuts the file back to where the writing began, the guard held.
void cut_back()
{
    if (SetFilePointerEx(in_place_handle, in_place_length, nullptr, FILE_BEGIN)) SetEndOfFile(in_place_handle);
}

const DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// errno for the system's last error, as far as the C runtime's words go.
int errno_of_last_error()
{
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}

// CreateFileW by UTF-8 path; INVALID_HANDLE_VALUE with errno set on failure.
HANDLE open_handle(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags)
{
    wchar_t* wide = wide_from_utf8(path);
    HANDLE h = wide ? CreateFileW(wide, access, share, nullptr, disposition, flags, nullptr) : INVALID_HANDLE_VALUE;
    const DWORD error = GetLastError();
    if (h == INVALID_HANDLE_VALUE && wide) errno = errno_of_last_error();
    free(wide);
    SetLastError(error);  // for callers that tell the system's reasons apart
    return h;
}

// A C stream over a handle, which it then owns; NULL (the handle closed) on failure.
FILE* stream_of(HANDLE h, int flags, const char* mode)
{
    int fd = _open_osfhandle((intptr_t)h, flags);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    FILE* f = _fdopen(fd, mode);
    if (!f) _close(fd);
    return f;
}

bool is_folder(const char* path)
{
    wchar_t* wide = wide_from_utf8(path);
    DWORD attributes = wide ? GetFileAttributesW(wide) : INVALID_FILE_ATTRIBUTES;
    free(wide);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// FILE_TYPE_DISK for a file, another type for a device or pipe, FILE_TYPE_UNKNOWN for none.
DWORD file_type(const char* path)
{
    HANDLE h = open_handle(path, 0, share_all, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) return FILE_TYPE_UNKNOWN;
    DWORD type = GetFileType(h);
    CloseHandle(h);
    return type;
}

// The volume and index that identify an existing file; false when it cannot be opened.
bool file_identity(const char* path, BY_HANDLE_FILE_INFORMATION* info)
{
    HANDLE h = open_handle(path, 0, share_all, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool known = GetFileInformationByHandle(h, info) != 0;
    CloseHandle(h);
    return known;
}

bool same_file(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

bool file_create_new(file_writing* w, const char* path, int)
{
    HANDLE h = open_handle(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) return false;
    wchar_t* wide = wide_from_utf8(path);
    if (wide && wcslen(wide) < sizeof pending_path / sizeof pending_path[0]) {
        wcscpy(pending_path, wide);
        pending = true;
    }
    free(wide);
    w->f = stream_of(h, _O_WRONLY | _O_BINARY, "wb");
    if (w->f) {
        pending_fd = _fileno(w->f);
        return true;
    }
    file_remove(path);
    pending = false;
    errno = EIO;
    return false;
}

bool file_create_unnamed(file_writing*, const char*, int)
{
    return false;
}

bool file_link_unnamed(file_writing*, const char*)
{
    errno = ENOSYS;
    return false;
}

bool file_put_last(file_writing*)
{
    return true;
}

void file_forget_pending()
{
    pending = false;
    pending_fd = -1;
}

// A target that another program holds open for a moment (a second run checking what it would
// write over, an indexer, a virus scanner) refuses to be replaced until it lets go: try again
// for about a second before giving up.
static bool move_file_waiting(const wchar_t* from, const wchar_t* to)
{
    for (int attempt = 0;; attempt++) {
        if (MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING)) return true;
        const DWORD error = GetLastError();
        if (attempt == 100 || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) return false;
        Sleep(10);
    }
}

bool file_move_over(const char* from, const char* to)
{
    wchar_t* wfrom = wide_from_utf8(from);
    wchar_t* wto = wide_from_utf8(to);
    bool moved = wfrom && wto && move_file_waiting(wfrom, wto);
    if (!moved) errno = wfrom && wto ? errno_of_last_error() : ENOMEM;
    free(wfrom);
    free(wto);
    return moved;
}

unsigned long file_process_id()
{
    return GetCurrentProcessId();
}

bool file_machine_name(char* name, size_t room)
{
    DWORD size = (DWORD)(room < 0xFFFF ? room : 0xFFFF);
    return size > 0 && GetComputerNameExA(ComputerNameDnsHostname, name, &size) && name[0] != '\0';
}

bool file_process_running(unsigned long id)
{
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, (DWORD)id);
    // Another user's process may not be opened, but it runs.
    if (!h) return GetLastError() != ERROR_INVALID_PARAMETER;
    // An ended process lives on as an object while anyone holds it open.
    bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
}

void file_each_name(const char* folder, const char* prefix, void (*each)(const char* name, void* user), void* user)
{
    const size_t room = strlen(folder) + strlen(prefix) + 2;
    char* pattern = (char*)malloc(room);
    if (pattern) snprintf(pattern, room, "%s%s*", folder, prefix);
    wchar_t* wide = pattern ? wide_from_utf8(pattern) : nullptr;
    free(pattern);
    WIN32_FIND_DATAW found;
    HANDLE h = wide ? FindFirstFileW(wide, &found) : INVALID_HANDLE_VALUE;
    free(wide);
    for (BOOL more = h != INVALID_HANDLE_VALUE; more; more = FindNextFileW(h, &found)) {
        char* name = utf8_from_wide(found.cFileName);
        if (name) each(name, user);
        free(name);
    }
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
}

namespace {

// Gives the descriptor a file that refuses bytes, which the C runtime does only once a write
// under way through it is done.
void refuse_bytes(int fd)
{
    int refuses = _open("NUL", _O_RDONLY | _O_BINARY);
    if (refuses < 0) return;
    _dup2(refuses, fd);
    _close(refuses);
}

// Removes the temporary and cuts the stream's file back, the guard held; true when a writing in
// place was stopped. It stops for good before the cut.
bool stop_writing()
{
    if (pending) DeleteFileW(pending_path);
    if (!in_place_handle) return false;
    refuse_bytes(in_place_fd);
    cut_back();
    return true;
}

BOOL WINAPI on_console_event(DWORD event)
{
    return file_console_event(event);
}

}  // namespace

// The process ends once this returns FALSE, or, for a closed console, a logoff or a shutdown,
// once it returns at all.
int file_console_event(unsigned long event)
{
    AcquireSRWLockExclusive(&guard);
    if (!ended_whole && !stopping && (pending || in_place_handle)) {
        // Whether every byte is in, only the writing's end knows: no more go out, and that end,
        // which comes at once, settles it.
        stopping = true;
        refuse_bytes(pending ? pending_fd : in_place_fd);
        ReleaseSRWLockExclusive(&guard);
        WaitForSingleObject(settled, 2000);
        AcquireSRWLockExclusive(&guard);
    }
    const bool recorded = !ended_whole && holding && held_event == 0;
    if (!ended_whole && !recorded) {
        // The guard is kept, so that the writing cannot end as if it were whole.
        stop_writing();
        return FALSE;
    }
    if (recorded) held_event = (LONG)event + 1;
    ReleaseSRWLockExclusive(&guard);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    // The file is whole, or the step held ends whole or undone: the main thread ends the process.
    Sleep(INFINITE);
    return TRUE;
}

void file_write_interrupted()
{
    AcquireSRWLockExclusive(&guard);
    if (!stop_writing()) ReleaseSRWLockExclusive(&guard);
}

void file_guard_install()
{
    file_hold();
    ended_whole = false;
    if (!settled) settled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    file_release(false);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

void file_guard_hold_begin()
{
    file_hold();
    held_event = 0;
    holding = true;
    file_release(false);
}

int file_guard_held()
{
    return (int)held_event;
}

void file_guard_hold_end(bool whole)
{
    file_hold();
    holding = false;
    if (held_event && !whole) {
        // As the console's own handler ends a process; the guard is kept, as the handler keeps it.
        stop_writing();
        ExitProcess(STATUS_CONTROL_C_EXIT);
    }
    held_event = 0;
    file_release(whole);
}

void file_hold()
{
    if (holds++ == 0) AcquireSRWLockExclusive(&guard);
}

void file_release(bool whole)
{
    if (whole) ended_whole = true;
    if (--holds > 0) return;
    const bool stopped = stopping;
    ReleaseSRWLockExclusive(&guard);
    if (!stopped) return;
    SetEvent(settled);
    // Short of whole, the handler's thread ends the process as the event would have.
    if (!whole) Sleep(INFINITE);
}

FILE* file_open(const char* path, const char* mode)
{
    wchar_t* wpath = wide_from_utf8(path);
    wchar_t* wmode = wide_from_utf8(mode);
    FILE* f = wpath && wmode ? _wfopen(wpath, wmode) : nullptr;
    free(wpath);
    free(wmode);
    return f;
}

int file_remove(const char* path)
{
    wchar_t* wpath = wide_from_utf8(path);
    int result = wpath ? _wremove(wpath) : -1;
    free(wpath);
    return result;
}

int64_t file_size_from_end(FILE* f)
{
    if (_fseeki64(f, 0, SEEK_END) != 0) return -1;
    return _ftelli64(f);
}

int file_same(const char* a, const char* b)
{
    BY_HANDLE_FILE_INFORMATION ia, ib;
    return a && b && file_identity(a, &ia) && file_identity(b, &ib) && same_file(ia, ib);
}

namespace {

HANDLE standard_handle(file_stream stream)
{
    return GetStdHandle(stream == FILE_STREAM_OUTPUT ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

// A standard stream's handle, or NULL for one the process was started without.
HANDLE open_standard_handle(file_stream stream)
{
    HANDLE h = standard_handle(stream);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

}  // namespace

file_stream file_standard_stream(const char* path)
{
    BY_HANDLE_FILE_INFORMATION ip, is;
    if (!path || !file_identity(path, &ip)) return FILE_STREAM_NONE;
    for (file_stream stream : {FILE_STREAM_OUTPUT, FILE_STREAM_ERROR}) {
        HANDLE h = open_standard_handle(stream);
        if (h && GetFileInformationByHandle(h, &is) && same_file(ip, is)) return stream;
    }
    return FILE_STREAM_NONE;
}

bool file_stream_open(file_stream stream)
{
    return open_standard_handle(stream) != nullptr;
}

file_read_status file_open_read(const char* path, FILE** f)
{
    *f = nullptr;
    if (is_folder(path)) return FILE_READ_FOLDER;
    HANDLE h = open_handle(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? FILE_READ_IN_USE
                                                                                  : FILE_READ_CANNOT_OPEN;
    }
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return FILE_READ_NOT_REGULAR;
    }
    *f = stream_of(h, _O_RDONLY | _O_BINARY, "rb");
    return *f ? FILE_READ_OPENED : FILE_READ_CANNOT_OPEN;
}

void file_end_in_place(file_writing* w, bool kept)
{
    FILE* f = w->f;
    HANDLE own = nullptr;
    if (in_place_handle && in_place_fd == _fileno(f)) {
        if (!kept) cut_back();
        own = in_place_handle;
        in_place_handle = nullptr;
    }
    OVERLAPPED whole = {};
    UnlockFileEx((HANDLE)_get_osfhandle(_fileno(f)), 0, MAXDWORD, MAXDWORD, &whole);
    if (own) CloseHandle(own);
}

namespace {

// Writes a standard stream through a handle of its own, a file locked whole until the writing
// ends, so that other runs wait for it before they write.
bool begin_in_place(file_writing* w, file_stream stream)
{
    fflush(stream == FILE_STREAM_OUTPUT ? stdout : stderr);
    HANDLE h = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), standard_handle(stream), GetCurrentProcess(), &h, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        errno = errno_of_last_error();
        return false;
    }
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    LARGE_INTEGER end = {};
    if (disk) {
        OVERLAPPED whole = {};
        LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
        // A command prompt's >> places the position at the end only as it opens the file: what
        // others appended while this run waited stays before its bytes.
        SetFilePointerEx(h, LARGE_INTEGER{}, &end, FILE_END);
    }
    // A file is cut back to its end as it stands now should the writing fail or be interrupted,
    // through a handle of its own that outlives the stream's. Its bytes go out as they are
    // written, so that none is left to follow the cut.
    HANDLE own = nullptr;
    if (disk) DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS);
    w->f = stream_of(h, _O_WRONLY | _O_BINARY, "wb");
    if (!w->f || !own) {
        if (own) CloseHandle(own);
        return w->f != nullptr;
    }
    setvbuf(w->f, nullptr, _IONBF, 0);
    file_hold();
    in_place_fd = _fileno(w->f);
    in_place_handle = own;
    in_place_length = end;
    file_release(false);
    return true;
}

}  // namespace

bool file_open_writing(file_writing* w, const char* path)
{
    *w = {};
    // Opened afresh by name, a file a stream was sent to would be emptied, or replaced.
    const file_stream stream = file_standard_stream(path);
    if (stream != FILE_STREAM_NONE) return begin_in_place(w, stream);
    if (is_folder(path)) {
        errno = EISDIR;
        return false;
    }
    DWORD type = file_type(path);
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_UNKNOWN) {
        w->f = file_open(path, "wb");
        return w->f != nullptr;
    }
    return file_begin_temporary(w, _strdup(path), -1);
}

void* file_block_alloc(size_t size, size_t)
{
    return malloc(size);
}
