#include "host/terminal.h"

#include "host/native_path.h"
#ifdef _WIN32
#include "host/windows_text.h"
#endif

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
    // cmd.exe converts what it writes into a pipe with the console's output code page; without
    // a console that code page reads as 0, which the conversion takes for the ANSI code page.
    const UINT codePage = consoleCodePage != 0 ? consoleCodePage : GetACP();
    auto wide = detail::DecodeToUtf16(codePage, bytes);
    if (!wide || bytes.empty()) {
        return std::nullopt;
    }
    return std::filesystem::path(std::move(*wide));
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
