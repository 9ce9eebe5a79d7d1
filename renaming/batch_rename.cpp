// The batch folder rename: one walk over the chart list, one outcome per entry.
#include "renaming/batch_rename.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "host/cp932.h"
#include "host/name_guard.h"
#include "host/native_path.h"
#include "renaming/chart_reading.h"
#include "renaming/read_ahead.h"
#include "renaming/resolved_parents.h"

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
        case host::NameRefusal::DeviceName:
            return Reason::NameIsDevice;
        case host::NameRefusal::TooLong:
            return Reason::NameTooLong;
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

// True when the template uses some of the header's text fields (digits 1 to 3) and the header
// gives none of them a value other than blanks. The digits are single bytes that no double-byte
// character of code page 932 holds.
bool NamesNothing(const naming::TBmsHeader& header, std::string_view cp932Template) {
    const auto blank = [](const std::string& value) {
        return value.find_first_not_of(" \t") == std::string::npos;
    };
    bool usesText = false;
    for (const auto& [digit, value] : {std::pair<char, const std::string*>{'1', &header.Artist},
                                       {'2', &header.Genre},
                                       {'3', &header.Title}}) {
        if (cp932Template.find(digit) == std::string_view::npos) {
            continue;
        }
        usesText = true;
        if (!blank(*value)) {
            return false;
        }
    }
    return usesText;
}

// True when a and b are two spellings of one name under rules that find names whatever the case
// of their letters: a rename from one to the other changes only how the folder is written.
bool DiffersOnlyInLetterCase(NativeString a, NativeString b, const host::NameRules& rules) {
    if (a == b || !rules.ignoresCase) {
        return false;
    }
    host::FoldCase(a, rules);
    host::FoldCase(b, rules);
    return a == b;
}

// The folders a walk renamed, by the path the list names each with and by the path the system
// resolved it to, and where each is now, so that a later entry whose path runs through one of
// them is followed to where it is.
class MovedFolders {
  public:
    // Where the listed chart is now; nullopt when nothing on its path moved. folderMoved tells
    // that the chart's own folder is one that moved.
    std::optional<NativeString> Follow(const NativeString& chart, bool& folderMoved) const {
        folderMoved = false;
        if (moved_.empty()) {
            return std::nullopt;
        }
        // The deepest folder on the path that moved decides: its record is kept up to date.
        const NativeString key = Key(chart);
        for (NativeString folder = host::ChartFolderOf(key);
             folder.size() > host::RootLength(folder);) {
            const auto found = movedIndex_.find(folder);
            if (found != movedIndex_.end()) {
                folderMoved = folder.size() == host::ChartFolderOf(key).size();
                return *found->second + chart.substr(folder.size());
            }
            NativeString parent = host::ChartFolderOf(folder);
            if (parent.size() >= folder.size()) {
                break;
            }
            folder = std::move(parent);
        }
        return std::nullopt;
    }

    // The folder the list names listedFolder, now at currentFolder, was renamed to target.
    void Record(const NativeString& listedFolder, const NativeString& currentFolder,
                const NativeString& target) {
        // Each map is searched once for the folder: the same place serves to find the folders
        // inside it and to add it, as a library of thousands of folders adds one at every rename.
        const NativeString key = Key(listedFolder);
        const auto at = moved_.lower_bound(key);
        const bool known = at != moved_.end() && at->first == key;
        // Folders inside the renamed one, recorded earlier, moved with it.
        for (auto it = known ? std::next(at) : at;
             it != moved_.end() && it->first.compare(0, key.size(), key) == 0; ++it) {
            if (host::IsInside(it->first, key) &&
                (it->second == currentFolder || host::IsInside(it->second, currentFolder))) {
                it->second = target + it->second.substr(currentFolder.size());
            }
        }
        if (known) {
            at->second = target;
        } else {
            const auto added = moved_.emplace_hint(at, key, target);
            movedIndex_.emplace(key, &added->second);
        }

        // What was at the new name before is not there any more. (Taken out before the folders
        // inside the renamed one are moved on: the two touch other entries, or the same ones
        // only when the new name is the old one in other letter case, and those go either way.)
        const NativeString targetKey = Key(target);
        for (auto it = renamed_.lower_bound(targetKey);
             it != renamed_.end() && it->first.compare(0, targetKey.size(), targetKey) == 0;) {
            it = it->first.size() == targetKey.size() || host::IsInside(it->first, targetKey)
                     ? renamed_.erase(it)
                     : std::next(it);
        }
        const NativeString resolvedKey = Key(currentFolder);
        const auto place = renamed_.lower_bound(resolvedKey);
        const bool resolvedKnown = place != renamed_.end() && place->first == resolvedKey;
        for (auto it = resolvedKnown ? std::next(place) : place;
             it != renamed_.end() && it->first.compare(0, resolvedKey.size(), resolvedKey) == 0;
             ++it) {
            if (host::IsInside(it->second, currentFolder)) {
                it->second = target + it->second.substr(currentFolder.size());
            }
        }
        if (resolvedKnown) {
            place->second = target;
        } else {
            renamed_.emplace_hint(place, resolvedKey, target);
        }
    }

