// The log of a window's batch rename, in the command line's format, so that
// "bms-folder-renamer-cli --undo LOG" takes it: made in the log folder just before the first
// rename, with a line for each entry, the line of a rename written before the rename.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/output_file.h"
#include "renaming/batch_rename.h"
#include "renaming/log_recorder.h"

namespace window_model {

// Where logs go: host::StateFolder in the programs, a folder of their own in tests. Throws
// saying why when there is none.
using LogFolder = std::function<std::filesystem::path()>;

class BatchLog {
  public:
    // stamp names the log: "rename-<stamp>.log", with "_2", "_3"... when that name is taken.
    BatchLog(std::string stamp, LogFolder folder);
    ~BatchLog();

    // Before the rename of entry index: makes the log if there is none yet (writing the lines
    // of the entries done so far), then records the rename. Says why when the log cannot be
    // made or written: the folder must then keep its name.
    renaming::RecordFailure BeforeRename(std::size_t index, const renaming::EntryReport& plan);

    // After entry index: records it; says why when the line cannot be written.
    renaming::RecordFailure EntryDone(std::size_t index, const renaming::EntryReport& entry);

    // Closes the log. A log that records no rename that happened (keep false) is removed.
    void Finish(bool keep);

    // The log's path; empty while none was made, and once a log not kept is removed.
    const std::filesystem::path& Path() const { return path_; }

  private:
    renaming::RecordFailure Open();

    std::string stamp_;
    LogFolder folder_;
    std::filesystem::path path_;
    std::unique_ptr<host::OutputFile> file_;
    std::unique_ptr<std::ostream> out_;
    std::optional<renaming::LogRecorder> recorder_;
    // The entries done before the log was made, recorded when it is.
    std::vector<std::pair<std::size_t, renaming::EntryReport>> pending_;
};

}  // namespace window_model
