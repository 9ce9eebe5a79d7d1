// The batch folder rename: one walk over the chart list, one outcome per entry.
#include "renaming/batch_rename.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include "host/cp932.h"
#include "host/name_guard.h"
#include "host/native_path.h"
#include "renaming/chart_reading.h"

namespace renaming {

namespace {

using host::NativeString;

Reason RefusalReason(host::NameRefusal refusal) {
    switch (refusal) {
        case host::NameRefusal::Empty:
            return Reason::NameEmpty;
        case host::NameRefusal::DotName:
            return Reason::NameDot;
        case host::NameRefusal::InvalidEncoding:
            return Reason::NameInvalidEncoding;
        case host::NameRefusal::PathSeparator:
            return Reason::NamePathSeparator;
        case host::NameRefusal::ControlCharacter:
            return Reason::NameControlCharacter;
        case host::NameRefusal::None:
            break;
    }
    return Reason::None;
}

void SetFailure(EntryReport& report, const host::RenameResult& result) {
    report.outcome = Outcome::Failed;
    report.reason = ReasonOf(result.error);
    if (report.reason == Reason::SystemError) {
        report.systemMessage = result.systemMessage;
    }
}

// True when a and b are two spellings of one name on a system that finds names whatever the
// case of their letters: a rename from one to the other changes only how the folder is written.
bool DiffersOnlyInLetterCase(NativeString a, NativeString b) {
    if (a == b || !host::NamesIgnoreCase()) {
        return false;
    }
    host::FoldCase(a);
    host::FoldCase(b);
    return a == b;
}

}  // namespace

NameTemplate MakeNameTemplate(std::string_view utf8) {
    return {host::Utf8ToCp932(utf8), std::string(utf8)};
}

NameTemplate Cp932Template(std::string_view cp932) {
    return {std::string(cp932), host::Cp932ToUtf8(cp932)};
}

Reason ReasonOf(host::RenameError error) {
    switch (error) {
        case host::RenameError::TargetExists:
            return Reason::TargetExists;
        case host::RenameError::SourceMissing:
            return Reason::SourceMissing;
        case host::RenameError::System:
        case host::RenameError::None:
            break;
    }
    return Reason::SystemError;
}

bool IsFailure(Outcome outcome) {
    return outcome == Outcome::ReadFailure || outcome == Outcome::Refused ||
           outcome == Outcome::Failed;
}

EntryReport PlanEntry(const ChartEntry& entry, const NameTemplate& nameTemplate,
                      host::FileSystem& fileSystem) {
    EntryReport report;
    report.chart = entry.chart;
    if (entry.cut) {
        report.outcome = Outcome::Refused;
        report.reason = Reason::PathCut;
        return report;
    }
    // No file name holds a NUL: the system would see only the text before it, while the folder
    // and its parent are taken from the whole text, and could rename the chart file itself.
    if (host::HoldsForbiddenCharacter(entry.chart)) {
        report.outcome = Outcome::Skipped;
        report.reason = Reason::NoSuchFile;
        return report;
    }
    // The chart is opened first and what was opened is tested, so a regular file, the usual
    // case, costs no look-up of its own. Only when that fails does the file test tell a chart
    // that is not there, or is no file, from one that cannot be read. The name is made before
    // the folder is judged, so that an unreadable chart is reported as such wherever it lies.
    naming::TBmsScan chart;
    try {
        chart = ReadChart(fileSystem, entry.chart, nameTemplate.encoding);
    } catch (const naming::ReadFailure& failure) {
        const host::FileTest test = fileSystem.TestFile(entry.chart);
        switch (test.kind) {
            case host::FileKind::Missing:
                report.outcome = Outcome::Skipped;
                report.reason = Reason::NoSuchFile;
                return report;
            case host::FileKind::NotAFile:
                report.outcome = Outcome::Skipped;
                report.reason = Reason::NotAFile;
                return report;
            case host::FileKind::Unreachable:
                report.outcome = Outcome::ReadFailure;
                report.reason = Reason::ChartUnreadable;
                report.systemMessage = test.systemMessage;
                return report;
            case host::FileKind::RegularFile:
                break;
        }
        report.folder = std::filesystem::path(host::ChartFolderOf(entry.chart.native()));
        report.outcome = Outcome::ReadFailure;
        report.reason = Reason::ChartUnreadable;
        report.systemMessage = failure.what();
        return report;
    }
    report.folder = std::filesystem::path(host::ChartFolderOf(entry.chart.native()));
    const NativeString& folder = report.folder.native();

    // A file that says nothing about itself (a text file, a chart of some other format) would
    // give every such folder the same empty name: it is no chart to name a folder after.
    if (!chart.hasKeyword) {
        report.outcome = Outcome::Refused;
        report.reason = Reason::NoChartHeader;
        return report;
    }
    if (host::HasNoParent(folder)) {
        report.outcome = Outcome::Refused;
        report.reason = Reason::NoParentFolder;
        return report;
    }
    host::GuardedName guarded = GuardChartName(chart, nameTemplate);
    if (!guarded.native) {
        report.outcome = Outcome::Refused;
        report.reason = RefusalReason(guarded.refusal);
        return report;
    }
    if (host::HasDeviceNames() && host::IsDeviceName(guarded.native->native())) {
        report.outcome = Outcome::Refused;
        report.reason = Reason::NameIsDevice;
        return report;
    }
    // Judged before the rename, the same way by the dry run, so both say the same of it.
    if (guarded.native->native().size() > fileSystem.MaxNameLength(report.folder)) {
        report.outcome = Outcome::Refused;
        report.reason = Reason::NameTooLong;
        return report;
    }
    NativeString target = host::ParentPathOf(folder);
    target += guarded.native->native();
    report.target = std::move(target);
    if (report.target.native() == folder) {
        report.outcome = Outcome::Unchanged;
        return report;
    }
    // A name another folder already has is found before anything is recorded, so the log of
    // an ordinary run holds one line for each entry. Where names ignore case, a new name that
    // differs only in case is the folder itself.
    if (!DiffersOnlyInLetterCase(report.target.native(), folder) &&
        fileSystem.Exists(report.target)) {
        report.outcome = Outcome::Failed;
        report.reason = Reason::TargetExists;
        return report;
    }
    report.outcome = Outcome::Renamed;
    return report;
}

bool BatchReport::HasFailures() const {
    return !completed() || failed != 0 ||
           std::any_of(entries.begin(), entries.end(),
                       [](const EntryReport& entry) { return IsFailure(entry.outcome); });
}

BatchReport RenameFolders(const std::vector<ChartEntry>& list, const NameTemplate& nameTemplate,
                          host::FileSystem& fileSystem, Reporter* reporter, Keep keep) {
    BatchReport batch;
    batch.listed = list.size();
    // Anything unexpected (memory, a throwing file system, a record that cannot be written)
    // ends the walk at once; the entries not yet visited are left as they are and not reported.
    try {
        const std::size_t count = list.size();
        if (keep == Keep::Entries) {
            batch.entries.reserve(count);
        }
        for (std::size_t index = 0; index < count; ++index) {
            if (reporter != nullptr && reporter->StopRequested()) {
                batch.stop = Stop::Requested;
                break;
            }
            EntryReport report = PlanEntry(list[index], nameTemplate, fileSystem);
            if (report.outcome == Outcome::Renamed) {
                if (reporter != nullptr) {
                    if (RecordFailure failure = reporter->BeforeRename(index, report)) {
                        batch.stop = Stop::RecordFailed;
                        batch.stopMessage = std::move(*failure);
                        break;
                    }
                }
                const host::RenameResult result =
                    fileSystem.RenameFolder(report.folder, report.target);
                if (!result.ok()) {
                    SetFailure(report, result);
                }
            }
            // The entry is counted and kept before the reporter hears of it: a reporter that
            // then fails stops the walk, but what was done stays in the report.
            ++batch.visited;
            batch.renamed += report.outcome == Outcome::Renamed ? 1 : 0;
            batch.failed += IsFailure(report.outcome) ? 1 : 0;
            const EntryReport* done = &report;
            if (keep == Keep::Entries) {
                batch.entries.push_back(std::move(report));
                done = &batch.entries.back();
            }
            if (reporter != nullptr) {
                if (RecordFailure failure = reporter->EntryDone(index, count, *done)) {
                    batch.stop = Stop::RecordFailed;
                    batch.stopMessage = std::move(*failure);
                    break;
                }
            }
        }
    } catch (const std::exception& error) {
        batch.stop = Stop::Error;
        batch.stopMessage = error.what();
    } catch (...) {
        batch.stop = Stop::Error;
        batch.stopMessage = "unknown error";
    }
    return batch;
}

}  // namespace renaming
