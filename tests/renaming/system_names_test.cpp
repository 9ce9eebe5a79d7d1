// Names the system treats apart: Windows cuts trailing dots and blanks, keeps device names for
// itself, counts a name's length in UTF-16 units and ignores letter case; POSIX takes names as
// they are and counts bytes. What the batch reports is what ends up on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "renaming/batch_rename.h"
#include "renaming/dry_run.h"
#include "tests/support/renaming_print.h"
#include "tests/support/temp_folder.h"
#include "tests/support/utf8_path.h"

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
        // Cut as Windows stores them, so a library keeps its names between systems.
        NameRow{"TrailingBlankCut", "Song - ", Outcome::Renamed, Reason::None, "Song -"},
        NameRow{"TrailingDotsCut", "Song...", Outcome::Renamed, Reason::None, "Song"},
        NameRow{"LeadingBlanksCut", "  Song", Outcome::Renamed, Reason::None, "Song"},
        NameRow{"DeviceNameIsAName", "AUX", Outcome::Renamed, Reason::None, "AUX"}),
    [](const testing::TestParamInfo<NameRow>& info) { return info.param.label; });
#endif

// A file system that holds each name to the rules it is given, whatever system the test runs
// on: charts are read from the disk, the parent folder holds the names in existing (compared as
// they are spelt), and renames are only recorded.
class RulesFileSystem : public host::FileSystem {
  public:
    RulesFileSystem(host::NameRules rules, std::set<fs::path> existing)
        : rules_(rules), existing_(std::move(existing)) {}

    host::FileTest TestFile(const fs::path& path) override {
        return host::SystemFileSystem().TestFile(path);
    }
    bool Exists(const fs::path& path) override { return existing_.count(path.filename()) != 0; }
    std::unique_ptr<naming::ByteSource> OpenChart(const fs::path& path) override {
        return host::SystemFileSystem().OpenChart(path);
    }
    host::RenameResult RenameFolder(const fs::path& from, const fs::path& to) override {
        renames.emplace_back(from, to);
        return {};
    }
    host::NameRules Rules(const fs::path& /*folder*/) override { return rules_; }
    // The renames are only recorded: no folder has an identity to keep.
    std::optional<host::FolderIdentity> Identify(const fs::path& /*folder*/) override {
        return std::nullopt;
    }

    std::vector<std::pair<fs::path, fs::path>> renames;

  private:
    host::NameRules rules_;
    std::set<fs::path> existing_;
};

struct Expected {
    Reason reason;     // None: renamed
    std::string name;  // the new name (UTF-8), when renamed
};

struct RulesRow {
    const char* label;
    std::string title;  // the chart's #TITLE (code page 932 or UTF-8); the template is "3"
    Expected posix;
    Expected windows;
    std::string other = {};      // a further entry beside the folder "song", when set
    bool byteOrderMark = false;  // the chart starts with UTF-8's byte-order mark
};

// Rows that run once with each system's rules.
struct RulesCase {
    RulesRow row;
    bool windows;
};

void PrintTo(const RulesCase& rulesCase, std::ostream* out) {
    *out << (rulesCase.windows ? "Windows " : "Posix ") << rulesCase.row.label;
}

class NameRulesOnAnySystem : public testing::TestWithParam<RulesCase> {
  protected:
    TempFolder root_;
};

