// The command-line companion: the batch rename for scripts and large libraries, with a dry run,
// a log and an undo from that log.
#pragma once

#include <filesystem>
#include <istream>
#include <ostream>
#include <vector>

#include "host/file_system.h"
#include "renaming/batch_rename.h"

namespace cli {

// One command-line argument in the system's own form (bytes on POSIX, UTF-16 on Windows).
using Argument = std::filesystem::path::string_type;

// Exit statuses: nothing failed; an entry failed, was refused or could not be read, or the walk
// stopped; nothing was renamed because the arguments, the list or the log could not be used, or
// the system cannot convert text. A stop signal gives 128 plus its number.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailures = 1;
inline constexpr int kExitNotRun = 2;

struct Streams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool progress = false;  // err is a terminal that may show a progress line
    // Catch SIGINT, SIGTERM and SIGHUP once the list or the log is read, so that they stop the
    // renames between two entries (the real program). Before that they end the program at
    // once, as they always do: nothing has been renamed yet.
    bool catchStopSignals = false;
};

// Runs the command line with the arguments that follow the program's name and returns the exit
// status. Renames go to fileSystem: the machine's own in the program.
int Run(const std::vector<Argument>& arguments, const Streams& streams,
        host::FileSystem& fileSystem);

}  // namespace cli
