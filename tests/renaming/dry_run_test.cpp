// The dry run's file system: reads go to the real folders, renames are only pretended, and later
// questions see the folders as a real run would have left them.
#include "renaming/dry_run.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "naming/bms_header.h"

#include "tests/support/listing.h"
#include "tests/support/temp_folder.h"

namespace {

using host::RenameError;
namespace fs = std::filesystem;

std::string Chart(std::string_view title) {
    return "#TITLE " + std::string(title) + "\r\n#BPM 120\r\n";
}

class DryRunTest : public testing::Test {
  protected:
    void SetUp() override {
        tree.Write("lib/a/x.bms", Chart("A"));
        tree.Write("lib/a/sub/s.bms", Chart("S"));
        tree.Write("lib/b/y.bms", Chart("B"));
        tree.Write("lib/d/z.bms", Chart("D"));
        before = Listing(tree.path());
    }
    void TearDown() override { EXPECT_EQ(Listing(tree.path()), before) << "the dry run changed"; }

    fs::path Lib(const std::string& relative) const { return tree.path() / "lib" / relative; }

    // True when the dry run finds a chart at the path, as a real run would have left the tree.
    bool IsChart(const fs::path& path) {
        return dry.TestFile(path).kind == host::FileKind::RegularFile;
    }

    TempFolder tree;
    std::string before;
    renaming::DryRunFileSystem dry{host::SystemFileSystem()};
};

TEST_F(DryRunTest, RenamedFolderMovesItsFiles) {
    ASSERT_EQ(dry.RenameFolder(Lib("a"), Lib("n")).error, RenameError::None);
    EXPECT_FALSE(dry.Exists(Lib("a")));
    EXPECT_FALSE(IsChart(Lib("a/x.bms")));
    EXPECT_TRUE(dry.Exists(Lib("n")));
    EXPECT_TRUE(IsChart(Lib("n/x.bms")));
    EXPECT_TRUE(IsChart(Lib("n/sub/s.bms")));
    EXPECT_FALSE(IsChart(Lib("n/missing.bms")));
    EXPECT_EQ(dry.RealPath(Lib("n/sub/s.bms")), Lib("a/sub/s.bms"));
    EXPECT_EQ(dry.RealPath(Lib("b/y.bms")), Lib("b/y.bms"));
}

TEST_F(DryRunTest, TakenNameAndVanishedFolderFail) {
    ASSERT_EQ(dry.RenameFolder(Lib("a"), Lib("n")).error, RenameError::None);
    EXPECT_EQ(dry.RenameFolder(Lib("b"), Lib("n")).error, RenameError::TargetExists);
    EXPECT_EQ(dry.RenameFolder(Lib("b"), Lib("d")).error, RenameError::TargetExists);
    EXPECT_EQ(dry.RenameFolder(Lib("a"), Lib("m")).error, RenameError::SourceMissing);
    EXPECT_EQ(dry.RenameFolder(Lib("gone"), Lib("m")).error, RenameError::SourceMissing);
    EXPECT_TRUE(IsChart(Lib("b/y.bms")));
}

TEST_F(DryRunTest, ChainsAndReusedNamesFollowEachRename) {
    ASSERT_EQ(dry.RenameFolder(Lib("a"), Lib("n")).error, RenameError::None);
    ASSERT_EQ(dry.RenameFolder(Lib("n"), Lib("m")).error, RenameError::None);
    EXPECT_FALSE(dry.Exists(Lib("n")));
    EXPECT_EQ(dry.RealPath(Lib("m/x.bms")), Lib("a/x.bms"));
    // The old name is free again and can be taken by another folder.
    ASSERT_EQ(dry.RenameFolder(Lib("d"), Lib("a")).error, RenameError::None);
    EXPECT_TRUE(IsChart(Lib("a/z.bms")));
    EXPECT_FALSE(IsChart(Lib("a/x.bms")));
    EXPECT_EQ(dry.RealPath(Lib("a/z.bms")), Lib("d/z.bms"));
}

TEST_F(DryRunTest, RenameInsideMovesWithTheOuterFolder) {
    ASSERT_EQ(dry.RenameFolder(Lib("a/sub"), Lib("a/sub2")).error, RenameError::None);
    ASSERT_EQ(dry.RenameFolder(Lib("a"), Lib("n")).error, RenameError::None);
    EXPECT_FALSE(dry.Exists(Lib("n/sub")));
    EXPECT_EQ(dry.RealPath(Lib("n/sub2/s.bms")), Lib("a/sub/s.bms"));
    EXPECT_TRUE(IsChart(Lib("n/sub2/s.bms")));
    EXPECT_FALSE(dry.Exists(Lib("a/sub2")));
}

// A chart inside a folder renamed before is read from where the folder really is.
TEST_F(DryRunTest, ReadsAChartWhereItReallyIs) {
    ASSERT_EQ(dry.RenameFolder(Lib("a"), Lib("n")).error, RenameError::None);
    const auto source = dry.OpenChart(Lib("n/x.bms"));
    std::string bytes(64, '\0');
    bytes.resize(source->Read(bytes.data(), bytes.size()));
    EXPECT_EQ(bytes, Chart("A"));
    EXPECT_THROW(dry.OpenChart(Lib("a/x.bms")), naming::ReadFailure);
}

}  // namespace
