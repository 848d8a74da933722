// What the platform files of file_io provide to the shared writing steps, and take from them.
#pragma once

#include <cstdint>
#include <cstdio>

#include "file_io.h"

// --- Provided by each platform ---

// Starts writing `path` as file_write_begin says.
bool file_open_writing(file_writing* w, const char* path);

// Holds off file_guard_install's handlers while a step runs that they must find either done or
// not begun: naming a temporary and remembering it, and ending a writing. Released with `whole`
// once a writing has ended complete, after which they let the run go on. A hold taken within
// another ends with it.
void file_hold();
void file_release(bool whole);

#ifdef _WIN32
// The console's handler that file_guard_install sets, which the system calls on a thread of its
// own with the event (Ctrl+C 0, Ctrl+Break 1, a closed console 2, logoff 5, shutdown 6): nonzero
// when the process is to go on.
int file_console_event(unsigned long event);
#endif

// Creates the file, which must not exist yet, opens it as w's for writing bytes and remembers
// it for file_write_interrupted, held. mode is the permissions to give it, or -1 for a new
// file's. false with errno set (EEXIST when the name is taken).
bool file_create_new(file_writing* w, const char* path, int mode);

// Opens a file without a name in `folder` (a path ending in its separator) as w's for writing
// bytes; mode as for file_create_new. false where the system or the file system has no such
// files.
bool file_create_unnamed(file_writing* w, const char* folder, int mode);

// Gives w's file of file_create_unnamed its name, which must not exist yet, and remembers it
// for file_write_interrupted, held. false with errno set (EEXIST when the name is taken).
bool file_link_unnamed(file_writing* w, const char* path);

// Forgets the file that file_create_new or file_link_unnamed remembered.
void file_forget_pending();

// Puts out the last of w's bytes, which its file's writing keeps back until it ends, held;
// false with errno set when it cannot.
bool file_put_last(file_writing* w);

// Ends w's writing of a standard stream where it stands, once its bytes are out, held: a file
// not `kept` first gets back the bytes the writing went over and is cut back to the length it
// had when the writing began; then its lock ends. Whatever else is written directly is left as
// it is.
void file_end_in_place(file_writing* w, bool kept);

// Refuses the writing of a standard stream's file that file_write_refused_in_place names.
void file_refuse_in_place();

// Moves a file over another in one step; false with errno set.
bool file_move_over(const char* from, const char* to);

unsigned long file_process_id();

// This computer's name, NUL-terminated within room bytes; false when it cannot be learned.
bool file_machine_name(char* name, size_t room);

// false once the process with this id has ended; true while it runs or cannot be asked.
bool file_process_running(unsigned long id);

// Calls each(name, user) for every name in `folder` (a path ending in its separator) that
// begins with prefix.
void file_each_name(const char* folder, const char* prefix, void (*each)(const char* name, void* user), void* user);

// --- Shared ---

// This computer in the names of its temporaries, so that in a folder several computers share
// each clears away only what its own ended processes left: never 0, except when the computer's
// name cannot be learned (its temporaries are then never cleared away).
uint32_t file_machine_tag();

// Starts writing a regular or new target (a heap path, which w then owns) through a fresh
// temporary beside it; mode as for file_create_new. false with errno set, target freed.
bool file_begin_temporary(file_writing* w, char* target, int mode);
