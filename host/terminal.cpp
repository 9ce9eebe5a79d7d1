#include "host/terminal.h"

#include "host/native_path.h"

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <climits>
#include <cstdlib>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace host {

#ifdef _WIN32

bool StderrIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

bool StdoutIsTerminal() {
    return _isatty(_fileno(stdout)) != 0;
}

namespace {

// The console's output code page before this program changed it; 0 until UseByteStdio.
UINT consoleCodePage = 0;

void RestoreConsoleCodePage() {
    SetConsoleOutputCP(consoleCodePage);
}

}  // namespace

void UseByteStdio() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The code page is the console's, shared with the shell: it is given back at the end.
    consoleCodePage = GetConsoleOutputCP();
    if (consoleCodePage != 0) {
        SetConsoleOutputCP(CP_UTF8);
        std::atexit(&RestoreConsoleCodePage);
    }
}

std::optional<std::filesystem::path> PathFromInputLine(std::string_view bytes) {
    if (auto path = PathFromBytes(bytes)) {
        return path;
    }
    // Without a console, cmd.exe writes pipes in the OEM code page.
    const UINT codePage = consoleCodePage != 0 ? consoleCodePage : GetOEMCP();
    if (bytes.size() > INT_MAX) {
        return std::nullopt;
    }
    const int size = static_cast<int>(bytes.size());
    const int length =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), length);
    return std::filesystem::path(std::move(wide));
}

#else

bool StderrIsTerminal() {
    return isatty(STDERR_FILENO) != 0;
}

bool StdoutIsTerminal() {
    return isatty(STDOUT_FILENO) != 0;
}

std::optional<std::filesystem::path> PathFromInputLine(std::string_view bytes) {
    return PathFromBytes(bytes);
}

void UseByteStdio() {
    // Without this, a reader that goes away (`| head`) would kill the program between a rename
    // and the log line that records it.
    signal(SIGPIPE, SIG_IGN);
}

#endif

}  // namespace host
