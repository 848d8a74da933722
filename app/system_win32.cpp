// The program's Windows services: the desktop's device context, the C runtime's wide
// environment and folders, the console or a message box for start-up errors, and the shell's URL
// call through the toolkit.
#include "app/system.h"

#include <direct.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/wide_win32.h"
#include "qel/app.h"

float app_screen_dpi()
{
    HDC screen = GetDC(nullptr);
    if (!screen) return 96.0f;
    int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi >= 48 && dpi <= 400 ? (float)dpi : 96.0f;
}

bool app_environment(const char* name, char* out, size_t capacity)
{
    wchar_t* wide_name = wide_from_utf8(name);
    const wchar_t* value = wide_name ? _wgetenv(wide_name) : nullptr;
    free(wide_name);
    char* text = value ? utf8_from_wide(value) : nullptr;
    bool fits = text && strlen(text) < capacity;
    if (fits) strcpy(out, text);
    free(text);
    return fits;
}

int app_make_folder(const char* path)
{
    wchar_t* wide_path = wide_from_utf8(path);
    int result = wide_path ? _wmkdir(wide_path) : -1;
    free(wide_path);
    return result;
}

void app_show_start_error(const char* line)
{
    // Started with its error stream sent to a file or a pipe, the program keeps to it.
    const intptr_t stream = _get_osfhandle(_fileno(stderr));
    if (stream != -1 && stream != -2 && stream != 0) {
        fputs(line, stderr);
        fflush(stderr);
        return;
    }
    // The command prompt has shown its prompt again by now: the line starts one of its own.
    const size_t length = strlen(line);
    char* text = (char*)malloc(length + 2);
    if (!text) return;
    snprintf(text, length + 2, "\n%s", line);
    wchar_t* wide = wide_from_utf8(text);
    free(text);
    if (!wide) return;
    bool shown = false;
    // A program that has a console already (some systems give one to a windowed program started
    // from it) is refused another, and writes to its own.
    const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    if (attached || GetLastError() == ERROR_ACCESS_DENIED) {
        HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD written = 0;
        shown = console != INVALID_HANDLE_VALUE && WriteConsoleW(console, wide, (DWORD)wcslen(wide), &written, nullptr);
        if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
        if (attached) FreeConsole();
    }
    if (!shown) {
        // The box shows the line without the line ends around it.
        wide[wcscspn(wide + 1, L"\r\n") + 1] = L'\0';
        MessageBoxW(nullptr, wide + 1, L"Tagmoor", MB_OK | MB_ICONERROR);
    }
    free(wide);
}

bool app_system_open_link(const char* url)
{
    return qel_app_open_url(url);
}
