// The folders that hold chart folders, resolved once for a whole walk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "host/file_system.h"
#include "host/native_path.h"

namespace renaming {

// A file system that remembers, for one walk, how each folder that holds chart folders
// resolves, so that a library of thousands of song folders in one parent folder costs one
// resolution, not one for each entry. Everything else goes through to the file system it wraps.
//
// A rename made through it forgets what the rename may change: the resolution of every parent
// at or inside the renamed folder, and every resolution that ran through a symbolic link or a
// "." or ".." part (such a path may lead through the renamed folder, which its text does not
// show). A parent whose text is already what the system makes of it runs through nothing but
// the folders its text names, so it is kept across renames that do not move it. Safe to use from
// several threads: a resolution that overlapped a rename is not remembered.
class ResolvedParents final : public host::FileSystem {
  public:
    explicit ResolvedParents(host::FileSystem& inner) : inner_(inner) {}

    host::ResolvedFolder ResolveFolder(const std::filesystem::path& folder) override;
    host::RenameResult RenameFolder(const std::filesystem::path& from,
                                    const std::filesystem::path& to) override;

    host::FileTest TestFile(const std::filesystem::path& path) override {
        return inner_.TestFile(path);
    }
    bool Exists(const std::filesystem::path& path) override { return inner_.Exists(path); }
    std::optional<host::FolderIdentity> Identify(const std::filesystem::path& folder) override {
        return inner_.Identify(folder);
    }
    std::unique_ptr<naming::ByteSource> OpenChart(const std::filesystem::path& path) override {
        return inner_.OpenChart(path);
    }
    host::StampedChart OpenStampedChart(const std::filesystem::path& path) override {
        return inner_.OpenStampedChart(path);
    }
    std::optional<host::FileStamp> StampFile(const std::filesystem::path& path) override {
        return inner_.StampFile(path);
    }
    host::FileSystem* ReadAheadSource() override { return inner_.ReadAheadSource(); }
    bool ReadAheadAtOnce() override { return inner_.ReadAheadAtOnce(); }
    host::NameRules Rules(const std::filesystem::path& folder) override {
        return inner_.Rules(folder);
    }
    std::vector<std::filesystem::path> ChartFiles(const std::filesystem::path& folder,
                                                  host::ChartDepth depth,
                                                  std::error_code& error) override {
        return inner_.ChartFiles(folder, depth, error);
    }
    bool IsFolder(const std::filesystem::path& path) override { return inner_.IsFolder(path); }
    host::ChartTree WalkCharts(const std::filesystem::path& folder,
                               const host::ChartWalkProgress& progress) override {
        return inner_.WalkCharts(folder, progress);
    }

  private:
    host::FileSystem& inner_;
    std::mutex mutex_;
    // Parents whose text is their resolution, by that text folded as the system matches names
    // (so everything inside a folder sorts together after it).
    std::map<host::NativeString, host::NativeString> plain_;
    // Parents reached through a link, "." or "..", by their text as given.
    std::map<host::NativeString, host::NativeString> through_;
    // Counts the renames, so that a resolution that overlapped one is not kept.
    std::uint64_t renames_ = 0;
};

}  // namespace renaming
