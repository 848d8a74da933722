// The windowed program started with a bad command line, as a user starts it: from a command
// prompt, whose console shows the line, and from the desktop, without a console, where a message
// box shows it. Started with its error stream sent to a file, the line goes there.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Long enough for a loaded machine, short enough that a program left waiting fails the test.
const DWORD patience_ms = 60000;

struct started {
    PROCESS_INFORMATION process = {};
    bool ok = false;
    ~started()
    {
        if (!ok) return;
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 99);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    DWORD exit_code()
    {
        DWORD code = 99;
        if (WaitForSingleObject(process.hProcess, patience_ms) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
        return code;
    }
};

// Starts the program with these words and its error stream on `error` (none: no standard
// handles at all, as a program started from the desktop has).
void start(started* s, const wchar_t* words, HANDLE error)
{
    std::wstring line = std::wstring(L"tagmoor-app.exe ") + words;
    STARTUPINFOW info = {};
    info.cb = sizeof info;
    info.dwFlags = STARTF_USESTDHANDLES;
    info.hStdError = error;
    s->ok = CreateProcessW(TAGMOOR_APP_PATH, &line[0], nullptr, nullptr, error != nullptr, 0, nullptr, nullptr, &info,
                           &s->process) != 0;
    ASSERT_TRUE(s->ok) << "cannot start " << TAGMOOR_APP_PATH << ": " << GetLastError();
}

struct found_box {
    DWORD process;
    HWND box;
};

BOOL CALLBACK find_box(HWND window, LPARAM user)
{
    auto* found = (found_box*)user;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t kind[16] = L"";
    GetClassNameW(window, kind, 16);
    if (owner != found->process || wcscmp(kind, L"#32770") != 0) return TRUE;
    found->box = window;
    return FALSE;
}

// The text of the message box the process shows, once it shows one; the box is then closed.
std::wstring message_box_text(DWORD process)
{
    found_box found = {process, nullptr};
    wchar_t text[512] = L"";
    // The box's window comes before its text: both are waited for.
    for (DWORD waited = 0; !text[0] && waited < patience_ms; waited += 50) {
        if (!found.box) EnumWindows(find_box, (LPARAM)&found);
        if (found.box) GetDlgItemTextW(found.box, 0xFFFF, text, 512);  // the box's static text
        if (!text[0]) Sleep(50);
    }
    if (!found.box) return L"(no message box)";
    PostMessageW(found.box, WM_COMMAND, IDOK, 0);
    return text;
}

// The characters of the console's screen as lines without their trailing blanks.
std::wstring console_text()
{
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO screen;
    std::wstring text;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console, &screen)) return text;
    std::wstring row(screen.dwSize.X, L' ');
    for (SHORT y = 0; y < screen.dwSize.Y; y++) {
        DWORD read = 0;
        ReadConsoleOutputCharacterW(console, &row[0], (DWORD)row.size(), COORD{0, y}, &read);
        text += row.substr(0, row.find_last_not_of(L' ') + 1) + L"\n";
    }
    CloseHandle(console);
    return text;
}

}  // namespace

// A value refused once the catalog or the sheet is looked at shows as typed, accents and all.
TEST(AppStartErrors, ShownInAMessageBoxWithoutAConsole)
{
    const struct {
        const wchar_t* words;
        const wchar_t* text;
    } cases[] = {
        {L"--row", L"tagmoor-app: --row needs a value"},
        {L"--layout caf\u00e9", L"tagmoor-app: unknown layout caf\u00e9 (see: tagmoor layouts)"},
        {L"--demo m\u00e9ssing.csv", L"tagmoor-app: m\u00e9ssing.csv: cannot open m\u00e9ssing.csv: no such file"},
        // An option is never another's value; what a word hides is named by its code.
        {L"--demo --row 3", L"tagmoor-app: --demo needs a value"},
        {L"--demo m\u00a0ssing.csv",
         L"tagmoor-app: m\u00a0ssing.csv: cannot open m\u00a0ssing.csv: no such file; the name holds a no-break space "
         L"(U+00A0)"},
    };
    FreeConsole();
    for (const auto& c : cases) {
        started s;
        start(&s, c.words, nullptr);
        EXPECT_EQ(message_box_text(s.process.dwProcessId), c.text);
        EXPECT_EQ(s.exit_code(), 2u);
    }
}

TEST(AppStartErrors, ShownOnTheConsoleOfTheCommandPrompt)
{
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    started s;
    start(&s, L"--bogus x", nullptr);
    const DWORD code = s.exit_code();
    const std::wstring shown = console_text();
    FreeConsole();
    EXPECT_EQ(code, 2u);
    EXPECT_NE(shown.find(L"\ntagmoor-app: unknown option --bogus\n"), std::wstring::npos);
}

TEST(AppStartErrors, WrittenToTheErrorStreamWhereItLeads)
{
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    ASSERT_TRUE(GetTempPathW(MAX_PATH, folder) && GetTempFileNameW(folder, L"tma", 0, path));
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    {
        started s;
        start(&s, L"--zoom", file);
        EXPECT_EQ(s.exit_code(), 2u);
    }
    CloseHandle(file);
    file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    char text[256] = "";
    DWORD read = 0;
    ReadFile(file, text, sizeof text - 1, &read, nullptr);
    CloseHandle(file);
    std::string said = text;
    said.erase(std::remove(said.begin(), said.end(), '\r'), said.end());  // a text stream's line ends
    EXPECT_EQ(said, "tagmoor-app: --zoom needs a value\n");
}
