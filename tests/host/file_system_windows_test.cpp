// The Windows file system: the chart test, the existence test and the rename that never replaces.
// Run under Wine by scripts/test.sh.
#include <windows.h>

#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "host/file_system.h"
#include "tests/support/temp_folder.h"
#include "tests/support/utf8_path.h"

namespace {

namespace fs = std::filesystem;
using host::RenameError;

struct EntryRow {
    const char* label;
    // Makes the entry in the folder and returns its path.
    std::function<fs::path(const TempFolder&)> make;
    // Whether TestFile reports RegularFile; on this system the other kinds are not told apart
    // here.
    bool isChartFile;
    bool exists;
};

class FileTest : public testing::TestWithParam<EntryRow> {
  protected:
    TempFolder folder_;
};

TEST_P(FileTest, TellsChartsFromEverythingElse) {
    const EntryRow& row = GetParam();
    const fs::path path = row.make(folder_);
    // The case rows expect any kind other than RegularFile, so folders and missing paths both give
    // false here; Exists tells them apart.
    EXPECT_EQ(host::SystemFileSystem().TestFile(path).kind == host::FileKind::RegularFile,
              row.isChartFile);
    EXPECT_EQ(host::SystemFileSystem().Exists(path), row.exists);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, FileTest,
    testing::Values(
        EntryRow{"RegularFile", [](const TempFolder& t) { return t.Write("a.bms", "#TITLE x"); },
                 true, true},
        EntryRow{"EmptyFile", [](const TempFolder& t) { return t.Write("a.bms", ""); }, true, true},
        EntryRow{"JapaneseName",
                 [](const TempFolder& t) { return t.Write("曲ソ/譜面.bms", "#TITLE x"); }, true,
                 true},
        EntryRow{"ReadOnlyFile",
                 [](const TempFolder& t) {
                     const fs::path file = t.Write("a.bms", "#TITLE x");
                     // SetFileAttributesW replaces all of the file's attributes with the ones
                     // given and returns nonzero on success; a read-only file must still count as
                     // a chart.
                     EXPECT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
                     return file;
                 },
                 true, true},
        EntryRow{"HiddenFile",
                 [](const TempFolder& t) {
                     const fs::path file = t.Write("a.bms", "#TITLE x");
                     // A hidden file must still count as a chart and as existing.
                     EXPECT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
                     return file;
                 },
                 true, true},
        EntryRow{"Folder", [](const TempFolder& t) { return t.MakeFolder("song"); }, false, true},
        EntryRow{"Missing", [](const TempFolder& t) { return t / "a.bms"; }, false, false},
        EntryRow{"InsideMissingFolder", [](const TempFolder& t) { return t / "gone/a.bms"; }, false,
                 false}),
    [](const testing::TestParamInfo<EntryRow>& info) { return info.param.label; });

// The names in a folder and below it, as UTF-8 with "/" between folders, spelled as stored.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    // The walk is recursive, so a folder's contents are compared too. Keeping names as stored
    // makes letter case visible, which the OtherLetterCase row depends on.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(GenericUtf8(entry.path().lexically_relative(folder)));
    }
    return names;
}

// True under Wine, which leaves a folder renamed to its own name in other letter case as it was.
bool UnderWine() {
    // ntdll.dll is already loaded in every process, and it exports wine_get_version only under
    // Wine.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

struct RenameRow {
    const char* label;
    // Prepares the folder "from" (or not) and whatever is under "to".
    std::function<void(const TempFolder&)> prepare;
    const char* to;  // UTF-8, relative to the temporary folder
    RenameError error;
};

class RenameFolder : public testing::TestWithParam<RenameRow> {
  protected:
    TempFolder folder_;
};

TEST_P(RenameFolder, NeverReplacesAnything) {
    const RenameRow& row = GetParam();
    // The skip comes before prepare, so nothing is created for a skipped case.
    if (std::string_view(row.label) == "OtherLetterCase" && UnderWine()) {
        GTEST_SKIP() << "Wine keeps the old letter case";
    }
    row.prepare(folder_);
    // Every name under the temporary folder is recorded before the rename, so a failure must leave
    // exactly this set.
    const std::set<std::string> before = Names(folder_.path());

    const host::RenameResult result =
        host::SystemFileSystem().RenameFolder(folder_ / "from", folder_ / row.to);

    EXPECT_EQ(result.error, row.error) << result.systemMessage;
    EXPECT_EQ(result.systemMessage.empty(), row.error != RenameError::System);
    // On success exactly two names must remain: the target and its chart. For OtherLetterCase that
    // is {"FROM", "FROM/chart.bms"}, so the stored spelling must change, and "from" must be gone.
    std::set<std::string> expected = before;
    if (row.error == RenameError::None) {
        expected = {row.to, std::string(row.to) + "/chart.bms"};
    }
    EXPECT_EQ(Names(folder_.path()), expected);
}

void MakeSource(const TempFolder& t) {
    t.Write("from/chart.bms", "#TITLE x");
}

INSTANTIATE_TEST_SUITE_P(
    Targets, RenameFolder,
    testing::Values(
        RenameRow{"FreeName", MakeSource, "to", RenameError::None},
        RenameRow{"JapaneseName", MakeSource, "曲ソ ★☆", RenameError::None},
        // Windows names are the same in any letter case: the target is the folder itself.
        RenameRow{"OtherLetterCase", MakeSource, "FROM", RenameError::None},
        RenameRow{"EmptyFolder",
                  [](const TempFolder& t) {
                      MakeSource(t);
                      t.MakeFolder("to");
                  },
                  "to", RenameError::TargetExists},
        RenameRow{"FullFolder",
                  [](const TempFolder& t) {
                      MakeSource(t);
                      t.Write("to/other.bms", "#TITLE y");
                  },
                  "to", RenameError::TargetExists},
        RenameRow{"FolderInOtherLetterCase",
                  [](const TempFolder& t) {
                      MakeSource(t);
                      // "TO" and "to" name the same entry on Windows, so the target counts as
                      // taken even though the spelling differs.
                      t.MakeFolder("TO");
                  },
                  "to", RenameError::TargetExists},
        RenameRow{"File",
                  [](const TempFolder& t) {
                      MakeSource(t);
                      t.Write("to", "text");
                  },
                  "to", RenameError::TargetExists},
        RenameRow{"SourceGone", [](const TempFolder&) {}, "to", RenameError::SourceMissing},
        RenameRow{"TargetFolderMissing", MakeSource, "gone/to", RenameError::System},
        RenameRow{
            "NameTooLong", MakeSource,
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
            RenameError::System}),
    [](const testing::TestParamInfo<RenameRow>& info) { return info.param.label; });

}  // namespace
