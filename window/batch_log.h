// The window's log of a batch rename, in the command line's format, so that
// "bms-folder-renamer-cli --undo LOG" takes it: made in the state folder just before the first
// rename, with a line for each entry, the line of a rename written before the rename.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "renaming/batch_rename.h"
#include "renaming/log_recorder.h"

namespace window {

class WorkerThread;

class BatchLog {
  public:
    // Where logs go; host::StateFolder unless a test gives another.
    using FolderFinder = std::function<std::filesystem::path()>;

    // stamp names the log: "rename-<stamp>.log", with "_2", "_3"... when that name is taken.
    explicit BatchLog(std::string stamp, FolderFinder folder = {});

    // Before the rename of entry index: makes the log if there is none yet (writing the lines
    // of the entries done so far), then records the rename. Throws renaming::RecordError, saying
    // why, when the log cannot be made or written: the folder must then keep its name.
    void BeforeRename(std::size_t index, const renaming::EntryReport& plan);

    // After entry index: records it. Throws renaming::RecordError when the line cannot be
    // written.
    void EntryDone(std::size_t index, const renaming::EntryReport& entry);

    // Closes the log. A log that records no rename that happened (keep false) is removed.
    void Finish(bool keep);

    // The log's path; empty while none was made, and once a log not kept is removed.
    const std::filesystem::path& Path() const { return path_; }

    // True when the log could not be made or written: that is what stopped the walk.
    bool Failed() const { return failed_; }

  private:
    void Open();

    std::string stamp_;
    FolderFinder folder_;
    std::filesystem::path path_;
    std::ofstream file_;
    std::optional<renaming::LogRecorder> recorder_;
    // The entries done before the log was made, recorded when it is.
    std::vector<std::pair<std::size_t, renaming::EntryReport>> pending_;
    bool failed_ = false;
};

// Follows a batch run on a worker thread: logs it, tells the window how far it has got and
// when a chart could not be read, and asks the walk to stop when the user cancelled.
class BatchReporter : public renaming::Reporter {
  public:
    BatchReporter(BatchLog& log, WorkerThread& thread) : log_(log), thread_(thread) {}

    bool StopRequested() override;
    void BeforeRename(std::size_t index, const renaming::EntryReport& plan) override;
    void EntryDone(std::size_t index, std::size_t count,
                   const renaming::EntryReport& entry) override;

  private:
    BatchLog& log_;
    WorkerThread& thread_;
};

}  // namespace window