    // An entry whose chart is gone may name a folder renamed earlier in the walk through a
    // symbolic link or "..", which its text does not show: when the folder it names resolves to
    // one the walk renamed, it is reported as such, with where that folder went.
    void CatchRenamedEarlier(EntryReport& report, const NativeString& chart,
                             host::FileSystem& fileSystem) const {
        if (renamed_.empty() || report.reason != Reason::NoSuchFile) {
            return;
        }
        const NativeString folder = host::ChartFolderOf(chart);
        if (folder.empty()) {
            return;
        }
        const host::ResolvedFolder resolved = fileSystem.ResolveFolder(folder);
        if (!resolved.ok()) {
            return;
        }
        const auto found = renamed_.find(Key(resolved.path.native()));
        if (found != renamed_.end()) {
            report.reason = Reason::FolderRenamedEarlier;
            report.folder = resolved.path;
            report.target = found->second;
        }
    }

  private:
    // A path as the system matches names: folded where letter case does not count.
    static NativeString Key(NativeString text) {
        host::FoldCase(text, host::NativeNameRules());
        return text;
    }

    std::map<NativeString, NativeString, std::less<>> moved_;
    // The same folders by key alone, for the look-ups of every entry: a record is never taken
    // out of moved_, and its node, with where the folder is now, stays where it is.
    std::unordered_map<NativeString, NativeString*> movedIndex_;
    // The same folders by where the system found each when it was renamed.
    std::map<NativeString, NativeString, std::less<>> renamed_;
};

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

