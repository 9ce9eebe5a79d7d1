// What the command line needs to know about its standard streams. Nothing here throws but
// std::bad_alloc.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace host {

// True when standard error is a terminal, where a progress line that rewrites itself makes sense.
bool StderrIsTerminal();

// True when standard output is a terminal.
bool StdoutIsTerminal();

// Makes standard input and output carry bytes unchanged (no line-end translation), lets a
// Windows console show UTF-8 output, and turns a closed output pipe into a failed write instead
// of the end of the process, so the program can stop cleanly and say why.
void UseByteStdio();

// A line of a list read from standard input as a path: UTF-8, or else, on Windows, the code page
// the console had when the program started (the ANSI code page without a console), which is what
// cmd.exe writes into a pipe (`dir /b /s *.bms | bms-folder-renamer-cli -`). nullopt when it is
// neither.
std::optional<std::filesystem::path> PathFromInputLine(std::string_view bytes);

}  // namespace host
