// The batch folder rename on real folder trees, and on a scripted file system for what a real
// one cannot show (the file system root, failing renames, unexpected errors).
#include "renaming/batch_rename.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/time.h>
#endif

#include <algorithm>
#include <atomic>
#include <functional>
#include <new>
#include <set>

#include <gtest/gtest.h>

#include "host/cp932.h"
#include "naming/bms_header.h"
#include "renaming/dry_run.h"
#include "tests/support/hex.h"
#include "tests/support/listing.h"
#include "tests/support/posix_only.h"
#include "tests/support/renaming_print.h"
#include "tests/support/scripted_file_system.h"
#include "tests/support/temp_folder.h"
#include "tests/support/utf8_path.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using renaming::ChartEntry;
using renaming::Outcome;
using renaming::Reason;

const renaming::NameTemplate kDefaultTemplate = renaming::Cp932Template("1 [2] 3 - 5");
const renaming::NameTemplate kTitleTemplate = renaming::Cp932Template("3");
// What the default template makes of Foo, Bar, Baz and level 3, as a native name.
const std::string kFooName = "Foo [Bar] Baz - ★★★☆☆☆";

// A chart with CR LF line ends; values are code page 932 bytes.
std::string Chart(std::string_view artist, std::string_view genre, std::string_view title,
                  std::string_view level) {
    std::string text;
    text.append("#ARTIST ").append(artist).append("\r\n");
    text.append("#GENRE ").append(genre).append("\r\n");
    text.append("#TITLE ").append(title).append("\r\n");
    text.append("#PLAYLEVEL ").append(level).append("\r\n");
    text.append("#BPM 150\r\n#WAV01 kick.wav\r\n");
    return text;
}

const std::string kFooChart = Chart("Foo", "Bar", "Baz", "3");

