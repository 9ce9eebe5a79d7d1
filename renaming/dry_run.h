// A file system for the dry run: it reads through to the real one and only pretends to rename.
#pragma once

#include <filesystem>
#include <map>
#include <optional>

#include "host/file_system.h"

namespace renaming {

// Reads go to the real file system; folder renames are only remembered, so that later questions
// see the folders as a real run would have left them: paths inside a renamed folder are gone, the
// new folder exists (and its files are read where they really are), and a second folder taking
// the same name finds the target taken. Paths are compared as text: a symbolic link that leads
// into a folder renamed earlier in the walk is still followed to where it led before, and what
// only the system can refuse (a parent folder without write permission) is not foreseen.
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
    host::RenameResult RenameFolder(const std::filesystem::path& from,
                                    const std::filesystem::path& to) override;
    host::NameRules Rules(const std::filesystem::path& folder) override;
    std::vector<std::filesystem::path> ChartFiles(const std::filesystem::path& folder,
                                                  host::ChartDepth depth,
                                                  std::error_code& error) override;

    // Where the real file system holds path now; path itself when no pretended rename touched
    // it, nullopt when one took it away.
    std::optional<std::filesystem::path> RealPath(const std::filesystem::path& path) const;

  private:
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
