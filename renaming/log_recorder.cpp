/*
 * Writes one log line for each entry of a walk to an output stream and turns a failed write into a
 * message. BeforeRename writes the planned line, flushes it when writing ahead, and notes its
 * index. EntryDone for that index then skips a second line when the entry was renamed as planned,
 * and writes one otherwise.
 */
#include "renaming/log_recorder.h"

#include "host/native_path.h"
#include "host/output_file.h"
#include "renaming/log_format.h"

namespace renaming {

namespace {

// "cannot write the log" with what the system said of the write that failed, where out knows.
std::string CannotWrite(const std::ostream& out) {
    const std::string error = host::WriteError(out);
    return "cannot write the log" + (error.empty() ? std::string() : ": " + error);
}

}  // namespace

void LogRecorder::Write(std::size_t index, const EntryReport& entry) {
    std::string storage;
    // Without a given text, the path's bytes are used, held in storage for this call.
    const std::string_view given = index < given_.size() && !given_[index].empty()
                                       ? std::string_view(given_[index])
                                       : host::PathBytes(entry.chart, storage);
    line_.clear();
    AppendEntryLine(line_, given, entry);
    line_ += '\n';
    out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
}

RecordFailure LogRecorder::BeforeRename(std::size_t index, const EntryReport& plan) {
    Write(index, plan);
    if (writeAhead_) {
        out_.flush();
        // On failure recordedAhead_ keeps its old value, so EntryDone writes this entry's line
        // again.
        if (!out_) {
            return CannotWrite(out_) + "; " + host::PathBytes(plan.folder) + " was left as it was";
        }
    }
    recordedAhead_ = index;
    return std::nullopt;
}

RecordFailure LogRecorder::EntryDone(std::size_t index, const EntryReport& entry) {
    // An entry that was recorded ahead and then renamed needs no second line. Any other outcome,
    // or an entry not recorded ahead, gets its own line.
    if (recordedAhead_ != index || entry.outcome != Outcome::Renamed) {
        Write(index, entry);
    }
    if (writeAhead_) {
        out_.flush();
    }
    // Stream failure is sticky, so without writeAhead this also catches a failed write of any
    // earlier unflushed line.
    if (!out_) {
        return CannotWrite(out_);
    }
    return std::nullopt;
}

}  // namespace renaming