struct Result {
    Outcome outcome;
    Reason reason;
    bool operator==(const Result&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Result& result) {
    return out << "{" << testing::PrintToString(result.outcome) << ", "
               << testing::PrintToString(result.reason) << "}";
}

std::vector<Result> Results(const renaming::BatchReport& report) {
    std::vector<Result> results;
    for (const auto& entry : report.entries) {
        results.push_back({entry.outcome, entry.reason});
    }
    return results;
}

// One walk over a real tree: what to make, what to list, what must come out.
struct WalkRow {
    const char* label;
    std::function<void(const TempFolder&)> make;
    std::vector<std::string> list;  // relative to the temporary folder
    std::string nameTemplate;       // code page 932
    std::vector<Result> results;
    std::vector<std::string> tree;  // after the walk
};

class Walk : public testing::TestWithParam<WalkRow> {
  protected:
    TempFolder root_;
};

TEST_P(Walk, RenamesEachChartFolderOnce) {
    const WalkRow& row = GetParam();
    row.make(root_);
    if (IsSkipped()) {
        return;
    }
    std::vector<ChartEntry> list;
    for (const std::string& chart : row.list) {
        list.push_back({root_ / chart});
    }

    const renaming::BatchReport report = renaming::RenameFolders(
        list, renaming::Cp932Template(row.nameTemplate), host::SystemFileSystem());

    EXPECT_TRUE(report.completed()) << report.stopMessage;
    EXPECT_EQ(Results(report), row.results);
    EXPECT_EQ(Tree(root_.path()), row.tree);
}

void OneSong(const TempFolder& t) {
    t.Write("song/a.bms", kFooChart);
}

// A chart whose header gives title alone, for the template "3".
std::function<void(const TempFolder&)> TitledSong(std::string title) {
    return [title](const TempFolder& t) {
        t.Write("song/a.bms", "#TITLE " + title + "\r\n#BPM 150\r\n");
    };
}

const std::string kLongTitle = std::string(999, 'a') + "\x82\xA0";  // cut after 0x82

INSTANTIATE_TEST_SUITE_P(
    Trees, Walk,
    testing::Values(
        WalkRow{"EmptyList", OneSong, {}, "1 [2] 3 - 5", {}, {"song/", "song/a.bms"}},
        WalkRow{"OneChart",
                OneSong,
                {"song/a.bms"},
                "1 [2] 3 - 5",
                {{Outcome::Renamed, Reason::None}},
                {kFooName + "/", kFooName + "/a.bms"}},
        WalkRow{
            "TwoChartsOfOneFolder",
            [](const TempFolder& t) {
                t.Write("song/a.bms", kFooChart);
                t.Write("song/b.bms", Chart("Other", "X", "Y", "1"));
            },
            {"song/a.bms", "song/b.bms"},
            "1 [2] 3 - 5",
            {{Outcome::Renamed, Reason::None}, {Outcome::Skipped, Reason::FolderRenamedEarlier}},
            {kFooName + "/", kFooName + "/a.bms", kFooName + "/b.bms"}},
        // None of the four keywords: no chart, so no rename.
        WalkRow{"FileThatIsNoChart",
                [](const TempFolder& t) { t.Write("song/readme.txt", "just some notes\r\n"); },
                {"song/readme.txt"},
                "1 [2] 3 - 5",
                {{Outcome::Refused, Reason::NoChartHeader}},
                {"song/", "song/readme.txt"}},
        WalkRow{"NameIsAlreadyTheFolderName",
                [](const TempFolder& t) { t.Write(kFooName + "/a.bms", kFooChart); },
                {kFooName + "/a.bms"},
                "1 [2] 3 - 5",
                {{Outcome::Unchanged, Reason::None}},
                {kFooName + "/", kFooName + "/a.bms"}},
        WalkRow{"TargetIsAnEmptyFolder",
                [](const TempFolder& t) {
                    OneSong(t);
                    t.MakeFolder(kFooName);
                },
                {"song/a.bms"},
                "1 [2] 3 - 5",
                {{Outcome::Failed, Reason::TargetExists}},
                {kFooName + "/", "song/", "song/a.bms"}},
        WalkRow{"TargetIsAFile",
                [](const TempFolder& t) {
                    OneSong(t);
                    t.Write(kFooName, "notes");
                },
                {"song/a.bms"},
                "1 [2] 3 - 5",
                {{Outcome::Failed, Reason::TargetExists}},
                {kFooName, "song/", "song/a.bms"}},
        WalkRow{"TwoFoldersGetTheSameName",
                [](const TempFolder& t) {
                    t.Write("one/a.bms", kFooChart);
                    t.Write("two/a.bms", kFooChart);
                },
                {"one/a.bms", "two/a.bms"},
                "1 [2] 3 - 5",
                {{Outcome::Renamed, Reason::None}, {Outcome::Failed, Reason::TargetExists}},
                {kFooName + "/", kFooName + "/a.bms", "two/", "two/a.bms"}},
        WalkRow{"MissingAndFolderEntries",
                OneSong,
                {"gone/a.bms", "song", "song/a.bms"},
                "1 [2] 3 - 5",
                {{Outcome::Skipped, Reason::NoSuchFile},
                 {Outcome::Skipped, Reason::NotAFile},
                 {Outcome::Renamed, Reason::None}},
                {kFooName + "/", kFooName + "/a.bms"}},
        // Listing a FIFO must neither block the walk nor rename its folder.
        WalkRow{"Fifo",
                BFR_POSIX_ONLY([](const TempFolder&) { GTEST_SKIP() << "FIFOs are POSIX"; },
                               [](const TempFolder& t) {
                                   OneSong(t);
                                   t.MakeFolder("pipe");
                                   EXPECT_EQ(mkfifo((t / "pipe/a.bms").c_str(), 0600), 0);
                               }),
                {"pipe/a.bms", "song/a.bms"},
                "1 [2] 3 - 5",
                {{Outcome::Skipped, Reason::NotAFile}, {Outcome::Renamed, Reason::None}},
                {kFooName + "/", kFooName + "/a.bms", "pipe/", "pipe/a.bms"}},
        // Something is there, but the system will not let it be looked at: that is no missing
        // chart but one that cannot be read, with the system's reason.
        WalkRow{"PathLongerThanTheSystemTakes",
                BFR_POSIX_ONLY(
                    [](const TempFolder&) { GTEST_SKIP() << "long paths are whole on Windows"; },
                    [](const TempFolder& t) { t.MakeFolder(std::string(250, 'd')); }),
                {std::string(250, 'd') + "/" +
                 [] {
                     std::string deep;
                     for (int i = 0; i < 20; ++i) {
                         deep += std::string(250, 'e') + "/";
                     }
                     return deep;
                 }() +
                 "a.bms"},
                "1 [2] 3 - 5",
                {{Outcome::ReadFailure, Reason::ChartUnreadable}},
                {std::string(250, 'd') + "/"}},
        WalkRow{"DanglingLink",
                BFR_POSIX_ONLY(
                    [](const TempFolder&) { GTEST_SKIP() << "mingw makes no symbolic links"; },
                    [](const TempFolder& t) {
                        t.MakeFolder("song");
                        fs::create_symlink(t / "nowhere.bms", t / "song/a.bms");
                    }),
                {"song/a.bms"},
                "1 [2] 3 - 5",
                {{Outcome::Skipped, Reason::NotAFile}},
                {"song/", "song/a.bms"}},
        // The folder renamed is the one holding the link, not the one holding the chart.
        WalkRow{"ChartReachedThroughLink",
                BFR_POSIX_ONLY(
                    [](const TempFolder&) { GTEST_SKIP() << "mingw makes no symbolic links"; },
                    [](const TempFolder& t) {
                        t.Write("store/real.bms", kFooChart);
                        t.MakeFolder("song");
                        fs::create_symlink(t / "store/real.bms", t / "song/a.bms");
                    }),
                {"song/a.bms"},
                "1 [2] 3 - 5",
                {{Outcome::Renamed, Reason::None}},
                {kFooName + "/", kFooName + "/a.bms", "store/", "store/real.bms"}},
        WalkRow{"SlashInTitleIsSubstituted",
                TitledSong("AC/DC"),
                {"song/a.bms"},
                "3",
                {{Outcome::Renamed, Reason::None}},
                {"AC／DC/", "AC／DC/a.bms"}},
        WalkRow{"EmptyName",
                OneSong,
                {"song/a.bms"},
                "0",
                {{Outcome::Refused, Reason::NameEmpty}},
                {"song/", "song/a.bms"}},
        // Windows drops trailing dots: ".." is stored as an empty name there.
        WalkRow{"DotDotTitle",
                TitledSong(".."),
                {"song/a.bms"},
                "3",
                // Trailing dots are cut on every system: nothing is left.
                {{Outcome::Refused, Reason::NameEmpty}},
                {"song/", "song/a.bms"}},
        WalkRow{"NulInTitle",
                TitledSong(std::string("a\0b", 3)),
                {"song/a.bms"},
                "3",
                {{Outcome::Refused, Reason::NameControlCharacter}},
                {"song/", "song/a.bms"}},
        WalkRow{"ControlByteInTitle",
                TitledSong("a\x1B[2Jb"),
                {"song/a.bms"},
                "3",
                {{Outcome::Refused, Reason::NameControlCharacter}},
                {"song/", "song/a.bms"}},
        // A lone LF ends a line as CR LF does.
        WalkRow{"LineFeedOnlyChart",
                [](const TempFolder& t) { t.Write("song/a.bms", "#TITLE x\n#ARTIST y\n\0\n"s); },
                {"song/a.bms"},
                "3",
                {{Outcome::Renamed, Reason::None}},
                {"x/", "x/a.bms"}},
        WalkRow{"LoneLeadByteLeftByTheCut",
                TitledSong(kLongTitle),
                {"song/a.bms"},
                "3",
                {{Outcome::Refused, Reason::NameInvalidEncoding}},
                {"song/", "song/a.bms"}},
        // The substitution steps over "\x81/" as one character, so the "/" survives it.
        WalkRow{"LeadByteBeforeSlash",
                TitledSong("\x81/.."),
                {"song/a.bms"},
                "3",
                {{Outcome::Refused, Reason::NameInvalidEncoding}},
                {"song/", "song/a.bms"}}),
    [](const testing::TestParamInfo<WalkRow>& info) { return info.param.label; });

class BatchRename : public testing::Test {
  protected:
    TempFolder root_;
};

TEST_F(BatchRename, SecondRunSkipsEveryRenamedEntry) {
    root_.Write("one/a.bms", kFooChart);
    root_.Write("two/a.bms", Chart("Qux", "Bar", "Baz", "5"));
    const std::vector<ChartEntry> list = {{root_ / "one/a.bms"}, {root_ / "two/a.bms"}};

    const auto first = renaming::RenameFolders(list, kDefaultTemplate, host::SystemFileSystem());
    const std::vector<std::string> tree = Tree(root_.path());
    const auto second = renaming::RenameFolders(list, kDefaultTemplate, host::SystemFileSystem());

    EXPECT_EQ(Results(first), (std::vector<Result>{{Outcome::Renamed, Reason::None},
                                                   {Outcome::Renamed, Reason::None}}));
    EXPECT_EQ(Results(second), (std::vector<Result>{{Outcome::Skipped, Reason::NoSuchFile},
                                                    {Outcome::Skipped, Reason::NoSuchFile}}));
    EXPECT_EQ(Tree(root_.path()), tree);
    EXPECT_FALSE(second.HasFailures());
}

TEST_F(BatchRename, ReportsFolderAndTargetAsNativePaths) {
    root_.Write("曲ソ/a.bms", kFooChart);
    const auto report = renaming::RenameFolders({{root_ / "曲ソ/a.bms"}}, kDefaultTemplate,
                                                host::SystemFileSystem());
    ASSERT_EQ(report.entries.size(), 1u);
    const renaming::EntryReport& entry = report.entries[0];
    EXPECT_EQ(entry.chart, root_ / "曲ソ/a.bms");
    EXPECT_EQ(Hex(Utf8(entry.folder)), Hex(Utf8(root_ / "曲ソ")));
    EXPECT_EQ(Hex(Utf8(entry.target)), Hex(Utf8(root_ / kFooName)));
}

TEST_F(BatchRename, NeverTouchesACutPath) {
    root_.Write("song/a.bms", kFooChart);
    const auto report = renaming::RenameFolders({{root_ / "song/a.bms", true}}, kDefaultTemplate,
                                                host::SystemFileSystem());
    EXPECT_EQ(Results(report), (std::vector<Result>{{Outcome::Refused, Reason::PathCut}}));
    EXPECT_EQ(Tree(root_.path()), (std::vector<std::string>{"song/", "song/a.bms"}));
    EXPECT_TRUE(report.HasFailures());
}

TEST_F(BatchRename, TellsTheReporterAboutEveryEntryInOrder) {
    root_.Write("one/a.bms", kFooChart);
    struct Recorder : renaming::Reporter {
        std::vector<std::string> calls;
        renaming::RecordFailure EntryDone(std::size_t index, std::size_t count,
                                          const renaming::EntryReport& entry) override {
            calls.push_back(std::to_string(index) + "/" + std::to_string(count) + " " +
                            entry.chart.filename().string());
            return std::nullopt;
        }
    } recorder;
    renaming::RenameFolders({{root_ / "one/a.bms"}, {root_ / "one/b.bms"}}, kDefaultTemplate,
                            host::SystemFileSystem(), &recorder);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"0/2 a.bms", "1/2 b.bms"}));
}

