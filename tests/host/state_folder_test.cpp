// Where the window's logs go on POSIX: the state folder, made when missing and open to its owner
// only.
#include "host/state_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct StateFolderRow {
    const char* label;
    std::optional<std::string> stateHome;  // relative to the test's folder unless "relative"
    std::string expected;                  // relative to the test's folder
};

class StateFolder : public testing::TestWithParam<StateFolderRow> {
  protected:
    // Sets an environment variable for the test and puts it back afterwards.
    void Set(const char* name, const std::optional<std::string>& value) {
        const char* before = std::getenv(name);
        saved_.push_back({name, before ? std::optional<std::string>(before) : std::nullopt});
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    void TearDown() override {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first, it->second->c_str(), 1);
            } else {
                unsetenv(it->first);
            }
        }
    }

    TempFolder root_;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_P(StateFolder, IsMadeForItsOwnerOnly) {
    const StateFolderRow& row = GetParam();
    Set("HOME", (root_ / "home").string());
    std::optional<std::string> stateHome = row.stateHome;
    if (stateHome && *stateHome != "relative" && !stateHome->empty()) {
        stateHome = (root_ / *stateHome).string();
    }
    Set("XDG_STATE_HOME", stateHome);

    const fs::path folder = host::StateFolder();

    EXPECT_EQ(folder, root_ / row.expected);
    EXPECT_TRUE(fs::is_directory(folder));
    struct stat status {};
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0077, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Posix, StateFolder,
    testing::Values(
        StateFolderRow{"XdgStateHome", "xdg", "xdg/bms-folder-renamer"},
        StateFolderRow{"MissingFoldersMade", "a/b/c/", "a/b/c/bms-folder-renamer"},
        StateFolderRow{"RelativeXdgStateHomeIgnored", "relative",
                       "home/.local/state/bms-folder-renamer"},
        StateFolderRow{"EmptyXdgStateHomeIgnored", "", "home/.local/state/bms-folder-renamer"},
        StateFolderRow{"UnsetXdgStateHome", std::nullopt, "home/.local/state/bms-folder-renamer"}),
    [](const testing::TestParamInfo<StateFolderRow>& info) { return info.param.label; });

}  // namespace
