// A folder's identity on this system's file system: kept by a rename, told apart from every
// other folder, a folder that later takes the old name included.
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

#include <gtest/gtest.h>

#include "host/file_system.h"
#include "tests/support/posix_only.h"
#include "tests/support/temp_folder.h"

namespace host {

// Identities print as their numbers in failure messages.
void PrintTo(const FolderIdentity& identity, std::ostream* out) {
    *out << identity.volume << ':' << identity.file;
}

}  // namespace host

namespace {

namespace fs = std::filesystem;
using host::FolderIdentity;

enum class Expect { Same, Different };

struct IdentityRow {
    const char* name;
    // Identifies one folder, changes the tree, and identifies the second folder.
    std::function<std::optional<FolderIdentity>(const TempFolder&, host::FileSystem&)> first;
    std::function<std::optional<FolderIdentity>(const TempFolder&, host::FileSystem&)> second;
    Expect expect;
};

class FolderIdentityTest : public testing::TestWithParam<IdentityRow> {
  protected:
    TempFolder tree_;
};

TEST_P(FolderIdentityTest, TellsTheRenamedFolderFromOthers) {
    const IdentityRow& row = GetParam();
    if (!row.first) {
        GTEST_SKIP() << "this system cannot build the tree";
    }
    host::FileSystem& fileSystem = host::SystemFileSystem();
    const std::optional<FolderIdentity> first = row.first(tree_, fileSystem);
    const std::optional<FolderIdentity> second = row.second(tree_, fileSystem);
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    if (row.expect == Expect::Same) {
        EXPECT_EQ(*first, *second);
    } else {
        EXPECT_NE(*first, *second);
    }
}

std::optional<FolderIdentity> IdentifyA(const TempFolder& tree, host::FileSystem& fileSystem) {
    return fileSystem.Identify(tree.MakeFolder("lib/A"));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FolderIdentityTest,
    testing::Values(
        IdentityRow{"KeptByARename", IdentifyA,
                    [](const TempFolder& tree, host::FileSystem& fileSystem) {
                        EXPECT_TRUE(fileSystem.RenameFolder(tree / "lib/A", tree / "lib/B").ok());
                        return fileSystem.Identify(tree / "lib/B");
                    },
                    Expect::Same},
        IdentityRow{"TwoFolders", IdentifyA,
                    [](const TempFolder& tree, host::FileSystem& fileSystem) {
                        return fileSystem.Identify(tree.MakeFolder("lib/B"));
                    },
                    Expect::Different},
        // What an undo must see after the tree changed: another folder under the same name.
        IdentityRow{"AnotherFolderUnderTheOldName", IdentifyA,
                    [](const TempFolder& tree, host::FileSystem& fileSystem) {
                        EXPECT_TRUE(fileSystem.RenameFolder(tree / "lib/A", tree / "lib/B").ok());
                        tree.MakeFolder("lib/A");
                        return fileSystem.Identify(tree / "lib/A");
                    },
                    Expect::Different},
        // A rename moves a symbolic link itself, so the link is what is identified.
        IdentityRow{"SymbolicLinkIsItself", BFR_POSIX_ONLY(nullptr, IdentifyA),
                    [](const TempFolder& tree, host::FileSystem& fileSystem) {
                        fs::create_directory_symlink("A", tree / "lib/link");
                        return fileSystem.Identify(tree / "lib/link");
                    },
                    Expect::Different}),
    [](const testing::TestParamInfo<IdentityRow>& info) { return info.param.name; });

TEST(FolderIdentity, NoneForNothing) {
    TempFolder tree;
    EXPECT_FALSE(host::SystemFileSystem().Identify(tree / "missing").has_value());
}

}  // namespace