namespace {

// Reads the chart at a path for the plan: at once, or from what was read ahead.
using ChartRead = std::function<naming::TBmsScan(const std::filesystem::path&)>;

EntryReport Plan(const ChartEntry& entry, const NameTemplate& nameTemplate,
                 host::FileSystem& fileSystem, const StopCheck& stop, const ChartRead& read) {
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
        chart = read(entry.chart);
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
    if (nameTemplate.song) {
        chart = ReadSong(fileSystem, entry.chart, chart, nameTemplate.encoding, stop);
    }
    // A header whose artist, genre and title the template asks for are all empty would name
    // the folder after the template's own punctuation (" []  - ").
    if (NamesNothing(chart.header, nameTemplate.cp932)) {
        report.outcome = Outcome::Refused;
        report.reason = Reason::NoTextValue;
        return report;
    }
    // The folder is renamed, and recorded, as the system resolves it: a link or a ".." before
    // it, which its text would keep, decides which folder that is.
    if (!folder.empty()) {
        host::ResolvedFolder resolved = fileSystem.ResolveFolder(report.folder);
        if (!resolved.ok()) {
            // The chart was just read: its folder went away since.
            report.outcome = Outcome::Failed;
            report.reason = resolved.error == host::ResolveError::Missing ? Reason::SourceMissing
                                                                          : Reason::SystemError;
            report.systemMessage = std::move(resolved.systemMessage);
            return report;
        }
        report.folder = std::move(resolved.path);
    }
    if (host::HasNoParent(folder)) {
        report.outcome = Outcome::Refused;
        report.reason = Reason::NoParentFolder;
        return report;
    }
    // The name is held to the rules of the file system the folder is on, the dry run's too.
    const host::NameRules rules = fileSystem.Rules(report.folder);
    host::GuardedName guarded = GuardChartName(chart, nameTemplate, rules);
    if (!guarded.native) {
        report.outcome = Outcome::Refused;
        report.reason = RefusalReason(guarded.refusal);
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
    if (!DiffersOnlyInLetterCase(report.target.native(), folder, rules) &&
        fileSystem.Exists(report.target)) {
        report.outcome = Outcome::Failed;
        report.reason = Reason::TargetExists;
        return report;
    }
    report.outcome = Outcome::Renamed;
    return report;
}

}  // namespace

EntryReport PlanEntry(const ChartEntry& entry, const NameTemplate& nameTemplate,
                      host::FileSystem& fileSystem, const StopCheck& stop) {
    return Plan(entry, nameTemplate, fileSystem, stop, [&](const std::filesystem::path& chart) {
        return ReadChart(fileSystem, chart, nameTemplate.encoding, stop);
    });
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
        // Every entry's folder is resolved: the folders that hold them, once for the walk.
        ResolvedParents resolving(fileSystem);
        MovedFolders moved;
        StopCheck stop;
        if (reporter != nullptr) {
            stop = [reporter] { return reporter->StopRequested(); };
        }
        if (keep == Keep::Entries) {
            batch.entries.reserve(count);
        }
        // Charts are read ahead where the file system allows it; the plan of each entry, its
        // record and its rename stay here, in list order.
        ReadAheadSize size = DefaultReadAheadSize();
        if (fileSystem.ReadAheadAtOnce()) {
            size.first = 2;
        }
        ReadAhead readAhead(list, nameTemplate.encoding, fileSystem.ReadAheadSource(), stop, size);
        for (std::size_t index = 0; index < count; ++index) {
            readAhead.Reach(index);
            if (reporter != nullptr && reporter->StopRequested()) {
                batch.stop = Stop::Requested;
                break;
            }
            const ChartEntry& listed = list[index];
            bool folderMoved = false;
            std::optional<NativeString> current = moved.Follow(listed.chart.native(), folderMoved);
            EntryReport report;
            if (current && folderMoved) {
                // Named once already in this walk: where the folder went is what it was named.
                report.outcome = Outcome::Skipped;
                report.reason = Reason::FolderRenamedEarlier;
                report.chart = listed.chart;
                report.folder = host::ChartFolderOf(listed.chart.native());
                report.target = host::ChartFolderOf(*current);
            } else {
                // Most entries are planned as listed: only a path through a folder renamed
                // earlier is planned where that folder is now.
                std::optional<ChartEntry> followed;
                if (current) {
                    followed = ChartEntry{std::filesystem::path(std::move(*current)), listed.cut};
                }
                const ChartEntry& entry = followed ? *followed : listed;
                // A chart read ahead is taken when it is still the file at that path; the
                // stamp is asked of the walk's own file system, which knows where a path leads.
                report = Plan(entry, nameTemplate, resolving, stop,
                              [&](const std::filesystem::path& chart) {
                                  if (auto scan = readAhead.Take(index, chart, fileSystem)) {
                                      return std::move(*scan);
                                  }
                                  const auto start = std::chrono::steady_clock::now();
                                  naming::TBmsScan scan =
                                      ReadChart(resolving, chart, nameTemplate.encoding, stop);
                                  readAhead.ReadInTurn(std::chrono::steady_clock::now() - start);
                                  return scan;
                              });
                // The report names the chart as listed, not where it was followed to.
                if (followed) {
                    report.chart = listed.chart;
                }
                moved.CatchRenamedEarlier(report, entry.chart.native(), resolving);
            }
            if (report.outcome == Outcome::Renamed) {
                report.identity = resolving.Identify(report.folder);
                if (reporter != nullptr) {
                    if (RecordFailure failure = reporter->BeforeRename(index, report)) {
                        batch.stop = Stop::RecordFailed;
                        batch.stopMessage = std::move(*failure);
                        break;
                    }
                }
                const host::RenameResult result =
                    resolving.RenameFolder(report.folder, report.target);
                if (result.ok()) {
                    moved.Record(host::ChartFolderOf(listed.chart.native()), report.folder.native(),
                                 report.target.native());
                } else {
                    SetFailure(report, result);
                }
            }
            // The entry is counted and kept before the reporter hears of it: a reporter that
            // then fails stops the walk, but what was done stays in the report.
            ++batch.visited;
            batch.renamed += report.outcome == Outcome::Renamed ? 1 : 0;
            batch.unchanged += report.outcome == Outcome::Unchanged ? 1 : 0;
            batch.skipped += report.outcome == Outcome::Skipped ? 1 : 0;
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
    } catch (const ReadStopped&) {
        // Asked to stop while a chart was read: that entry is left undone and unreported.
        batch.stop = Stop::Requested;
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
