// A file system for the dry run: it reads through to the real one and only pretends to rename.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "host/file_system.h"

namespace renaming {

// Reads go to the real file system; folder renames are only remembered, so that later questions
// see the folders as a real run would have left them: paths inside a renamed folder are gone, the
// new folder exists (and its files are read where they really are), and a second folder taking
// the same name finds the target taken.
//
// A pretended rename is remembered by the folder's path as the walk resolved it (see
// host::FileSystem::ResolveFolder): no link and no "." or ".." before its name. Such paths are
// matched as text. Any other path, a chart's or one the walk asks to resolve, is resolved first
// as the pretended tree would resolve it, so that a folder named through a symbolic link or ".."
// is the same folder as when it is named directly, as it is for --apply:
//   - the path is mapped through the pretended renames by its text, then resolved by the real
//     system (what it really leads to; nothing on disk is changed by that);
//   - when the real resolution is the mapped text itself, nothing on the way was a link or a
//     dot, and the mapped text is the answer;
//   - when it lands inside a folder the text was mapped through (a link or ".." that stays inside
//     a folder renamed earlier), it is that folder's pretended new path with the rest;
//   - otherwise a link or ".." named the place the real system reached by its path: in the
//     pretended tree that path names whatever stands there now, and nothing when the folder that
//     had it was renamed away (a link to a folder renamed earlier dangles, as it would).
// Not foreseen: a link whose target names a folder's new name (it dangles until the rename);
// a link or ".." that leaves a renamed folder and comes back in by its old name; a chart file
// that is itself a link into a renamed folder; and what only the system can refuse (a parent
// folder without write permission). Every resolution of a chart's folder costs the real system
// one resolution once a rename is pretended; a walk's parent folders are remembered above it.
class DryRunFileSystem final : public host::FileSystem {
  public:
    explicit DryRunFileSystem(host::FileSystem& real) : real_(real) {}

    host::FileTest TestFile(const std::filesystem::path& path) override;
    bool Exists(const std::filesystem::path& path) override;
    std::optional<host::FolderIdentity> Identify(const std::filesystem::path& folder) override;
    std::unique_ptr<naming::ByteSource> OpenChart(const std::filesystem::path& path) override;
    // The real file's stamp, but only for a path that no pretended rename moved: a chart read
    // ahead by its listed path is then the one this file system would open.
    std::optional<host::FileStamp> StampFile(const std::filesystem::path& path) override;
    // Charts are read ahead from the real file system, which keeps no state; this one keeps the
    // pretended renames and is called by the walk alone.
    host::FileSystem* ReadAheadSource() override { return real_.ReadAheadSource(); }
    bool ReadAheadAtOnce() override { return real_.ReadAheadAtOnce(); }
    host::RenameResult RenameFolder(const std::filesystem::path& from,
                                    const std::filesystem::path& to) override;
    host::NameRules Rules(const std::filesystem::path& folder) override;
    std::vector<std::filesystem::path> ChartFiles(const std::filesystem::path& folder,
                                                  host::ChartDepth depth,
                                                  std::error_code& error) override;
    host::ResolvedFolder ResolveFolder(const std::filesystem::path& folder) override;

    // Where the real file system holds path now; path itself when no pretended rename touched
    // it, nullopt when one took it away.
    std::optional<std::filesystem::path> RealPath(const std::filesystem::path& path) const;

  private:
    // How a path of the pretended tree maps to the real one by its text.
    struct Mapping {
        std::optional<std::filesystem::path> real;  // nullopt: a pretended rename took it away
        std::filesystem::path::string_type from;    // the recorded folder it was mapped through
        std::filesystem::path::string_type to;      // where that folder really is; empty: none
    };
    Mapping Map(const std::filesystem::path& path) const;

    // The whole path (a final link followed), resolved as the pretended tree would resolve it:
    // a path of the pretended tree with no link, "." or ".." in it.
    host::ResolvedFolder ResolvePretended(const std::filesystem::path& path);

    // Where the real file system holds what path names in the pretended tree, its folder
    // resolved there; nullopt when it names nothing.
    std::optional<std::filesystem::path> Locate(const std::filesystem::path& path);

    host::FileSystem& real_;
    // For each folder path a pretended rename touched (as text, so that everything inside a
    // folder sorts together after it): where that folder really is, or nullopt when the folder
    // was renamed away from it. The deepest recorded folder on a path decides.
    std::map<std::filesystem::path::string_type, std::optional<std::filesystem::path>> moved_;
    // How the record keys are folded: the case rule of the real file system, learned at the
    // first pretended rename.
    host::NameRules keyRules_;
};

}  // namespace renaming
