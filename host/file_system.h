// The one seam to the operating system's file system: the file test, reading a chart and the
// folder rename. Tests and the dry run put their own behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "host/chart_files.h"
#include "host/name_rules.h"
#include "naming/byte_source.h"

namespace host {

// What the file test found under a chart path.
enum class FileKind {
    RegularFile,  // a regular file, symbolic links followed
    Missing,      // nothing at all: the path or one of its folders does not exist
    NotAFile,     // a folder, a FIFO, a device, a socket or a dangling symbolic link
    Unreachable,  // something the system would not let us look at (no search permission, a
                  // path too long, a loop of links, an I/O error); FileTest::systemMessage says why
};

struct FileTest {
    FileKind kind = FileKind::Missing;
    std::string systemMessage;  // UTF-8, only for FileKind::Unreachable
};

// Why a folder rename did not happen.
enum class RenameError {
    None,           // renamed
    TargetExists,   // an entry (file or folder, empty or not) already has the new name
    SourceMissing,  // the folder to rename is gone
    System,         // any other failure; RenameResult::systemMessage says what the system said
};

struct RenameResult {
    RenameError error = RenameError::None;
    std::string systemMessage;  // UTF-8, only for RenameError::System

    bool ok() const { return error == RenameError::None; }
};

// Why a folder's path could not be resolved.
enum class ResolveError {
    None,     // resolved
    Missing,  // some folder on the way does not exist (or is no folder)
    System,   // any other failure; ResolvedFolder::systemMessage says what the system said
};

// A folder's path as the system resolves it.
struct ResolvedFolder {
    // Absolute, with no "." or ".." part and no symbolic link before its final name; empty
    // unless resolved.
    std::filesystem::path path;
    ResolveError error = ResolveError::None;
    std::string systemMessage;  // UTF-8, only for ResolveError::System

    bool ok() const { return error == ResolveError::None; }
};

// The folder at path as this machine's system resolves it: the folder that holds it resolved
// (symbolic links followed, "." and ".." taken as the system takes them, on Windows also the
// letter case and the long form of each name), followed by the folder's own final name as given,
// so that a final symbolic link stays the entry a rename of the result moves. A final name that
// is no name ("." or "..", or none after a trailing separator) resolves the whole path. On
// Windows the result keeps the form the path was given in: its drive letter, and the "\\?\"
// prefix only when it had one. Throws only std::bad_alloc.
ResolvedFolder ResolveFolderPath(const std::filesystem::path& folder);

// What tells a folder from every other folder of the machine, whatever its name: its device and
// inode numbers on POSIX, its volume's serial number and its file index on Windows. A rename
// within its parent keeps it, so an undo can tell the folder a batch renamed from another one
// that took its name since.
struct FolderIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;

    friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

// What tells whether the file under a path is still the one read a moment ago: its identity,
// its length and the times it was last written and changed. A rename of another file into its
// place gives another identity, a write another length or time. Two writes of the same length
// within one tick of the file system's clock are not told apart.
struct FileStamp {
    FolderIdentity identity;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // in the system's own units since its own epoch
    std::int64_t changed = 0;   // the inode's change time on POSIX; 0 on Windows

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// A chart opened for reading, with the stamp of the very file that was opened.
struct StampedChart {
    std::unique_ptr<naming::ByteSource> source;
    std::optional<FileStamp> stamp;  // nullopt when the file system keeps none
};

// Every file system call the batch rename, its preview and its undo make goes through here.
// None of these throws for a fault of the file system: faults are in the results.
class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // What is under path, symbolic links followed. Throws only std::bad_alloc.
    virtual FileTest TestFile(const std::filesystem::path& path) = 0;

    // What is under each of paths, in their order, as TestFile finds it. The system's file
    // systems ask on many threads at once, so that a cold disk has many look-ups in flight.
    // Throws only std::bad_alloc.
    virtual std::vector<FileTest> TestFiles(const std::vector<std::filesystem::path>& paths) {
        std::vector<FileTest> tests;
        tests.reserve(paths.size());
        for (const std::filesystem::path& path : paths) {
            tests.push_back(TestFile(path));
        }
        return tests;
    }

