// Files by UTF-8 name: the one place our programs touch the file system's naming, and where a
// file is written whole or not at all. On Windows names go through the wide API; elsewhere they
// pass to the C library as they are. What the bytes mean is left to the callers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// What file_open_read found at a path.
enum file_read_status {
    FILE_READ_OPENED = 0,
    FILE_READ_CANNOT_OPEN = 1,  // errno says why
    FILE_READ_FOLDER = 2,
    FILE_READ_NOT_REGULAR = 3,  // a device, a pipe or a socket
    FILE_READ_IN_USE = 4,       // held open by a program that shares it with no reader (Windows)
};

// A file being written as a temporary beside its target, so that the target is only ever
// replaced by a complete file. Where the system has files without a name, the temporary gets
// its name only once complete, so that a process killed before leaves nothing behind. Devices
// and pipes cannot be replaced: they are written directly.
struct file_writing {
    FILE* f;                 // where the bytes go
    char* target;            // the file the temporary replaces, links followed (heap); NULL when direct
    char* temporary;         // the temporary's path (heap); NULL when direct or while it has no name
    struct file_sink* sink;  // what f's bytes pass through on their way to a file, where the system has it
};

// --- Opening and naming ---

// What joins a folder and a name on this system, so that a path reads as one in either half.
#ifdef _WIN32
#define FILE_SEPARATOR "\\"
#else
#define FILE_SEPARATOR "/"
#endif

// fopen with a UTF-8 path and an fopen mode ("rb", "wb"...); NULL on failure with errno set.
FILE* file_open(const char* path, const char* mode);

// This process's standard streams by their numbers.
enum file_stream { FILE_STREAM_NONE = 0, FILE_STREAM_OUTPUT = 1, FILE_STREAM_ERROR = 2 };

// The standard stream that writes to the file, device or pipe the path names (/dev/stdout or
// /dev/stderr, say, or the file that stream was sent to): the output when both write there, and
// FILE_STREAM_NONE for neither.
file_stream file_standard_stream(const char* path);

// true while this process has the standard stream open. A closed one is given to the next file
// opened, which then takes the lines meant for it, and /dev/stdout names no file at all.
bool file_stream_open(file_stream stream);

// Removes a file by UTF-8 path; 0 on success.
int file_remove(const char* path);

// The size of an open file in bytes, learned by seeking to its end and leaving the position
// there; -1 when it cannot be learned.
int64_t file_size_from_end(FILE* f);

// 1 when both paths name one existing file, however they are spelt (links included), else 0.
int file_same(const char* a, const char* b);

// --- Reading ---

// Opens a regular file for reading bytes into *f. A folder, device or pipe is refused without
// waiting on it (a pipe without a writer, say), and nothing is left open.
file_read_status file_open_read(const char* path, FILE** f);

// A heap block of `size` bytes for a whole file's bytes or the large records made from them,
// released with free(); NULL when out of memory. Where the system offers it, the whole 2 MiB
// spans among its first `filled` bytes, those certain to be written, are backed by large pages,
// which fill with one fault each rather than one every 4 KiB: a fresh process pays far less to
// read a large file. Bytes past `filled` stay in small pages, so that what is never written
// costs no memory.
void* file_block_alloc(size_t size, size_t filled);

// --- Writing whole files ---

// Starts writing `path`: a new or regular file gets a temporary file beside it (same folder,
// created afresh, with the permissions the target would get), a device or pipe is opened
// directly, and a standard stream (file_standard_stream) is written where it stands, appending
// where it appends, locked until the writing ends, so that the jobs of runs appending to one
// file at once follow one another whole (on Windows, whose command prompt places a file's
// position at its end only as it opens it for >>, a file is written at its end once locked).
// A stream's file written over from where it stands (a shell's 1<>) has the bytes the writing
// goes over read and kept as it goes, to be put back should it not end whole; one that cannot
// be read (opened for writing only) is refused (file_write_refused_in_place). false with errno
// set when none can be opened (a folder gives EISDIR), and, where links are followed, for a link
// whose target cannot be found, which is left as it is. The temporaries left in that folder by
// processes that no longer run are removed first.
bool file_write_begin(file_writing* w, const char* path);

// true when the last file_write_begin failed because the path's folder takes no new file (errno
// EACCES or EPERM), which a file needs for its temporary even where it may itself be written.
bool file_write_refused_by_folder();

// true when the last file_write_begin refused a standard stream's file that it would write over
// from where the stream stands, as the stream cannot read back the bytes it would go over.
bool file_write_refused_in_place();

// Ends the writing and closes the file. When `complete` and the close succeed, the temporary
// replaces the target in one step; otherwise the temporary is removed and the target is as it
// was. A standard stream's file gets back the bytes the writing went over and is cut back to the
// length it had when the writing began unless the writing is complete and all of it out. A
// file's last byte goes out only here, once the guard's signals are held, so that none finds the
// file whole before its writing ends. true when the complete file is in place; false with errno
// set otherwise.
bool file_write_end(file_writing* w, bool complete);

// Removes the temporary file being written, if there is one, and puts a standard stream's file
// being written back as it was when the writing began. For a program's interrupt or
// termination handler, after which the process ends: it only calls what such a handler may
// call, and it stops the writing for good, first where the handler runs beside it (the Windows
// console's), so that no byte of it goes out after.
void file_write_interrupted();

// --- Ending the program ---

// For a program's main, once, before it writes anything: every signal that would end the program
// and can be caught (on Windows, every console event: Ctrl+C, Ctrl+Break, a closed console,
// logoff and shutdown) first calls file_write_interrupted, then ends the program as it would
// have, through the handler that was there before where there was one (a fault of the
// program's own reaches it as that fault: a sanitizer's report names it). A signal the program
// was started ignoring stays ignored. Once a writing has ended complete, no signal sent ends the
// program: the run goes on to say so and exit, its file whole. No signal finds a file whole
// before: its last byte goes out only as its writing ends, and on Windows a console event during
// a writing stops its bytes and waits for that end, which tells whether every byte was in.
void file_guard_install();

// Holds the guard's signals over a step that is either undone or done whole, such as a job
// handed to a print queue: from here, the first signal (console event) that would end the
// program is recorded, for the step to look at between its parts and undo what it began; a
// second one, as a person sends to a step that hangs, ends the program at once. Not nested. A
// program without the guard records nothing.
void file_guard_hold_begin();

// The signal number recorded since file_guard_hold_begin (on Windows, the console event plus
// one), 0 for none.
int file_guard_held();

// Ends the hold. When the step ended `whole`, the run is whole, as a writing ended complete
// makes it: the signal recorded and every later one let it go on. Otherwise a signal recorded
// ends the program now, as it would have when it came.
void file_guard_hold_end(bool whole);
