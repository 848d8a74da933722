// Holds a file open as a spreadsheet program holds the sheet it shows, sharing it with nobody,
// until told to let go: FILE.held appears once it is held, and it is closed once FILE.release
// appears (or after a minute).
#include <windows.h>

#include <cstdio>
#include <string>

static bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: hold_file FILE\n");
        return 2;
    }
    const std::string path = argv[1];
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "hold_file: cannot open %s: %lu\n", path.c_str(), GetLastError());
        return 1;
    }
    FILE* held = fopen((path + ".held").c_str(), "wb");
    if (held) fclose(held);
    for (int waited = 0; waited < 3000 && !exists(path + ".release"); waited++) Sleep(20);
    CloseHandle(h);
    return 0;
}
