// What the program asks of the system outside its window: the screen's resolution, environment
// variables, making a folder, showing a start-up error and opening a link with the user's program
// for it. Windows asks the
// desktop, the C runtime's wide calls and the shell; other builds stand in (96 dpi, no program
// for links), so that everything portable runs natively.
#pragma once

#include <cstddef>

// The desktop's horizontal logical resolution: 48 to 400 as the system gives it, else 96.
float app_screen_dpi();

// True with the variable's value in out (UTF-8) when it is set and fits capacity bytes.
bool app_environment(const char* name, char* out, size_t capacity);

// Makes a folder by UTF-8 path. 0 on success; else -1 with errno, EEXIST when the name is taken.
int app_make_folder(const char* path);

// Shows a line about how the program was started (the line's end included) where the user sees
// it: on the error stream when it leads somewhere; on Windows otherwise, where a windowed
// program has none, on the console of the command prompt that started it, or in a message box.
void app_show_start_error(const char* line);

// Hands a link to the program the user has for it; true when one took it.
bool app_system_open_link(const char* url);
