// A console program that starts a window program as a console user would and
// reports what reached its console. It owns a fresh console in code page 936,
// starts the command, waits for it, and writes the console's screen rows,
// trailing blanks dropped, in UTF-8 to the file it is given: the characters
// the console holds, whatever bytes the child wrote to put them there.
//
//     nimla_console_parent <inherit|no-handles> <rows file> <command line>
//         inherit: as cmd.exe starts a program, its handles inheritable and
//         no standard handles named; no-handles: standard handles named and
//         all null.
//         exit: the command's status; 125 when the console or the command
//         could not be had.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kOwnFailure = 125;
constexpr DWORD kChildWaitMs = 120 * 1000;
// Wide and deep enough that no line of the check wraps and none scrolls away.
constexpr COORD kScreen{512, 2000};

int Fail(const char* what)
{
    std::fprintf(stderr, "nimla_console_parent: %s (error %lu)\n", what, GetLastError());
    return kOwnFailure;
}

std::string Utf8(const wchar_t* text, int length)
{
    std::string out(static_cast<std::size_t>(length) * 4, '\0');
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), static_cast<int>(out.size()),
                                      nullptr, nullptr);
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

bool WriteRows(HANDLE console, const char* path)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(console, &info))
        return false;
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr)
        return false;
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        if (!ReadConsoleOutputCharacterW(console, row.data(), info.dwSize.X, COORD{0, y}, &read))
            read = 0;
        int length = static_cast<int>(read);
        while (length > 0 && row[static_cast<std::size_t>(length) - 1] == L' ')
            --length;
        const std::string line = Utf8(row.data(), length) + "\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc == 4 ? argv[1] : "";
    if (mode != "inherit" && mode != "no-handles") {
        std::fprintf(stderr, "usage: nimla_console_parent <inherit|no-handles> <rows file> <command line>\n");
        return 2;
    }
    const bool inherit = mode == "inherit";
    // Whatever console the emulator started this program with (none, or one
    // bound to a pipe) is not one whose screen can be read back.
    FreeConsole();
    if (!AllocConsole())
        return Fail("no console could be made");
    if (!SetConsoleOutputCP(936))
        return Fail("the console takes no code page 936 (is there a display?)");
    HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return Fail("the console's screen cannot be opened");
    if (!SetConsoleScreenBufferSize(console, kScreen))
        return Fail("the console's screen cannot be made larger");

    STARTUPINFOA start{};
    start.cb = sizeof start;
    if (!inherit)
        start.dwFlags = STARTF_USESTDHANDLES;
    std::string command = argv[3];
    PROCESS_INFORMATION child{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, inherit ? TRUE : FALSE, 0, nullptr, nullptr,
                        &start, &child))
        return Fail("the command could not be started");
    CloseHandle(child.hThread);
    if (WaitForSingleObject(child.hProcess, kChildWaitMs) != WAIT_OBJECT_0) {
        TerminateProcess(child.hProcess, kOwnFailure);
        return Fail("the command did not end in time");
    }
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    if (!WriteRows(console, argv[2]))
        return Fail("the console's rows could not be written");
    return static_cast<int>(status);
}
