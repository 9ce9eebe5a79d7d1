// The dry run, the batch and its undo on small real trees whose listed paths name folders in
// every way the system takes them: directly, through "." and "..", through symbolic links, and
// through folders the same batch renamed. The three must agree: the dry run says what the batch
// then does, and the undo gives the tree back exactly.
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renaming/batch_rename.h"
#include "renaming/dry_run.h"
#include "renaming/log_recorder.h"
#include "renaming/undo.h"
#include "tests/support/listing.h"
#include "tests/support/log_reporter.h"
#include "tests/support/posix_only.h"
#include "tests/support/renaming_print.h"
#include "tests/support/temp_folder.h"
#include "tests/support/utf8_path.h"

namespace {

namespace fs = std::filesystem;
using renaming::Outcome;
using renaming::Reason;

const renaming::NameTemplate kTitleTemplate = renaming::Cp932Template("3");

std::string Chart(const std::string& title) {
    return "#TITLE " + title + "\r\n#BPM 150\r\n";
}

// One entry's outcome, and its folder and target relative to the tree ("" when there is none).
struct Entry {
    Outcome outcome;
    Reason reason;
    std::string folder;
    std::string target;
    bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& entry) {
    return out << "{" << testing::PrintToString(entry.outcome) << ", "
               << testing::PrintToString(entry.reason) << ", \"" << entry.folder << "\", \""
               << entry.target << "\"}";
}

// A path of the report relative to root, "/" between its parts; "" for none, the whole path
// when it lies outside root.
std::string Relative(const fs::path& path, const fs::path& root) {
    if (path.empty()) {
        return {};
    }
    const std::string text = GenericUtf8(path);
    const std::string base = GenericUtf8(root) + "/";
    return text.rfind(base, 0) == 0 ? text.substr(base.size()) : text;
}

std::vector<Entry> Entries(const renaming::BatchReport& report, const fs::path& root) {
    std::vector<Entry> entries;
    for (const renaming::EntryReport& entry : report.entries) {
        entries.push_back({entry.outcome, entry.reason, Relative(entry.folder, root),
                           Relative(entry.target, root)});
    }
    return entries;
}

struct ThreeWaysRow {
    const char* label;
    std::function<void(const TempFolder&)> make;
    std::vector<std::string> list;  // relative to the tree, taken as they are written
    std::vector<Entry> entries;     // folders and targets as the system resolves them
    std::string after;              // the tree's Listing after the batch
};

void PrintTo(const ThreeWaysRow& row, std::ostream* out) {
    *out << row.label;
}

class ThreeWays : public testing::TestWithParam<ThreeWaysRow> {
  protected:
    TempFolder tree_;
};

TEST_P(ThreeWays, DryRunBatchAndUndoAgree) {
    const ThreeWaysRow& row = GetParam();
    row.make(tree_);
    if (IsSkipped()) {
        return;
    }
    // The folders are recorded as the system resolves them, the temporary folder's own path
    // included.
    const fs::path root = fs::canonical(tree_.path());
    std::vector<renaming::ChartEntry> list;
    for (const std::string& chart : row.list) {
        list.push_back({fs::path(tree_.path().native() + fs::path::string_type(1, '/') +
                                 Utf8Path(chart).native())});
    }
    const std::string before = Listing(tree_.path());

    std::ostringstream dryLog;
    LogReporter dryRecorder(dryLog, false);
    renaming::DryRunFileSystem dryRun(host::SystemFileSystem());
    const renaming::BatchReport dry =
        renaming::RenameFolders(list, kTitleTemplate, dryRun, &dryRecorder);
    ASSERT_EQ(Listing(tree_.path()), before) << "the dry run changed the tree";

    std::ostringstream log;
    LogReporter recorder(log, true);
    const renaming::BatchReport applied =
        renaming::RenameFolders(list, kTitleTemplate, host::SystemFileSystem(), &recorder);

    EXPECT_TRUE(applied.completed()) << applied.stopMessage;
    EXPECT_EQ(Entries(applied, root), row.entries);
    EXPECT_EQ(Entries(dry, root), Entries(applied, root)) << "the dry run foresaw otherwise";
    EXPECT_EQ(dryLog.str(), log.str());
    EXPECT_EQ(Listing(tree_.path()), row.after);

    std::istringstream in(log.str());
    const renaming::UndoReport undo =
        renaming::UndoRenames(renaming::ReadUndoLog(in, "log"), host::SystemFileSystem());
    EXPECT_FALSE(undo.HasFailures());
    EXPECT_EQ(Listing(tree_.path()), before) << "the undo left the tree changed";
}

// Makes a symbolic link at where, leading to target as written (relative to the link's folder).
[[maybe_unused]] void Link(const TempFolder& tree, const std::string& target,
                           const std::string& where) {
    fs::create_symlink(Utf8Path(target), tree / where);
}

[[maybe_unused]] void SkipWithoutLinks(const TempFolder&) {
    GTEST_SKIP() << "mingw makes no symbolic links";
}

INSTANTIATE_TEST_SUITE_P(
    Trees, ThreeWays,
    testing::Values(
        ThreeWaysRow{"Plain",
                     [](const TempFolder& t) { t.Write("song/a.bms", Chart("Tune")); },
                     {"song/a.bms"},
                     {{Outcome::Renamed, Reason::None, "song", "Tune"}},
                     "Tune/\nTune/a.bms = " + Chart("Tune") + "\n"},
        // The chart in a folder of a folder renamed just before is followed there, and its own
        // folder renamed inside the new name.
        ThreeWaysRow{"NestedChartFolder",
                     [](const TempFolder& t) {
                         t.Write("song/a.bms", Chart("Tune"));
                         t.Write("song/sabun/b.bms", Chart("Extra"));
                     },
                     {"song/a.bms", "song/sabun/b.bms"},
                     {{Outcome::Renamed, Reason::None, "song", "Tune"},
                      {Outcome::Renamed, Reason::None, "Tune/sabun", "Tune/Extra"}},
                     "Tune/\nTune/Extra/\nTune/Extra/b.bms = " + Chart("Extra") +
                         "\nTune/a.bms = " + Chart("Tune") + "\n"},
        // "lib/songA/../songB" given after songA was renamed: followed through songA's new
        // name, and recorded as the system resolves it.
        ThreeWaysRow{"DotDotThroughARenamedFolder",
                     [](const TempFolder& t) {
                         t.Write("lib/songA/a.bms", Chart("First"));
                         t.Write("lib/songB/c.bms", Chart("Second"));
                     },
                     {"lib/songA/a.bms", "lib/songA/../songB/c.bms"},
                     {{Outcome::Renamed, Reason::None, "lib/songA", "lib/First"},
                      {Outcome::Renamed, Reason::None, "lib/songB", "lib/Second"}},
                     "lib/\nlib/First/\nlib/First/a.bms = " + Chart("First") +
                         "\nlib/Second/\nlib/Second/c.bms = " + Chart("Second") + "\n"},
        // "lib/songB/../songA" names songA itself, which the first entry renamed.
        ThreeWaysRow{"DotDotToAFolderRenamedEarlier",
                     [](const TempFolder& t) {
                         t.Write("lib/songA/a.bms", Chart("First"));
                         t.Write("lib/songA/x.bms", Chart("Other"));
                         t.MakeFolder("lib/songB");
                     },
                     {"lib/songA/a.bms", "lib/songB/../songA/x.bms"},
                     {{Outcome::Renamed, Reason::None, "lib/songA", "lib/First"},
                      {Outcome::Skipped, Reason::FolderRenamedEarlier, "lib/songA", "lib/First"}},
                     "lib/\nlib/First/\nlib/First/a.bms = " + Chart("First") +
                         "\nlib/First/x.bms = " + Chart("Other") + "\nlib/songB/\n"},
        ThreeWaysRow{"DotPart",
                     [](const TempFolder& t) { t.Write("song/a.bms", Chart("Tune")); },
                     {"song/./a.bms"},
                     {{Outcome::Renamed, Reason::None, "song", "Tune"}},
                     "Tune/\nTune/a.bms = " + Chart("Tune") + "\n"},
        ThreeWaysRow{
            "TwoEntriesOfOneFolder",
            [](const TempFolder& t) {
                t.Write("song/a.bms", Chart("Tune"));
                t.Write("song/b.bms", Chart("Other"));
            },
            {"song/a.bms", "song/b.bms"},
            {{Outcome::Renamed, Reason::None, "song", "Tune"},
             {Outcome::Skipped, Reason::FolderRenamedEarlier, "song", "Tune"}},
            "Tune/\nTune/a.bms = " + Chart("Tune") + "\nTune/b.bms = " + Chart("Other") + "\n"},
        // The same folder once through "." and once plainly: one folder, renamed once.
        ThreeWaysRow{
            "OneFolderWithAndWithoutADotPart",
            [](const TempFolder& t) {
                t.Write("song/a.bms", Chart("Tune"));
                t.Write("song/b.bms", Chart("Other"));
            },
            {"song/./a.bms", "song/b.bms"},
            {{Outcome::Renamed, Reason::None, "song", "Tune"},
             {Outcome::Skipped, Reason::FolderRenamedEarlier, "song", "Tune"}},
            "Tune/\nTune/a.bms = " + Chart("Tune") + "\nTune/b.bms = " + Chart("Other") + "\n"},
        // The recorded parent holds no link: the folder renamed is the one the link leads to.
        ThreeWaysRow{"LinkInTheParentPath",
                     BFR_POSIX_ONLY(SkipWithoutLinks,
                                    [](const TempFolder& t) {
                                        t.Write("lib/song/a.bms", Chart("Tune"));
                                        Link(t, "lib", "shelf");
                                    }),
                     {"shelf/song/a.bms"},
                     {{Outcome::Renamed, Reason::None, "lib/song", "lib/Tune"}},
                     "lib/\nlib/Tune/\nlib/Tune/a.bms = " + Chart("Tune") + "\nshelf -> lib\n"},
        // The same folder directly and then through a linked parent: renamed once.
        ThreeWaysRow{"FolderAgainThroughALinkedParent",
                     BFR_POSIX_ONLY(SkipWithoutLinks,
                                    [](const TempFolder& t) {
                                        t.Write("lib/song/a.bms", Chart("Tune"));
                                        Link(t, "lib", "shelf");
                                    }),
                     {"lib/song/a.bms", "shelf/song/a.bms"},
                     {{Outcome::Renamed, Reason::None, "lib/song", "lib/Tune"},
                      {Outcome::Skipped, Reason::FolderRenamedEarlier, "lib/song", "lib/Tune"}},
                     "lib/\nlib/Tune/\nlib/Tune/a.bms = " + Chart("Tune") + "\nshelf -> lib\n"},
        // A link named as the chart's folder is an entry of its own: once its target is renamed,
        // it leads nowhere, and its chart is gone.
        ThreeWaysRow{"FolderAndThenALinkToIt",
                     BFR_POSIX_ONLY(SkipWithoutLinks,
                                    [](const TempFolder& t) {
                                        t.Write("lib/song/a.bms", Chart("Tune"));
                                        Link(t, "song", "lib/link");
                                    }),
                     {"lib/song/a.bms", "lib/link/a.bms"},
                     {{Outcome::Renamed, Reason::None, "lib/song", "lib/Tune"},
                      {Outcome::Skipped, Reason::NoSuchFile, "", ""}},
                     "lib/\nlib/Tune/\nlib/Tune/a.bms = " + Chart("Tune") + "\nlib/link -> song\n"},
        // Listed first, the link is what is renamed; the folder it leads to then finds its name
        // taken.
        ThreeWaysRow{
            "LinkToAFolderAndThenTheFolder",
            BFR_POSIX_ONLY(SkipWithoutLinks,
                           [](const TempFolder& t) {
                               t.Write("lib/song/a.bms", Chart("Tune"));
                               Link(t, "song", "lib/link");
                           }),
            {"lib/link/a.bms", "lib/song/a.bms"},
            {{Outcome::Renamed, Reason::None, "lib/link", "lib/Tune"},
             {Outcome::Failed, Reason::TargetExists, "lib/song", "lib/Tune"}},
            "lib/\nlib/Tune -> song\nlib/song/\nlib/song/a.bms = " + Chart("Tune") + "\n"}),
    [](const testing::TestParamInfo<ThreeWaysRow>& info) { return info.param.label; });

}  // namespace
