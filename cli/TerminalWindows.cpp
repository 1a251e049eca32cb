/*
 * The Windows side of the terminal functions: arguments come from the UTF-16 command line, all
 * three standard streams are switched to binary, and a console, when present, is set to show
 * UTF-8.
 */
#include "cli/Terminal.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "base/wbasic.h"

namespace wp1::cli {
namespace {

// GetConsoleMode succeeds only on a console handle, so a file or pipe behind the stream gives
// false.
bool IsConsole(DWORD stream) {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(stream), &mode) != 0;
}

}  // namespace

std::vector<std::string> ProgramArguments(int, char**) {
    std::vector<std::string> args;
    int count = 0;
    // Entry 0 is the program's own name, so the loop starts at 1; a failed split gives no
    // arguments at all.
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!words) return args;
    for (int i = 1; i < count; ++i) {
        const std::wstring_view w(words[i]);
        args.push_back(U16ToUtf8(std::u16string(w.begin(), w.end())));
    }
    ::LocalFree(words);
    return args;
}

void PrepareStandardStreams() {
    // Our text is UTF-8 with LF line ends, on every system: no translation;
    // standard input gives the bytes it holds.
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    if (IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE)) ::SetConsoleOutputCP(CP_UTF8);
}

bool ErrorIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }

bool OutputIsTerminal() { return IsConsole(STD_OUTPUT_HANDLE); }

// The console shows UTF-8 (PrepareStandardStreams).
std::string ForTerminal(const std::string& utf8) { return utf8; }

std::filesystem::path ProgramFolder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0) return {};
        // A result equal to the buffer size means the name was cut off, so the buffer doubles
        // (260, 520, 1040 ...) until the whole name fits.
        if (n < name.size()) {
            name.resize(n);
            return std::filesystem::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
}

}  // namespace wp1::cli
