// Names the system treats apart: Windows cuts trailing dots and blanks and keeps device names
// for itself; POSIX takes both as they are. What the batch reports is what ends up on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "renaming/batch_rename.h"
#include "tests/support/renaming_print.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using renaming::Outcome;
using renaming::Reason;

struct NameRow {
    const char* label;
    std::string title;   // the chart's #TITLE; the template is "3"
    Outcome outcome;     // on this system
    Reason reason;       // on this system
    std::string stored;  // the folder's name afterwards (UTF-8)
};

class SystemNames : public testing::TestWithParam<NameRow> {
  protected:
    TempFolder root_;
};

TEST_P(SystemNames, ReportWhatIsOnDisk) {
    const NameRow& row = GetParam();
    root_.Write("song/a.bms", "#TITLE " + row.title + "\r\n");
    const auto nameTemplate = renaming::Cp932Template("3");

    const auto first =
        renaming::RenameFolders({{root_ / "song/a.bms"}}, nameTemplate, host::SystemFileSystem());
    ASSERT_EQ(first.entries.size(), 1u);
    EXPECT_EQ(first.entries[0].outcome, row.outcome);
    EXPECT_EQ(first.entries[0].reason, row.reason);
    EXPECT_TRUE(
        fs::is_directory(root_ / fs::path(std::u8string(row.stored.begin(), row.stored.end()))));
    if (row.outcome == Outcome::Renamed) {
        EXPECT_EQ(first.entries[0].target.filename(),
                  fs::path(std::u8string(row.stored.begin(), row.stored.end())));
        // A second run finds the folder already named so.
        const fs::path moved =
            root_ / fs::path(std::u8string(row.stored.begin(), row.stored.end())) / "a.bms";
        const auto second =
            renaming::RenameFolders({{moved}}, nameTemplate, host::SystemFileSystem());
        EXPECT_EQ(second.entries[0].outcome, Outcome::Unchanged);
    }
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(
    Windows, SystemNames,
    testing::Values(
        NameRow{"TrailingBlankCut", "Song - ", Outcome::Renamed, Reason::None, "Song -"},
        NameRow{"TrailingDotsCut", "Song...", Outcome::Renamed, Reason::None, "Song"},
        NameRow{"OnlyDotsAndBlanks", ". .", Outcome::Refused, Reason::NameEmpty, "song"},
        NameRow{"DeviceName", "AUX", Outcome::Refused, Reason::NameIsDevice, "song"},
        NameRow{"DeviceNameWithExtension", "com1.txt", Outcome::Refused, Reason::NameIsDevice,
                "song"},
        NameRow{"DeviceNameInsideATitle", "AUX Song", Outcome::Renamed, Reason::None, "AUX Song"}),
    [](const testing::TestParamInfo<NameRow>& info) { return info.param.label; });
#else
INSTANTIATE_TEST_SUITE_P(
    Posix, SystemNames,
    testing::Values(
        NameRow{"TrailingBlankKept", "Song - ", Outcome::Renamed, Reason::None, "Song - "},
        NameRow{"TrailingDotsKept", "Song...", Outcome::Renamed, Reason::None, "Song..."},
        NameRow{"DeviceNameIsAName", "AUX", Outcome::Renamed, Reason::None, "AUX"}),
    [](const testing::TestParamInfo<NameRow>& info) { return info.param.label; });
#endif

}  // namespace
