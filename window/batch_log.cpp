#include "window/batch_log.h"

#include <exception>
#include <ios>
#include <system_error>

#include "host/native_path.h"
#include "host/state_folder.h"
#include "window/worker_thread.h"

namespace window {

namespace {

// Names tried for one log before giving up: far more than batches started in one second.
constexpr int kMaxLogNames = 1000;

}  // namespace

BatchLog::BatchLog(std::string stamp, FolderFinder folder)
    : stamp_(std::move(stamp)),
      folder_(folder ? std::move(folder) : FolderFinder(&host::StateFolder)) {}

void BatchLog::Open() {
    std::filesystem::path folder;
    try {
        folder = folder_();
        for (int number = 1; number <= kMaxLogNames && path_.empty(); ++number) {
            std::string name = "rename-" + stamp_;
            if (number > 1) {
                name += '_';
                name += std::to_string(number);
            }
            name += ".log";
            if (host::CreateNewFile(folder / name)) {
                path_ = folder / name;
            }
        }
    } catch (const std::exception& error) {
        throw renaming::RecordError(std::string("cannot create the log: ") + error.what());
    }
    if (path_.empty()) {
        throw renaming::RecordError("cannot create the log: every name for it is taken in " +
                                    host::PathBytes(folder));
    }
    // Bytes as they are: the log is read back by the same program on every system.
    file_.open(path_, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!file_) {
        throw renaming::RecordError("cannot open the log " + host::PathBytes(path_));
    }
    recorder_.emplace(file_, std::vector<std::string>(), true);
    for (const auto& [index, entry] : pending_) {
        recorder_->EntryDone(index, entry);
    }
    pending_.clear();
    pending_.shrink_to_fit();
}

void BatchLog::BeforeRename(std::size_t index, const renaming::EntryReport& plan) {
    try {
        if (!recorder_) {
            Open();
        }
        recorder_->BeforeRename(index, plan);
    } catch (const renaming::RecordError&) {
        failed_ = true;
        throw;
    }
}

void BatchLog::EntryDone(std::size_t index, const renaming::EntryReport& entry) {
    if (!recorder_) {
        pending_.emplace_back(index, entry);
        return;
    }
    try {
        recorder_->EntryDone(index, entry);
    } catch (const renaming::RecordError&) {
        failed_ = true;
        throw;
    }
}

void BatchLog::Finish(bool keep) {
    if (file_.is_open()) {
        file_.close();
    }
    if (!keep && !path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        path_.clear();
    }
}

bool BatchReporter::StopRequested() {
    return thread_.StopRequested();
}

void BatchReporter::BeforeRename(std::size_t index, const renaming::EntryReport& plan) {
    log_.BeforeRename(index, plan);
}

void BatchReporter::EntryDone(std::size_t index, std::size_t count,
                              const renaming::EntryReport& entry) {
    log_.EntryDone(index, entry);
    if (entry.outcome == renaming::Outcome::ReadFailure) {
        thread_.MarkChartUnreadable();
    }
    thread_.Advance(index + 1, count);
}

}  // namespace window
