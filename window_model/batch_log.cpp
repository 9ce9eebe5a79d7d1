#include "window_model/batch_log.h"

#include <exception>
#include <system_error>

#include "host/native_path.h"
#include "host/state_folder.h"

namespace window_model {

namespace {

// Names tried for one log before giving up: far more than batches started in one second.
constexpr int kMaxLogNames = 1000;

}  // namespace

BatchLog::BatchLog(std::string stamp, LogFolder folder)
    : stamp_(std::move(stamp)), folder_(std::move(folder)) {}

BatchLog::~BatchLog() {
    Finish(true);
}

renaming::RecordFailure BatchLog::Open() {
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
        return std::string("cannot create the log: ") + error.what();
    }
    if (path_.empty()) {
        return "cannot create the log: every name for it is taken in " + host::PathBytes(folder);
    }
    try {
        file_ = host::OutputFile::Open(path_);
    } catch (const std::system_error& error) {
        return "cannot open the log " + host::PathBytes(path_) + ": " + error.code().message();
    }
    out_ = std::make_unique<std::ostream>(file_.get());
    recorder_.emplace(*out_, std::vector<std::string>(), true);
    for (const auto& [index, entry] : pending_) {
        if (renaming::RecordFailure failure = recorder_->EntryDone(index, entry)) {
            return failure;
        }
    }
    pending_.clear();
    pending_.shrink_to_fit();
    return std::nullopt;
}

renaming::RecordFailure BatchLog::BeforeRename(std::size_t index,
                                               const renaming::EntryReport& plan) {
    if (!recorder_) {
        if (renaming::RecordFailure failure = Open()) {
            return failure;
        }
    }
    return recorder_->BeforeRename(index, plan);
}

renaming::RecordFailure BatchLog::EntryDone(std::size_t index, const renaming::EntryReport& entry) {
    if (!recorder_) {
        pending_.emplace_back(index, entry);
        return std::nullopt;
    }
    return recorder_->EntryDone(index, entry);
}

void BatchLog::Finish(bool keep) {
    recorder_.reset();
    out_.reset();
    file_.reset();
    if (!keep && !path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        path_.clear();
    }
}

}  // namespace window_model
