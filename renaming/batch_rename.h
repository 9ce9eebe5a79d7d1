// The batch folder rename: one walk over the chart list, one outcome per entry, and the preview
// of a single entry that the walk and the window share.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"
#include "naming/chart_encoding.h"
#include "renaming/chart_reading.h"

namespace renaming {

// One listed chart. cut marks a path that was shortened when it was listed: it no longer names
// what the user dropped, so it is never used for a rename.
struct ChartEntry {
    std::filesystem::path chart;
    bool cut = false;
};

// A naming template in each text form a chart may be named in, and the encoding charts are read
// in.
struct NameTemplate {
    std::string cp932;                                             // for charts in code page 932
    std::string utf8;                                              // for charts named in Unicode
    naming::ChartEncoding encoding = naming::ChartEncoding::Auto;  // Auto: guessed for each chart
    // Named after the song: from the values every chart of the folder shares, not the one chart
    // listed (see ReadSong).
    bool song = false;
};

// The template the user typed (UTF-8); a character code page 932 cannot spell becomes "?" in
// its code page 932 form. Throws std::runtime_error when the system has no code page 932
// converter.
NameTemplate MakeNameTemplate(std::string_view utf8);

// The template from its code page 932 bytes (tests and tools). Throws like MakeNameTemplate.
NameTemplate Cp932Template(std::string_view cp932);

enum class Outcome {
    Renamed,      // the folder now has the composed name (in a preview: would get it)
    Unchanged,    // the folder already had the composed name
    Skipped,      // no such file, or a folder (also: an earlier entry renamed this chart's folder)
    ReadFailure,  // the chart could not be read
    Refused,      // the name or the path was not safe to use; nothing was renamed
    Failed,       // the rename itself failed
};

// True for the outcomes that mean something the user asked for did not happen.
bool IsFailure(Outcome outcome);

// Why an entry was not renamed. Each front end words these in its own language.
enum class Reason {
    None,
    NoSuchFile,            // Skipped
    FolderRenamedEarlier,  // Skipped: an earlier entry of the walk renamed this chart's folder
    NotAFile,              // Skipped: a folder, a FIFO, a device: anything but a regular file
    ChartUnreadable,       // ReadFailure; EntryReport::systemMessage says why
    PathCut,               // Refused: the listed path was cut to its first 254 bytes
    NoParentFolder,        // Refused: the chart folder is a root, or has no parent
    NameEmpty,             // Refused
    NameDot,               // Refused: "." or ".."
    NameInvalidEncoding,   // Refused
    NamePathSeparator,     // Refused
    NameControlCharacter,  // Refused
    NameTooLong,           // Refused: longer than a folder name may be
    NameIsDevice,          // Refused: a name the system keeps for a device (Windows: AUX, CON...)
    NoChartHeader,         // Refused: the chart holds none of #ARTIST, #GENRE, #TITLE, #PLAYLEVEL
    NoTextValue,           // Refused: the chart gives no value for any text field the template
                           // uses (artist, genre, title)
    TargetExists,          // Failed
    SourceMissing,         // Failed: the folder vanished during the walk
    SystemError,           // Failed: see EntryReport::systemMessage
};

// Why a folder rename that failed with error did not happen, as a report says it.
Reason ReasonOf(host::RenameError error);

struct EntryReport {
    Outcome outcome = Outcome::Skipped;
    Reason reason = Reason::None;
    std::filesystem::path chart;  // the entry as listed
    // The chart folder, as the system resolves it once the chart was read (see
    // host::FileSystem::ResolveFolder); empty when not derived.
    std::filesystem::path folder;
    std::filesystem::path target;  // the new folder path, in the same parent; empty without one
    std::string systemMessage;     // UTF-8, for Reason::SystemError and Reason::ChartUnreadable
    // The folder's identity, learned by the walk just before it records the rename, so that an
    // undo can tell this folder from another that takes the new name later; nullopt when the
    // walk renamed nothing or the file system has none to give.
    std::optional<host::FolderIdentity> identity;
};

// Why a walk ended before its last entry.
enum class Stop {
    None,          // every entry was visited
    Requested,     // the reporter asked to stop (a signal, a Cancel button)
    RecordFailed,  // the reporter could not write a record: the folder it was for kept its name
    Error,         // an unexpected error (no memory, a file system that threw)
};

struct BatchReport {
    std::vector<EntryReport> entries;  // one per visited entry, in list order (when kept)
    Stop stop = Stop::None;
    std::string stopMessage;  // UTF-8, why the walk stopped with Stop::RecordFailed or Stop::Error
    std::size_t listed = 0;   // entries in the list, visited or not
    std::size_t visited = 0;  // entries done, kept or not
    std::size_t renamed = 0;  // entries whose folder was renamed
    std::size_t unchanged = 0;  // entries whose folder already had its name
    std::size_t skipped = 0;    // entries with no chart to read, or whose folder was renamed
    std::size_t failed = 0;     // entries that failed, were refused or could not be read

