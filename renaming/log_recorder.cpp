#include "renaming/log_recorder.h"

#include <cerrno>
#include <system_error>

#include "host/native_path.h"
#include "renaming/log_format.h"

namespace renaming {

namespace {

// "cannot write the log" with what the system said of the write that failed. A stream keeps no
// reason: the failed write left it in errno, if anywhere (errno is cleared before each line).
std::string CannotWrite(int error) {
    return "cannot write the log" +
           (error != 0 ? ": " + std::generic_category().message(error) : std::string());
}

}  // namespace

void LogRecorder::Write(std::size_t index, const EntryReport& entry) {
    std::string storage;
    const std::string_view given = index < given_.size() ? std::string_view(given_[index])
                                                         : host::PathBytes(entry.chart, storage);
    line_.clear();
    AppendEntryLine(line_, given, entry);
    line_ += '\n';
    out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
}

void LogRecorder::BeforeRename(std::size_t index, const EntryReport& plan) {
    errno = 0;
    Write(index, plan);
    if (writeAhead_) {
        out_.flush();
        if (!out_) {
            throw RecordError(CannotWrite(errno) + "; " + host::PathBytes(plan.folder) +
                              " was left as it was");
        }
    }
    recordedAhead_ = index;
}

void LogRecorder::EntryDone(std::size_t index, const EntryReport& entry) {
    errno = 0;
    if (recordedAhead_ != index || entry.outcome != Outcome::Renamed) {
        Write(index, entry);
    }
    if (writeAhead_) {
        out_.flush();
    }
    if (!out_) {
        throw RecordError(CannotWrite(errno));
    }
}

}  // namespace renaming
