// Giving folders their old names back from the log of a batch rename.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/file_system.h"
#include "renaming/log_format.h"

namespace renaming {

// The log cannot be used at all: it cannot be read, or a line in it is no line of a log this
// program wrote. Nothing has been renamed when this is thrown.
class LogError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A log line longer than this is not one this program wrote (a path is far shorter).
inline constexpr std::size_t kMaxLogLineBytes = 256 * 1024;

// One rename the log recorded.
struct LoggedRename {
    LogLine line;
    std::filesystem::path folder;  // the old name, to be given back
    std::filesystem::path target;  // the name the rename gave
    bool happened = true;          // false when a later line says the rename failed
    // The renamed folder's identity; nullopt for a line without one (a log written before
    // identities were recorded), which is undone without that check.
    std::optional<host::FolderIdentity> identity;
};

struct UndoLog {
    std::vector<LoggedRename> renames;  // in the log's order
    // The last line when it has no line end: it was cut short (the log's output ran out of room
    // while it was written), recorded no rename that happened, and is reported, not undone.
    std::optional<std::string> cutLine;
};

// Reads a log. logName names it in messages. Throws LogError.
UndoLog ReadUndoLog(std::istream& log, const std::string& logName);

// Reads the log file at path, as the command line and the windows take it. Throws LogError
// saying why, with what the system said, when the file cannot be opened or read, or holds a line
// this program does not write.
UndoLog ReadUndoLogFile(const std::filesystem::path& path);

struct UndoResult {
    UndoOutcome outcome = UndoOutcome::Failed;
    const LoggedRename* rename = nullptr;
    host::RenameResult renameResult;  // for UndoOutcome::Failed
};

struct UndoReport {
    std::vector<UndoResult> results;  // newest rename first
    bool stopped = false;             // stopRequested ended the undo before its last rename
    // True when a folder could not be given its old name or was refused, or the undo stopped.
    bool HasFailures() const;
};

// The line that reports result: the rename's own line with the undo's outcome and reason.
LogLine UndoLine(const UndoResult& result);

// Gives each folder of the log its old name back, newest rename first, never replacing
// anything, and never moving a folder whose identity is not the one the log recorded for it
// (UndoOutcome::Refused): after the tree changed, another folder may carry the new name. done is
// told about each result as it happens. stopRequested, asked before each rename, ends the undo
// there when it answers true (a stop signal): the renames not yet undone are left as they are and
// have no result.
UndoReport UndoRenames(const UndoLog& log, host::FileSystem& fileSystem,
                       const std::function<void(const UndoResult&)>& done = {},
                       const std::function<bool()>& stopRequested = {});

}  // namespace renaming
