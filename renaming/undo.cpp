#include "renaming/undo.h"

#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

#include "host/input_file.h"
#include "host/native_path.h"

namespace renaming {

namespace {

// True when the line's outcome is one a batch writes.
bool IsBatchOutcome(std::string_view outcome) {
    static constexpr Outcome kOutcomes[] = {Outcome::Renamed, Outcome::Unchanged,
                                            Outcome::Skipped, Outcome::ReadFailure,
                                            Outcome::Refused, Outcome::Failed};
    for (Outcome known : kOutcomes) {
        if (outcome == OutcomeText(known)) {
            return true;
        }
    }
    return false;
}

// True when the folder under rename's new name is the one the log renamed. Otherwise result
// says why it is not moved: another folder took the new name since (the tree changed between
// two undos of one log), or nothing is there. Only a folder that can be identified is moved.
bool IsRenamedFolder(const LoggedRename& rename, host::FileSystem& fileSystem, UndoResult& result) {
    const std::optional<host::FolderIdentity> found = fileSystem.Identify(rename.target);
    if (found && *found == *rename.identity) {
        return true;
    }
    if (!found && !fileSystem.Exists(rename.target)) {
        result.outcome = UndoOutcome::Failed;
        result.renameResult = {host::RenameError::SourceMissing, {}};
    } else {
        result.outcome = UndoOutcome::Refused;
    }
    return false;
}

}  // namespace

UndoLog ReadUndoLog(std::istream& log, const std::string& logName) {
    UndoLog result;
    std::string raw;
    bool ended = false;
    for (std::size_t number = 1;; ++number) {
        const std::string where = "line " + std::to_string(number) + " of the log " + logName;
        bool got = false;
        try {
            got = ReadBoundedLine(log, raw, kMaxLogLineBytes, ended);
        } catch (const LineTooLong&) {
            throw LogError(where + " is longer than any line of a log");
        }
        if (log.bad()) {
            throw LogError("cannot read the log " + logName);
        }
        if (!got) {
            break;
        }
        // Every line is written whole with its line end before its rename: a last line
        // without one was being written when the output failed, and its rename never happened.
        if (!ended) {
            result.cutLine = std::move(raw);
            break;
        }
        if (raw.empty() || raw == "\r") {
            continue;
        }
        auto line = ParseLine(raw);
        if (!line || !IsBatchOutcome(line->outcome)) {
            throw LogError(where + (line ? " holds no outcome of a rename" : " cannot be read"));
        }
        const bool renamed = line->outcome == OutcomeText(Outcome::Renamed);
        if (!renamed) {
            // A rename recorded ahead that then failed is followed by its failure.
            if (line->outcome == OutcomeText(Outcome::Failed) && !result.renames.empty()) {
                LoggedRename& last = result.renames.back();
                if (last.line.folder == line->folder && last.line.target == line->target) {
                    last.happened = false;
                }
            }
            continue;
        }
        auto folder = host::PathFromBytes(line->folder);
        auto target = host::PathFromBytes(line->target);
        // A byte no file name can hold would be cut off by the system, and the rename would
        // name some other folder.
        if (!folder || !target || host::HoldsForbiddenCharacter(*folder) ||
            host::HoldsForbiddenCharacter(*target)) {
            throw LogError(where + " names a path no file system can hold");
        }
        // The renames this program makes keep a folder in its parent: anything else in a log
        // was not written by it, and undoing it could move a folder anywhere.
        if (host::HasNoParent(folder->native()) || host::HasNoParent(target->native()) ||
            host::ParentPathOf(folder->native()) != host::ParentPathOf(target->native()) ||
            *folder == *target) {
            throw LogError(where + " is no rename within one folder");
        }
        std::optional<host::FolderIdentity> identity;
        if (!line->identity.empty()) {
            identity = ParseIdentity(line->identity);
            if (!identity) {
                throw LogError(where + " holds no folder identity this program writes");
            }
        }
        result.renames.push_back(
            {std::move(*line), std::move(*folder), std::move(*target), true, identity});
    }
    return result;
}

UndoLog ReadUndoLogFile(const std::filesystem::path& path) {
    const std::string name = host::PathBytes(path);
    std::unique_ptr<host::InputFile> file;
    try {
        file = host::InputFile::Open(path);
    } catch (const std::system_error& error) {
        throw LogError("cannot read the log " + name + ": " + error.code().message());
    }
    std::istream in(file.get());
    try {
        return ReadUndoLog(in, name);
    } catch (const LogError& error) {
        // A read that failed says why in the file, not in the stream.
        if (file->error().empty()) {
            throw;
        }
        throw LogError(std::string(error.what()) + ": " + file->error());
    }
}

LogLine UndoLine(const UndoResult& result) {
    LogLine line = result.rename->line;
    line.outcome = UndoOutcomeText(result.outcome);
    switch (result.outcome) {
        case UndoOutcome::Restored:
            line.reason.clear();
            break;
        case UndoOutcome::NotRenamed:
            // Recorded ahead but never made, or given back by an earlier undo of this log.
            line.reason = kNotRenamedReason;
            break;
        case UndoOutcome::Refused:
            line.reason = kNotTheRenamedFolderReason;
            break;
        case UndoOutcome::Failed: {
            const Reason reason = ReasonOf(result.renameResult.error);
            line.reason = reason == Reason::SystemError ? (result.renameResult.systemMessage.empty()
                                                               ? std::string("system error")
                                                               : result.renameResult.systemMessage)
                                                        : std::string(ReasonText(reason));
            break;
        }
    }
    return line;
}

bool UndoReport::HasFailures() const {
    if (stopped) {
        return true;
    }
    for (const UndoResult& result : results) {
        if (result.outcome == UndoOutcome::Failed || result.outcome == UndoOutcome::Refused) {
            return true;
        }
    }
    return false;
}

UndoReport UndoRenames(const UndoLog& log, host::FileSystem& fileSystem,
                       const std::function<void(const UndoResult&)>& done,
                       const std::function<bool()>& stopRequested) {
    UndoReport report;
    report.results.reserve(log.renames.size());
    for (auto it = log.renames.rbegin(); it != log.renames.rend(); ++it) {
        if (stopRequested && stopRequested()) {
            report.stopped = true;
            break;
        }
        UndoResult result;
        result.rename = &*it;
        // A rename recorded ahead that did not happen leaves the folder under its old name and
        // nothing under the new one: there is nothing to give back.
        if (!it->happened || (!fileSystem.Exists(it->target) && fileSystem.Exists(it->folder))) {
            result.outcome = UndoOutcome::NotRenamed;
        } else if (!it->identity || IsRenamedFolder(*it, fileSystem, result)) {
            // A line without an identity comes from a log written before they were recorded:
            // it is undone as it always was.
            result.renameResult = fileSystem.RenameFolder(it->target, it->folder);
            result.outcome = result.renameResult.ok() ? UndoOutcome::Restored : UndoOutcome::Failed;
        }
        report.results.push_back(std::move(result));
        if (done) {
            done(report.results.back());
        }
    }
    return report;
}

}  // namespace renaming