// Where a listed path puts its folder and target, without any real file behind it.
struct PathRow {
    const char* label;
    std::string chart;
    Reason reason;  // None: renamed
    std::string folder;
    std::string target;
};

class ChartPaths : public testing::TestWithParam<PathRow> {
  protected:
    TempFolder root_;
};

TEST_P(ChartPaths, SplitOnTheLastSlash) {
    const PathRow& row = GetParam();
    const fs::path chart = Utf8Path(row.chart);
    const fs::path folder = Utf8Path(row.folder);
    const fs::path target = Utf8Path(row.target);
    ScriptedFileSystem fileSystem;
    fileSystem.charts.insert(chart);
    fileSystem.readable = root_.Write("chart.bms", kFooChart);
    fileSystem.renameAnswer = [](std::size_t) { return host::RenameResult{}; };

    const auto report = renaming::RenameFolders({{chart}}, kTitleTemplate, fileSystem);

    ASSERT_EQ(report.entries.size(), 1u);
    const renaming::EntryReport& entry = report.entries[0];
    EXPECT_EQ(entry.reason, row.reason);
    EXPECT_EQ(entry.folder.native(), folder.native());
    EXPECT_EQ(entry.target.native(), target.native());
    if (row.reason == Reason::None) {
        ASSERT_EQ(fileSystem.renames.size(), 1u);
        EXPECT_EQ(fileSystem.renames[0].first.native(), folder.native());
        EXPECT_EQ(fileSystem.renames[0].second.native(), target.native());
    } else {
        EXPECT_TRUE(fileSystem.renames.empty());
    }
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(
    Delimiters, ChartPaths,
    testing::Values(
        PathRow{"DrivePath", "D:\\bms\\song\\a.bms", Reason::None, "D:\\bms\\song", "D:\\bms\\Baz"},
        PathRow{"ForwardSlashes", "D:/bms/song/a.bms", Reason::None, "D:/bms/song", "D:/bms/Baz"},
        PathRow{"MixedSeparators", "D:\\bms/song\\a.bms", Reason::None, "D:\\bms/song",
                "D:\\bms/Baz"},
        PathRow{"Relative", "song\\a.bms", Reason::None, "song", "Baz"},
        PathRow{"JapaneseFolder", "D:\\曲\\ソ\\a.bms", Reason::None, "D:\\曲\\ソ", "D:\\曲\\Baz"},
        // "D:song" is song in the working folder of drive D: its parent is "D:".
        PathRow{"DriveRelative", "D:song\\a.bms", Reason::None, "D:song", "D:Baz"},
        PathRow{"NetworkShare", "\\\\nas\\bms\\song\\a.bms", Reason::None, "\\\\nas\\bms\\song",
                "\\\\nas\\bms\\Baz"},
        PathRow{"ExtendedPath", "\\\\?\\D:\\bms\\song\\a.bms", Reason::None, "\\\\?\\D:\\bms\\song",
                "\\\\?\\D:\\bms\\Baz"},
        // Roots: a drive, a network share, with or without the "\\?\" prefix.
        PathRow{"DriveRoot", "D:\\a.bms", Reason::NoParentFolder, "D:\\", ""},
        PathRow{"DriveWorkingFolder", "D:a.bms", Reason::NoParentFolder, "D:", ""},
        PathRow{"RootOfTheWorkingDrive", "\\a.bms", Reason::NoParentFolder, "\\", ""},
        PathRow{"ShareRoot", "\\\\nas\\bms\\a.bms", Reason::NoParentFolder, "\\\\nas\\bms", ""},
        PathRow{"ServerAlone", "\\\\nas\\a.bms", Reason::NoParentFolder, "\\\\nas", ""},
        PathRow{"ExtendedDriveRoot", "\\\\?\\D:\\a.bms", Reason::NoParentFolder, "\\\\?\\D:\\", ""},
        PathRow{"ExtendedShareRoot", "\\\\?\\UNC\\nas\\bms\\a.bms", Reason::NoParentFolder,
                "\\\\?\\UNC\\nas\\bms", ""},
        PathRow{"DotDotFolder", "D:\\bms\\song\\..\\a.bms", Reason::NoParentFolder,
                "D:\\bms\\song\\..", ""},
        PathRow{"NulInPath", "D:\\bms\\song\\a.bms\0q\\y.bms"s, Reason::NoSuchFile, "", ""}),
    [](const testing::TestParamInfo<PathRow>& info) { return info.param.label; });
#else
INSTANTIATE_TEST_SUITE_P(
    Delimiters, ChartPaths,
    testing::Values(
        PathRow{"Absolute", "/bms/song/a.bms", Reason::None, "/bms/song", "/bms/Baz"},
        PathRow{"Relative", "song/a.bms", Reason::None, "song", "Baz"},
        PathRow{"RelativeDeeper", "bms/song/a.bms", Reason::None, "bms/song", "bms/Baz"},
        // Only "/" separates on POSIX: a backslash or a colon is part of a name.
        PathRow{"BackslashInFolderName", "/bms/a\\b/a.bms", Reason::None, "/bms/a\\b", "/bms/Baz"},
        PathRow{"ColonInFolderName", "/bms/D:song/a.bms", Reason::None, "/bms/D:song", "/bms/Baz"},
        PathRow{"FileSystemRoot", "/a.bms", Reason::NoParentFolder, "/", ""},
        PathRow{"DoubleSlashRoot", "//a.bms", Reason::NoParentFolder, "//", ""},
        PathRow{"DoubledSlash", "/bms//a.bms", Reason::NoParentFolder, "/bms//", ""},
        PathRow{"NoFolder", "a.bms", Reason::NoParentFolder, "", ""},
        PathRow{"DotFolder", "/bms/./a.bms", Reason::NoParentFolder, "/bms/.", ""},
        PathRow{"DotDotFolder", "/bms/song/../a.bms", Reason::NoParentFolder, "/bms/song/..", ""},
        // The system reads a path only up to a NUL, which would make the chart its own folder.
        PathRow{"NulInPath", std::string("/bms/song/a.bms\0q/y.bms", 23), Reason::NoSuchFile, "",
                ""}),
    [](const testing::TestParamInfo<PathRow>& info) { return info.param.label; });
#endif

struct NameLengthRow {
    const char* label;
    std::size_t maxNameLength;  // of the file system that holds the library
    Reason reason;              // None: renamed
};

class NameLength : public testing::TestWithParam<NameLengthRow> {
  protected:
    TempFolder root_;
};

// A name is held to the limit of the file system it goes to, which each may set lower than the
// usual 255 bytes, and judged before anything is renamed, so the dry run says the same.
TEST_P(NameLength, IsJudgedAgainstTheLimitOfTheFoldersFileSystem) {
    const NameLengthRow& row = GetParam();
    const fs::path chart = root_.Write("lib/song/a.bms", kFooChart);  // named "Baz"
    ScriptedFileSystem fileSystem;
    fileSystem.maxNameLength = row.maxNameLength;
    fileSystem.renameAnswer = [](std::size_t) { return host::RenameResult{}; };
    renaming::DryRunFileSystem dryRun(fileSystem);

    const auto dry = renaming::RenameFolders({{chart}}, kTitleTemplate, dryRun);
    const auto applied = renaming::RenameFolders({{chart}}, kTitleTemplate, fileSystem);

    for (const renaming::BatchReport* report : {&dry, &applied}) {
        ASSERT_EQ(report->entries.size(), 1u);
        EXPECT_EQ(report->entries[0].reason, row.reason);
    }
    ASSERT_FALSE(fileSystem.nameLengthFolders.empty());
    EXPECT_EQ(fileSystem.nameLengthFolders.back(), chart.parent_path());
    EXPECT_EQ(fileSystem.renames.size(), row.reason == Reason::None ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Limits, NameLength,
                         testing::Values(NameLengthRow{"NameAtTheLimit", 3, Reason::None},
                                         NameLengthRow{"NameOverTheLimit", 2, Reason::NameTooLong}),
                         [](const testing::TestParamInfo<NameLengthRow>& info) {
                             return info.param.label;
                         });

TEST_F(BatchRename, ReportsAnUnreadableChartAndRenamesNothing) {
    const fs::path chart = root_.Write("song/a.bms", kFooChart);
    ScriptedFileSystem fileSystem;
    fileSystem.readable = root_ / "gone/a.bms";

    const auto report = renaming::RenameFolders({{chart}}, kDefaultTemplate, fileSystem);

    EXPECT_EQ(Results(report),
              (std::vector<Result>{{Outcome::ReadFailure, Reason::ChartUnreadable}}));
    EXPECT_TRUE(fileSystem.renames.empty());
    EXPECT_TRUE(report.HasFailures());
}

// What the file test saw may change before the chart is opened, and a chart may exist but be out
// of reach: each is a read failure with the system's reason, never a hang or an endless read,
// whoever runs the test (root included).
struct ReadRow {
    const char* label;
    std::function<fs::path(const TempFolder&)> make;  // the chart, the file test says regular
    host::FileTest test;
    std::string message;
};

class UnreadableChart : public testing::TestWithParam<ReadRow> {
  protected:
    TempFolder root_;
};

TEST_P(UnreadableChart, IsAReadFailureWithItsReason) {
    const ReadRow& row = GetParam();
    const fs::path chart = row.make(root_);
    if (chart.empty()) {
        GTEST_SKIP() << "FIFOs and links to devices are POSIX";
    }
    ScriptedFileSystem fileSystem;
    fileSystem.testAnswer = [&row](const fs::path&) { return row.test; };
    // What the system will not let be looked at cannot be opened either.
    if (row.test.kind == host::FileKind::Unreachable) {
        fileSystem.openFailure = row.test.systemMessage;
    }

    const auto report = renaming::RenameFolders({{chart}}, kDefaultTemplate, fileSystem);

    EXPECT_EQ(Results(report),
              (std::vector<Result>{{Outcome::ReadFailure, Reason::ChartUnreadable}}));
    EXPECT_EQ(report.entries[0].systemMessage, row.message);
    EXPECT_TRUE(fileSystem.renames.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Charts, UnreadableChart,
    testing::Values(
        ReadRow{"OutOfReach", [](const TempFolder& t) { return t.Write("song/a.bms", kFooChart); },
                host::FileTest{host::FileKind::Unreachable, "Permission denied"},
                "Permission denied"},
        ReadRow{"SwappedForAFifo",
                BFR_POSIX_ONLY([](const TempFolder&) { return fs::path(); },
                               [](const TempFolder& t) {
                                   t.MakeFolder("song");
                                   EXPECT_EQ(mkfifo((t / "song/a.bms").c_str(), 0600), 0);
                                   return t / "song/a.bms";
                               }),
                host::FileTest{host::FileKind::RegularFile, std::string()}, "not a regular file"},
        ReadRow{"SwappedForALinkToAnEndlessDevice",
                BFR_POSIX_ONLY([](const TempFolder&) { return fs::path(); },
                               [](const TempFolder& t) {
                                   t.MakeFolder("song");
                                   fs::create_symlink("/dev/zero", t / "song/a.bms");
                                   return t / "song/a.bms";
                               }),
                host::FileTest{host::FileKind::RegularFile, std::string()}, "not a regular file"}),
    [](const testing::TestParamInfo<ReadRow>& info) { return info.param.label; });

// The record of a rename comes first: a reporter that cannot record it keeps the folder as it
// is and stops the walk; one that asks to stop is heard between entries.
TEST_F(BatchRename, RecordsBeforeRenamingAndStopsBetweenEntries) {
    for (const char* song : {"one", "two", "three"}) {
        root_.Write(std::string(song) + "/a.bms", Chart("A", "G", "new-" + std::string(song), "1"));
    }
    const std::vector<ChartEntry> list = {
        {root_ / "one/a.bms"}, {root_ / "two/a.bms"}, {root_ / "three/a.bms"}};
    struct Recorder : renaming::Reporter {
        std::size_t failAt = 99;
        std::size_t stopAt = 99;
        std::vector<std::string> calls;
        // Asked from the threads that read ahead too: only the count is shared with them.
        std::atomic<std::size_t> done{0};
        bool StopRequested() override { return done.load() == stopAt; }
        renaming::RecordFailure BeforeRename(std::size_t index,
                                             const renaming::EntryReport& plan) override {
            EXPECT_TRUE(fs::exists(plan.folder)) << "renamed before its record";
            if (index == failAt) {
                return "log is full";
            }
            calls.push_back("record " + std::to_string(index));
            return std::nullopt;
        }
        renaming::RecordFailure EntryDone(std::size_t index, std::size_t,
                                          const renaming::EntryReport&) override {
            calls.push_back("done " + std::to_string(index));
            ++done;
            return std::nullopt;
        }
    };

    Recorder failing;
    failing.failAt = 1;
    const auto failed =
        renaming::RenameFolders(list, kTitleTemplate, host::SystemFileSystem(), &failing);
    EXPECT_EQ(failed.stop, renaming::Stop::RecordFailed);
    EXPECT_EQ(failed.stopMessage, "log is full");
    EXPECT_EQ(failing.calls, (std::vector<std::string>{"record 0", "done 0"}));
    EXPECT_TRUE(fs::exists(root_ / "two")) << "renamed without its record";

    Recorder stopping;
    stopping.stopAt = 1;
    const auto stopped = renaming::RenameFolders({list[1], list[2]}, kTitleTemplate,
                                                 host::SystemFileSystem(), &stopping);
    EXPECT_EQ(stopped.stop, renaming::Stop::Requested);
    EXPECT_EQ(stopped.entries.size(), 1u);
    EXPECT_EQ(Tree(root_.path()),
              (std::vector<std::string>{"new-one/", "new-one/a.bms", "new-two/", "new-two/a.bms",
                                        "three/", "three/a.bms"}));
}

// A chart of endless bytes that never gives the scan what it looks for: a sparse file of a
// terabyte, a bmson whose first string never ends.
class EndlessSource final : public naming::ByteSource {
  public:
    EndlessSource(std::string head, char fill, std::size_t& blocks)
        : head_(std::move(head)), fill_(fill), blocks_(blocks) {}

    std::size_t Read(char* buffer, std::size_t size) override {
        ++blocks_;
        const std::size_t count = std::min(size, head_.size());
        std::copy_n(head_.begin(), count, buffer);
        head_.erase(0, count);
        std::fill(buffer + count, buffer + size, fill_);
        return size;
    }

  private:
    std::string head_;
    char fill_;
    std::size_t& blocks_;
};

struct EndlessRow {
    const char* label;
    const char* chart;
    const char* head;
    char fill;
};

class EndlessChart : public testing::TestWithParam<EndlessRow> {};

// A stop asked while a huge chart is read ends its read at the next block: the walk stops as
// it does between entries, the chart's entry is neither done nor reported, and nothing is
// renamed.
TEST_P(EndlessChart, StopsWithinItsRead) {
    TempFolder root;
    root.Write("first/a.bms", Chart("A", "G", "new-first", "1"));
    struct EndlessCharts final : ScriptedFileSystem {
        std::size_t blocks = 0;
        EndlessRow row{};
        std::unique_ptr<naming::ByteSource> OpenChart(const fs::path& path) override {
            if (path.filename() == row.chart) {
                return std::make_unique<EndlessSource>(row.head, row.fill, blocks);
            }
            return ScriptedFileSystem::OpenChart(path);
        }
    } fileSystem;
    fileSystem.row = GetParam();
    struct StopAfterBlocks final : renaming::Reporter {
        const std::size_t* blocks = nullptr;
        bool StopRequested() override { return *blocks >= 100; }
        renaming::RecordFailure EntryDone(std::size_t, std::size_t,
                                          const renaming::EntryReport&) override {
            return std::nullopt;
        }
    } reporter;
    reporter.blocks = &fileSystem.blocks;
    const fs::path huge = root / "huge" / GetParam().chart;

    const auto report =
        renaming::RenameFolders({{root / "first/a.bms"}, {huge}, {root / "first/a.bms"}},
                                kTitleTemplate, fileSystem, &reporter);

    EXPECT_EQ(report.stop, renaming::Stop::Requested);
    EXPECT_EQ(report.visited, 1u);
    EXPECT_EQ(Results(report), (std::vector<Result>{{Outcome::Renamed, Reason::None}}));
    EXPECT_EQ(fileSystem.blocks, 100u) << "read on after the stop";
    EXPECT_THROW(renaming::PlanEntry({huge}, kTitleTemplate, fileSystem,
                                     [&fileSystem] { return fileSystem.blocks >= 200; }),
                 renaming::ReadStopped);
    EXPECT_EQ(fileSystem.blocks, 200u);
}

INSTANTIATE_TEST_SUITE_P(Charts, EndlessChart,
                         testing::Values(EndlessRow{"Bms", "huge.bms", "#WAV01 ", 'x'},
                                         EndlessRow{"BmsZeros", "huge.bme", "", '\0'},
                                         EndlessRow{"BmsonString", "huge.bmson", "{\"x\":\"", 'x'},
                                         EndlessRow{"BmsonNumber", "huge.bmson", "{\"x\":1", '0'}),
                         [](const testing::TestParamInfo<EndlessRow>& info) {
                             return std::string(info.param.label);
                         });

// A reporter that fails once a folder is renamed stops the walk, but the rename stays in the
// report: the window keeps the log of a batch by the renames it reports.
TEST_F(BatchRename, KeepsARenameWhoseReportFailed) {
    root_.Write("one/a.bms", Chart("A", "G", "new-one", "1"));
    struct Failing : renaming::Reporter {
        renaming::RecordFailure EntryDone(std::size_t, std::size_t,
                                          const renaming::EntryReport&) override {
            return "log is full";
        }
    } failing;

    const auto report = renaming::RenameFolders({{root_ / "one/a.bms"}}, kTitleTemplate,
                                                host::SystemFileSystem(), &failing);

    EXPECT_EQ(report.stop, renaming::Stop::RecordFailed);
    EXPECT_EQ(report.renamed, 1u);
    EXPECT_EQ(Results(report), (std::vector<Result>{{Outcome::Renamed, Reason::None}}));
    EXPECT_TRUE(fs::exists(root_ / "new-one"));
}

TEST_F(BatchRename, GoesOnAfterAFailedRename) {
    for (const char* song : {"one", "two", "three"}) {
        root_.Write(std::string(song) + "/a.bms", Chart("A", "G", "new-" + std::string(song), "1"));
    }
    ScriptedFileSystem fileSystem;
    fileSystem.renameAnswer = [&fileSystem](std::size_t call) {
        if (call == 1) {
            return host::RenameResult{host::RenameError::System, "disk on fire"};
        }
        const auto& [from, to] = fileSystem.renames[call];
        return host::SystemFileSystem().RenameFolder(from, to);
    };

    const auto report = renaming::RenameFolders(
        {{root_ / "one/a.bms"}, {root_ / "two/a.bms"}, {root_ / "three/a.bms"}}, kTitleTemplate,
        fileSystem);

    EXPECT_EQ(Results(report), (std::vector<Result>{{Outcome::Renamed, Reason::None},
                                                    {Outcome::Failed, Reason::SystemError},
                                                    {Outcome::Renamed, Reason::None}}));
    EXPECT_EQ(report.entries[1].systemMessage, "disk on fire");
    EXPECT_EQ(Tree(root_.path()),
              (std::vector<std::string>{"new-one/", "new-one/a.bms", "new-three/",
                                        "new-three/a.bms", "two/", "two/a.bms"}));
    EXPECT_TRUE(report.completed());
    EXPECT_TRUE(report.HasFailures());
}

struct FailureRow {
    const char* label;
    host::RenameError error;
    Reason reason;
};

class RenameFailure : public testing::TestWithParam<FailureRow> {
  protected:
    TempFolder root_;
};

TEST_P(RenameFailure, BecomesAFailedEntry) {
    const FailureRow& row = GetParam();
    const fs::path chart = root_.Write("song/a.bms", kFooChart);
    ScriptedFileSystem fileSystem;
    fileSystem.renameAnswer = [&row](std::size_t) { return host::RenameResult{row.error, {}}; };

    const auto report = renaming::RenameFolders({{chart}}, kDefaultTemplate, fileSystem);

    EXPECT_EQ(Results(report), (std::vector<Result>{{Outcome::Failed, row.reason}}));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, RenameFailure,
    testing::Values(
        FailureRow{"TargetExists", host::RenameError::TargetExists, Reason::TargetExists},
        FailureRow{"SourceMissing", host::RenameError::SourceMissing, Reason::SourceMissing},
        FailureRow{"System", host::RenameError::System, Reason::SystemError}),
    [](const testing::TestParamInfo<FailureRow>& info) { return info.param.label; });

TEST_F(BatchRename, StopsAtAnUnexpectedErrorAndLeavesTheRestAlone) {
    for (const char* song : {"one", "two", "three"}) {
        root_.Write(std::string(song) + "/a.bms", Chart("A", "G", "new-" + std::string(song), "1"));
    }
    ScriptedFileSystem fileSystem;
    fileSystem.throwAtChartOpen = 1;

    const auto report = renaming::RenameFolders(
        {{root_ / "one/a.bms"}, {root_ / "two/a.bms"}, {root_ / "three/a.bms"}}, kTitleTemplate,
        fileSystem);

    EXPECT_FALSE(report.completed());
    EXPECT_FALSE(report.stopMessage.empty());
    EXPECT_EQ(Results(report), (std::vector<Result>{{Outcome::Renamed, Reason::None}}));
    EXPECT_EQ(Tree(root_.path()), (std::vector<std::string>{"new-one/", "new-one/a.bms", "three/",
                                                            "three/a.bms", "two/", "two/a.bms"}));
    EXPECT_TRUE(report.HasFailures());
}

TEST(BatchReport, HasFailuresOnlyForEntriesThatWentWrong) {
    renaming::BatchReport report;
    for (const Outcome outcome : {Outcome::Renamed, Outcome::Unchanged, Outcome::Skipped}) {
        report.entries.emplace_back().outcome = outcome;
    }
    EXPECT_FALSE(report.HasFailures());
    for (const Outcome outcome : {Outcome::ReadFailure, Outcome::Refused, Outcome::Failed}) {
        renaming::BatchReport failing = report;
        failing.entries.emplace_back().outcome = outcome;
        EXPECT_TRUE(failing.HasFailures()) << testing::PrintToString(outcome);
    }
}

}  // namespace

namespace {

// A chart's header in UTF-8 text, written in code page 932.
std::string Cp932Chart(std::string_view artist, std::string_view genre, std::string_view title,
                       std::string_view level) {
    return host::Utf8ToCp932(Chart(artist, genre, title, level));
}

// One song folder named after its song: its chart files, the one listed, and the folder name the
// default template must give whichever chart is listed.
struct SongRow {
    const char* label;
    std::vector<std::pair<std::string, std::string>> files;  // name in "song/", bytes
    std::vector<std::string> listed;                         // each listed alone, in turn
    std::string expected;                                    // UTF-8
};

class SongNaming : public testing::TestWithParam<SongRow> {
  protected:
    TempFolder root_;
};

TEST_P(SongNaming, GivesTheFolderItsSongsNameFromAnyChart) {
    const SongRow& row = GetParam();
    for (const std::string& listed : row.listed) {
        SCOPED_TRACE(listed);
        TempFolder root;
        for (const auto& [name, bytes] : row.files) {
            root.Write("song/" + name, bytes);
        }
        renaming::NameTemplate nameTemplate = renaming::MakeNameTemplate("1 [2] 3 - 5");
        nameTemplate.song = true;

        const renaming::BatchReport report = renaming::RenameFolders(
            {{root / ("song/" + listed)}}, nameTemplate, host::SystemFileSystem());

        ASSERT_EQ(report.entries.size(), 1u);
        EXPECT_EQ(report.entries[0].outcome, Outcome::Renamed);
        EXPECT_TRUE(fs::is_directory(root / row.expected)) << GenericUtf8(report.entries[0].target);

        // A second run, from any chart, finds the folder named after its song already.
        const renaming::BatchReport again = renaming::RenameFolders(
            {{root / row.expected / row.listed.back()}}, nameTemplate, host::SystemFileSystem());
        ASSERT_EQ(again.entries.size(), 1u);
        EXPECT_EQ(again.entries[0].outcome, Outcome::Unchanged);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SongNaming,
    testing::Values(
        SongRow{"DifficultiesInBrackets",
                {{"a.bms", Cp932Chart("ARForest", "ArtCore", "Altros [NORMAL]", "5")},
                 {"b.bme", Cp932Chart("ARForest", "ArtCore", "Altros [HYPER]", "9")},
                 {"c.BML", Cp932Chart("ARForest", "ArtCore", "Altros [ANOTHER]", "12")}},
                {"a.bms", "c.BML"},
                "ARForest [ArtCore] Altros - ★★★★★☆"},
        SongRow{"AnUnreadableFileAndATextFileLeftOut",
                {{"a.bms", Cp932Chart("山田", "ロック", "夜明け (7KEYS HYPER)", "7")},
                 {"b.bms", Cp932Chart("山田", "ロック", "夜明け (7KEYS ANOTHER)", "10")},
                 {"notes.bms", "no header here\r\n"},
                 {"readme.txt", Cp932Chart("Other", "Other", "Other", "1")}},
                {"b.bms"},
                "山田 [ロック] 夜明け - ★★★★★★★"},
        // Compared as text, the code page 932 chart and its UTF-8 copy share their values.
        SongRow{"ACopyInUtf8",
                {{"a.bms", Cp932Chart("青空楽団", "ジャズ", "星降る夜に [EASY]", "2")},
                 {"b.bms", Chart("青空楽団", "ジャズ", "星降る夜に [HARD]", "8")}},
                {"a.bms", "b.bms"},
                "青空楽団 [ジャズ] 星降る夜に - ★★☆☆☆☆"}),
    [](const testing::TestParamInfo<SongRow>& info) { return info.param.label; });

// Within one batch, the first chart of a song folder renames it; the others are done with it.
TEST(SongNamingBatch, RenamesEachSongFolderOnce) {
    TempFolder root;
    root.Write("song/a.bms", Chart("A", "G", "Tune [NORMAL]", "3"));
    root.Write("song/b.bms", Chart("A", "G", "Tune [HYPER]", "6"));
    renaming::NameTemplate nameTemplate = renaming::Cp932Template("3");
    nameTemplate.song = true;

    const auto report = renaming::RenameFolders({{root / "song/b.bms"}, {root / "song/a.bms"}},
                                                nameTemplate, host::SystemFileSystem());

    EXPECT_EQ(Results(report),
              (std::vector<Result>{{Outcome::Renamed, Reason::None},
                                   {Outcome::Skipped, Reason::FolderRenamedEarlier}}));
    EXPECT_EQ(Tree(root.path()), (std::vector<std::string>{"Tune/", "Tune/a.bms", "Tune/b.bms"}));
}

}  // namespace