// The rules come from the file system the folder is on, so both systems' rules can be run here;
// the dry run, which asks the real file system, says the same.
TEST_P(NameRulesOnAnySystem, JudgeTheNameAsTheFoldersSystemWould) {
    const RulesRow& row = GetParam().row;
    const Expected& expected = GetParam().windows ? row.windows : row.posix;
    const host::NameRules rules =
        GetParam().windows ? host::WindowsNameRules() : host::PosixNameRules();
    const fs::path chart =
        root_.Write("song/a.bms", std::string(row.byteOrderMark ? "\xEF\xBB\xBF" : "") + "#TITLE " +
                                      row.title + "\r\n");
    std::set<fs::path> existing{"song"};
    if (!row.other.empty()) {
        existing.insert(Utf8Path(row.other));
    }
    RulesFileSystem fileSystem(rules, existing);
    renaming::DryRunFileSystem dryRun(fileSystem);
    const auto nameTemplate = renaming::Cp932Template("3");

    const auto dry = renaming::RenameFolders({{chart}}, nameTemplate, dryRun);
    const auto applied = renaming::RenameFolders({{chart}}, nameTemplate, fileSystem);

    for (const renaming::BatchReport* report : {&dry, &applied}) {
        ASSERT_EQ(report->entries.size(), 1u);
        const renaming::EntryReport& entry = report->entries[0];
        EXPECT_EQ(entry.reason, expected.reason);
        EXPECT_EQ(Utf8(entry.target.filename()), expected.name);
    }
    ASSERT_EQ(fileSystem.renames.size(), expected.reason == Reason::None ? 1u : 0u);
    if (!fileSystem.renames.empty()) {
        EXPECT_EQ(fileSystem.renames[0].second,
                  chart.parent_path().parent_path() / Utf8Path(expected.name));
    }
}

const std::string kHundredA = [] {
    std::string title;
    for (int i = 0; i < 100; ++i) {
        title += "\x82\xA0";  // あ in code page 932: 3 bytes in UTF-8, 1 UTF-16 unit
    }
    return title;
}();
const std::string kHundredAUtf8 = [] {
    std::string name;
    for (int i = 0; i < 100; ++i) {
        name += "\xE3\x81\x82";
    }
    return name;
}();

const RulesRow kRulesRows[] = {
    // Cut on every system, as Windows stores names: the name is empty before it is judged.
    {"TrailingDotsAndBlanks", "Song. . ", {Reason::None, "Song"}, {Reason::None, "Song"}},
    {"OnlyDots", "...", {Reason::NameEmpty, ""}, {Reason::NameEmpty, ""}},
    {"DeviceName", "AUX", {Reason::None, "AUX"}, {Reason::NameIsDevice, ""}},
    {"DeviceNameWithExtension", "com1.txt", {Reason::None, "com1.txt"}, {Reason::NameIsDevice, ""}},
    // A UTF-8 chart, marked as such: without the mark, "¹" beside a letter reads as the
    // half-width katakana ﾂｹ of code page 932. The superscript counts as a port digit.
    {"DeviceNameWithSuperscript",
     "COM\xC2\xB9",
     {Reason::None, "COM\xC2\xB9"},
     {Reason::NameIsDevice, ""},
     {},
     true},
    // A chart's "\" and ":" become look-alikes before any rule sees them, and the second byte
    // of ソ (83 5C) is no separator under either system's rules.
    {"BackslashAndColonFromTheChart",
     "a\\b:c",
     {Reason::None,
      "a\xEF\xBF\xA5"
      "b\xEF\xBC\x9A"
      "c"},
     {Reason::None,
      "a\xEF\xBF\xA5"
      "b\xEF\xBC\x9A"
      "c"}},
    {"SecondByteIsBackslash",
     "\x83\x5C",
     {Reason::None, "\xE3\x82\xBD"},
     {Reason::None, "\xE3\x82\xBD"}},
    // "SONG" beside "song" is another folder where case counts, and the folder itself where it
    // does not, so there it is renamed to its name in other letter case.
    {"OtherLetterCase", "SONG", {Reason::TargetExists, "SONG"}, {Reason::None, "SONG"}, "SONG"},
    // 300 bytes, but 100 UTF-16 units.
    {"LongInBytesOnly", kHundredA, {Reason::NameTooLong, ""}, {Reason::None, kHundredAUtf8}},
    {"TooLongForBoth", std::string(256, 'a'), {Reason::NameTooLong, ""}, {Reason::NameTooLong, ""}},
};

std::vector<RulesCase> RulesCases() {
    std::vector<RulesCase> cases;
    for (const RulesRow& row : kRulesRows) {
        cases.push_back({row, false});
        cases.push_back({row, true});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BothSystems, NameRulesOnAnySystem, testing::ValuesIn(RulesCases()),
                         [](const testing::TestParamInfo<RulesCase>& info) {
                             return std::string(info.param.windows ? "Windows" : "Posix") +
                                    info.param.row.label;
                         });

}  // namespace