    bool completed() const { return stop == Stop::None; }

    // True when an entry failed, was refused, could not be read, or the walk stopped.
    bool HasFailures() const;
};

// Why a record could not be written; nullopt when it was.
using RecordFailure = std::optional<std::string>;

// Follows the walk: asked before each entry and before each rename, told after each entry.
class Reporter {
  public:
    virtual ~Reporter() = default;

    // True stops the walk: asked between entries, and before each block of a chart is read, so
    // that a huge chart stops at once too. An entry is never left half done: one whose chart
    // read was stopped is not visited. It is asked from the threads that read charts ahead too,
    // at the same time as the walk calls this reporter: it must only look at what is safe to
    // share between threads (an atomic flag, a signal caught).
    virtual bool StopRequested() { return false; }

    // Called with an entry's plan just before its folder is renamed (the dry run's too). A log
    // writes its record here and says why when it cannot: the folder is then left as it is and
    // the walk stops with Stop::RecordFailed, so that no folder is renamed without its record.
    virtual RecordFailure BeforeRename(std::size_t /*index*/, const EntryReport& /*plan*/) {
        return std::nullopt;
    }

    // Told about each entry as it is done; a record that cannot be written stops the walk with
    // Stop::RecordFailed.
    virtual RecordFailure EntryDone(std::size_t index, std::size_t count,
                                    const EntryReport& entry) = 0;
};

// What the walk would do with entry now, without renaming anything: the folder as the system
// resolves it, the target, or why there is none (a folder that went away after its chart was
// read is Reason::SourceMissing, one the system would not resolve Reason::SystemError). A plan to
// rename has Outcome::Renamed. The window's preview and the walk both come here, so the preview
// never shows a name that the walk would refuse. Throws ReadStopped when stop asks before a block
// of a chart is read.
EntryReport PlanEntry(const ChartEntry& entry, const NameTemplate& nameTemplate,
                      host::FileSystem& fileSystem, const StopCheck& stop = {});

// Whether the report keeps every entry's report or only the counts (a caller that shows each
// entry as it is done, through its reporter, needs no more; a large batch then takes no memory
// for each entry).
enum class Keep { Entries, Counts };

// Renames, for each listed chart in list order, the folder that holds it after what the chart
// says, inside the same parent folder. A listed path that runs through a folder the walk has
// already renamed is followed to where that folder now is; an entry whose own folder an earlier
// entry renamed is skipped with Reason::FolderRenamedEarlier, also when its path names that
// folder through a symbolic link or "..". Each folder is renamed and reported as the system
// resolves it; the folders that hold them are resolved once for the walk (ResolvedParents).
// Where the file system allows it (FileSystem::ReadAheadSource), charts are read ahead on a few
// threads (see ReadAhead); the report is the same as without them.
BatchReport RenameFolders(const std::vector<ChartEntry>& list, const NameTemplate& nameTemplate,
                          host::FileSystem& fileSystem, Reporter* reporter = nullptr,
                          Keep keep = Keep::Entries);

}  // namespace renaming
