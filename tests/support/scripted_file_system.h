// A file system for tests that answers from a script what a real one cannot be made to do (the
// file system root, failing or slow renames, unexpected errors) and passes the rest through to the
// real one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/file_system.h"
#include "host/native_path.h"
#include "naming/bms_header.h"

// A chart that never ends: a header line read block by block until the reader stops.
class EndlessChart final : public naming::ByteSource {
  public:
    std::size_t Read(char* buffer, std::size_t size) override {
        std::fill(buffer, buffer + size, 'x');
        return size;
    }
};

// A file system that answers from a script and records the renames asked of it; what the
// script leaves open goes to the real file system.
class ScriptedFileSystem : public host::FileSystem {
  public:
    std::set<std::filesystem::path> charts;   // taken as charts whether they exist or not
    std::set<std::filesystem::path> endless;  // charts that never end (list them in charts too)
    // When set, walks folders instead of the real walk.
    std::function<host::ChartTree(const std::filesystem::path&, const host::ChartWalkProgress&)>
        walkAnswer;
    std::filesystem::path readable;  // when set, every chart is read from here
    std::function<host::RenameResult(std::size_t call)> renameAnswer;
    std::function<host::FileTest(const std::filesystem::path&)>
        testAnswer;  // when set, answers file tests
    std::size_t throwAtChartOpen = static_cast<std::size_t>(-1);
    std::string openFailure;  // when set, every chart fails to open with this reason
    std::string openError;    // when set, every chart open throws std::runtime_error with it
    std::size_t maxNameLength = host::kUsualMaxNameLength;
    std::vector<std::filesystem::path>
        nameLengthFolders;  // the folders whose new name's limit was asked
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> renames;

    host::FileTest TestFile(const std::filesystem::path& path) override {
        if (testAnswer) {
            return testAnswer(path);
        }
        if (charts.count(path) != 0) {
            return {host::FileKind::RegularFile, {}};
        }
        return host::SystemFileSystem().TestFile(path);
    }
    bool Exists(const std::filesystem::path& path) override {
        return host::SystemFileSystem().Exists(path);
    }
    std::optional<host::FolderIdentity> Identify(const std::filesystem::path& folder) override {
        return host::SystemFileSystem().Identify(folder);
    }
    std::unique_ptr<naming::ByteSource> OpenChart(const std::filesystem::path& path) override {
        if (chartOpens_++ == throwAtChartOpen) {
            throw std::bad_alloc();
        }
        if (!openError.empty()) {
            throw std::runtime_error(openError);
        }
        if (!openFailure.empty()) {
            throw naming::ReadFailure(openFailure);
        }
        if (endless.count(path) != 0) {
            return std::make_unique<EndlessChart>();
        }
        return host::SystemFileSystem().OpenChart(readable.empty() ? path : readable);
    }
    host::RenameResult RenameFolder(const std::filesystem::path& from,
                                    const std::filesystem::path& to) override {
        renames.emplace_back(from, to);
        if (renameAnswer) {
            return renameAnswer(renames.size() - 1);
        }
        return host::SystemFileSystem().RenameFolder(from, to);
    }
    host::ChartTree WalkCharts(const std::filesystem::path& folder,
                               const host::ChartWalkProgress& progress) override {
        if (walkAnswer) {
            return walkAnswer(folder, progress);
        }
        return host::FileSystem::WalkCharts(folder, progress);
    }
    // A folder that holds a scripted chart resolves as its text says (the chart need not
    // exist); the rest as the system resolves it.
    host::ResolvedFolder ResolveFolder(const std::filesystem::path& folder) override {
        for (const std::filesystem::path& chart : charts) {
            if (host::ChartFolderOf(chart.native()) == folder.native()) {
                return {folder, host::ResolveError::None, {}};
            }
        }
        return host::SystemFileSystem().ResolveFolder(folder);
    }
    host::NameRules Rules(const std::filesystem::path& folder) override {
        nameLengthFolders.push_back(folder);
        host::NameRules rules = host::NativeNameRules();
        rules.maxNameLength = maxNameLength;
        return rules;
    }

  private:
    std::size_t chartOpens_ = 0;
};