    // True when any entry exists under path, without following a final symbolic link.
    virtual bool Exists(const std::filesystem::path& path) = 0;

    // The identity of the entry under folder, a final symbolic link not followed: the entry a
    // rename of that path moves. nullopt when nothing is there, it cannot be looked at, or its
    // file system keeps no identity across a rename or a remount (FAT, exFAT). Throws only
    // std::bad_alloc.
    virtual std::optional<FolderIdentity> Identify(const std::filesystem::path& folder) = 0;

    // Opens the chart at path for reading. Never blocks (a FIFO swapped in is not waited for),
    // and the source reads no further than the length the file had when it was opened.
    // Throws naming::ReadFailure, with the system's reason, when the chart cannot be opened or
    // what was opened is no regular file; the source throws it when a read fails.
    virtual std::unique_ptr<naming::ByteSource> OpenChart(const std::filesystem::path& path) = 0;

    // Opens the chart at path as OpenChart does, with the stamp of what was opened (none by
    // default). Throws as OpenChart.
    virtual StampedChart OpenStampedChart(const std::filesystem::path& path) {
        return {OpenChart(path), std::nullopt};
    }

    // The stamp of the file the chart at path names now, symbolic links followed, as the
    // open of this file system would find it; nullopt when it cannot be looked at, or the file
    // system keeps none (the default). Throws only std::bad_alloc.
    virtual std::optional<FileStamp> StampFile(const std::filesystem::path& /*path*/) {
        return std::nullopt;
    }

    // The file system that may read the charts this one opens ahead of the walk, by the same
    // paths, from several threads at once, while the walk goes on calling this one: itself
    // when none of its calls keeps any state (the system's), the real one beneath a file system
    // that only maps paths (the dry run's), and nullptr, the default, when charts must be read
    // one at a time, in turn (a file system that keeps state, such as tests' scripted ones).
    virtual FileSystem* ReadAheadSource() { return nullptr; }

    // True when charts are to be read ahead from the walk's start, rather than from the first
    // chart the walk finds slow to read: warm, the charts are in memory and readers would only
    // take the walk's core from it. False unless a file system knows its reads are slow.
    virtual bool ReadAheadAtOnce() { return false; }

    // Renames the folder from to to in one step; never replaces anything that exists under to.
    virtual RenameResult RenameFolder(const std::filesystem::path& from,
                                      const std::filesystem::path& to) = 0;

    // The rules a new name of the folder is held to in its parent folder: what names may hold,
    // how the system stores and matches them, and the longest one (bytes on POSIX, where each
    // file system sets its own limit, UTF-16 units on Windows). Unless a file system knows
    // better, the rules of the system this program runs on. Throws only std::bad_alloc.
    virtual NameRules Rules(const std::filesystem::path& /*folder*/) { return NativeNameRules(); }

    // The folder at path as the system resolves it (see ResolveFolderPath, which is what this
    // does unless a file system knows better). Throws only std::bad_alloc.
    virtual ResolvedFolder ResolveFolder(const std::filesystem::path& folder) {
        return ResolveFolderPath(folder);
    }

    // The chart files in folder (and, with ChartDepth::Tree, below it), in the order of their
    // paths' text; what cannot be read is passed over and told in error. Throws only
    // std::bad_alloc.
    virtual std::vector<std::filesystem::path> ChartFiles(const std::filesystem::path& folder,
                                                          ChartDepth depth,
                                                          std::error_code& error) {
        return ListChartFiles(folder, depth, error);
    }

    // True when path is a folder, symbolic links followed. Throws only std::bad_alloc.
    virtual bool IsFolder(const std::filesystem::path& path) {
        std::error_code ignored;
        return std::filesystem::is_directory(path, ignored);
    }

    // Every chart file in folder and below it, as WalkChartTree finds them, progress told after
    // each folder. Throws only std::bad_alloc.
    virtual ChartTree WalkCharts(const std::filesystem::path& folder,
                                 const ChartWalkProgress& progress) {
        return WalkChartTree(folder, progress);
    }
};

// The real file system of this machine.
FileSystem& SystemFileSystem();

}  // namespace host
