// The command line's options: what the arguments ask for, and the usage that --help prints.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "naming/chart_encoding.h"

namespace cli {

// Arguments that ask for nothing this program does.
struct UsageError {
    std::string message;
};

// What the arguments ask for.
struct Command {
    enum class Kind { Rename, Undo, Help, Version } kind = Kind::Rename;
    bool apply = false;
    bool song = false;                        // name each folder after its song
    std::optional<std::string> nameTemplate;  // UTF-8, as given
    naming::ChartEncoding encoding = naming::ChartEncoding::Auto;
    std::vector<Argument> charts;
    std::optional<Argument> undoLog;
};

// What the arguments ask for. Throws UsageError.
Command ParseArguments(const std::vector<Argument>& arguments);

// The bytes an argument stands for: the argument itself on POSIX, UTF-8 on Windows.
std::string ArgumentBytes(const Argument& argument);

// True for the chart argument "-", which reads chart paths from standard input.
bool IsStandardInput(const Argument& argument);

// The usage that --help prints.
std::string_view UsageText();

}  // namespace cli
