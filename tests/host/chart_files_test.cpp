// Walking a library for its charts: every chart at any depth, in the order of the paths' text,
// no symbolic link to a folder followed, what cannot be read told, and a stop asked on the way.
#include "host/chart_files.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "tests/support/utf8_path.h"

namespace {

namespace fs = std::filesystem;

struct TreeRow {
    const char* label;
    std::vector<std::string> files;                          // written under the root
    std::vector<std::pair<std::string, std::string>> links;  // link -> target, under the root
    std::string walked;                                      // the folder walked, under the root
    std::vector<std::string> expected;                       // the charts, under the root
};

class WalkChartTree : public testing::TestWithParam<TreeRow> {};

// The paths under root, as the rows write them.
std::vector<std::string> Relative(const std::vector<fs::path>& paths, const fs::path& root) {
    std::vector<std::string> relative;
    for (const fs::path& path : paths) {
        relative.push_back(path.lexically_relative(root).generic_string());
    }
    return relative;
}

TEST_P(WalkChartTree, FindsEveryChartBelowTheFolder) {
    const TreeRow& row = GetParam();
    TempFolder root;
    for (const std::string& file : row.files) {
        root.Write(file, "#TITLE x\r\n");
    }
    for (const auto& [link, target] : row.links) {
        fs::create_directory_symlink(root / target, root / link);
    }
    std::vector<std::size_t> told;
    const host::ChartTree tree = host::WalkChartTree(root / row.walked, [&told](std::size_t found) {
        told.push_back(found);
        return false;
    });
    EXPECT_EQ(Relative(tree.charts, root.path()), row.expected);
    EXPECT_TRUE(tree.unread.empty());
    // The command line's listing of the same tree, made on several threads, finds the same.
    std::error_code error;
    EXPECT_EQ(Relative(host::ListChartFiles(root / row.walked, host::ChartDepth::Tree, error),
                       root.path()),
              row.expected);
    EXPECT_FALSE(error) << error.message();
    EXPECT_FALSE(tree.stopped);
    ASSERT_FALSE(told.empty()) << "no progress told";
    EXPECT_EQ(told.back(), row.expected.size());
}

std::vector<TreeRow> Trees() {
    std::vector<TreeRow> rows{
        {"EveryExtensionAnyCaseAnyDepth",
         {"lib/a.bms", "lib/s/b.BME", "lib/s/t/u/v/c.bml", "lib/d.Pms", "lib/s/e.bmson",
          "lib/notes.txt", "lib/s/f.bms.bak", "lib/s/t/readme"},
         {},
         "lib",
         {"lib/a.bms", "lib/d.Pms", "lib/s/b.BME", "lib/s/e.bmson", "lib/s/t/u/v/c.bml"}},
        {"FolderNamedLikeAChartIsWalkedNotListed",
         {"lib/song.bms/a.bme"},
         {},
         "lib",
         {"lib/song.bms/a.bme"}},
        {"NoChartAtAll", {"lib/a/readme.txt"}, {}, "lib", {}},
    };
    // A library: more song folders than there are threads to list them, some with a subfolder.
    // Their numbers have two digits: a name that begins another sorts apart on Windows, where
    // the separator after it is a backslash.
    TreeRow library{"ManySongFolders", {}, {}, "lib", {}};
    for (int song = 10; song < 50; ++song) {
        const std::string folder = "lib/song" + std::to_string(song);
        library.files.push_back(folder + "/a.bms");
        library.files.push_back(folder + "/a.wav");
        if (song % 3 == 0) {
            library.files.push_back(folder + "/sabun/b.bme");
        }
    }
    for (const std::string& file : library.files) {
        if (file.ends_with(".bms") || file.ends_with(".bme")) {
            library.expected.push_back(file);
        }
    }
    std::sort(library.expected.begin(), library.expected.end());
    rows.push_back(std::move(library));
#ifndef _WIN32
    // Symbolic links need POSIX: mingw's libstdc++ cannot make them.
    rows.push_back({"LinkToAFolderInsideIsNotFollowed",
                    {"lib/a.bms", "other/b.bms", "lib/loop/c.bms"},
                    {{"lib/other", "other"}, {"lib/loop/back", "lib"}},
                    "lib",
                    {"lib/a.bms", "lib/loop/c.bms"}});
    rows.push_back(
        {"WalkedFolderMayBeALink", {"real/a.bms"}, {{"link", "real"}}, "link", {"link/a.bms"}});
#endif
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Trees, WalkChartTree, testing::ValuesIn(Trees()),
                         [](const testing::TestParamInfo<TreeRow>& info) {
                             return info.param.label;
                         });

// What cannot be read is told with the system's reason, and the rest is still found.
TEST(WalkChartTreeFailures, TellsAFolderThatCannotBeRead) {
    TempFolder root;
    const fs::path file = root.Write("file.bms", "#TITLE x\r\n");
    const host::ChartTree notAFolder = host::WalkChartTree(file);
    ASSERT_EQ(notAFolder.unread.size(), 1u);
    EXPECT_EQ(notAFolder.unread[0].folder, file);
    EXPECT_FALSE(notAFolder.unread[0].systemMessage.empty());
    EXPECT_TRUE(notAFolder.charts.empty());

    const host::ChartTree missing = host::WalkChartTree(root / "missing");
    ASSERT_EQ(missing.unread.size(), 1u);
    EXPECT_EQ(missing.unread[0].folder, root / "missing");
}

// A stop asked after a folder ends the walk there: what was found so far is given.
TEST(WalkChartTreeFailures, StopsWhenAsked) {
    TempFolder root;
    for (int i = 0; i < 5; ++i) {
        root.Write("lib/" + std::to_string(i) + "/a.bms", "#TITLE x\r\n");
    }
    int calls = 0;
    const host::ChartTree tree =
        host::WalkChartTree(root / "lib", [&calls](std::size_t) { return ++calls == 2; });
    EXPECT_TRUE(tree.stopped);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(tree.charts.size(), 1u) << "the root folder, then one song folder";
}

}  // namespace
