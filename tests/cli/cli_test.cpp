// The command line on real folder trees: arguments, outcomes, the dry run agreeing with --apply,
// --undo giving every name back, and exit statuses.
#include "cli/cli.h"

#include <csignal>

#include "host/stop_signals.h"
#include "naming/bms_header.h"
#include "renaming/log_format.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bfr_version.h"
#include "cli/progress.h"
#include "cli_support.h"
#include "host/name_guard.h"
#include "naming/folder_name.h"
#include "tests/support/posix_only.h"

namespace {

using cli_test::Arguments;
using cli_test::At;
using cli_test::Chart;
using cli_test::Listing;
using cli_test::Marked;
using cli_test::Result;
using cli_test::RunInProcess;
using cli_test::RunProgram;
using cli_test::SlashLines;
using cli_test::TempTree;
namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Runs the test from inside the tree, so relative chart paths resolve against it.
class InTree {
  public:
    explicit InTree(const fs::path& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~InTree() { fs::current_path(previous_); }

  private:
    fs::path previous_;
};

#ifndef _WIN32
// Gives the stop signals the system's own disposition: a test run started to ignore them (under
// nohup, in a script's background job) would otherwise pass that on, and the program keeps a
// signal it was started to ignore ignored.
void DefaultStopSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(signal, SIG_DFL);
    }
}
#endif

// ---- Arguments -------------------------------------------------------------------------------

struct ArgumentRow {
    const char* name;
    std::vector<std::string> arguments;  // "@" stands for the tree's root
    std::string input;
    int status;
    std::string out;  // exact; with outPrefix only its beginning
    std::string err;  // a part of standard error; empty: nothing on standard error
    bool outPrefix = false;
};

class ArgumentTest : public testing::TestWithParam<ArgumentRow> {
  protected:
    void SetUp() override {
        tree.Write("lib/a/x.bms", Chart("Song"));
        tree.Write("lib/b/y.bms", Chart("Tune"));
#ifndef _WIN32
        fs::create_directory_symlink("a", tree.path() / "lib/link");
#endif
        before = Listing(tree.path());
    }

    TempTree tree;
    std::string before;
};

TEST_P(ArgumentTest, GivesStatusAndOutput) {
    const ArgumentRow& row = GetParam();
#ifdef _WIN32
    if (std::string_view(row.name) == "SymbolicLinkIsNotResolved") {
        GTEST_SKIP() << "mingw's libstdc++ makes no symbolic links";
    }
#endif
    const std::vector<std::string> arguments = At(row.arguments, tree.path());
    Result result;
    {
        InTree inTree(tree.path());
        result = RunInProcess(arguments, At(row.input, tree.path()));
    }
    EXPECT_EQ(result.status, row.status);
    const std::string out = At(row.out, tree.path());
    if (row.outPrefix) {
        EXPECT_EQ(Marked(result.out).substr(0, out.size()), out);
    } else {
        EXPECT_EQ(Marked(result.out), out);
    }
    if (row.err.empty()) {
        EXPECT_EQ(result.err, "");
    } else {
        EXPECT_NE(result.err.find(row.err), std::string::npos) << result.err;
        EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
    }
    EXPECT_EQ(Listing(tree.path()), before) << "a run without --apply changed the tree";
}

const std::string kSongA = "renamed\t@/lib/a/x.bms\t@/lib/a\t@/lib/Song\t\t#\n";
const std::string kTuneB = "renamed\t@/lib/b/y.bms\t@/lib/b\t@/lib/Tune\t\t#\n";

INSTANTIATE_TEST_SUITE_P(
    Cli, ArgumentTest,
    testing::Values(
        ArgumentRow{"NoArguments", {}, "", 2, "", "no chart was given (see --help)"},
        ArgumentRow{"OnlyTemplate", {"-t", "3"}, "", 2, "", "no chart was given (see --help)"},
        ArgumentRow{"UnknownOption",
                    {"--bogus", "@/lib/a/x.bms"},
                    "",
                    2,
                    "",
                    "unknown option --bogus (see --help)"},
        ArgumentRow{"TemplateWithoutValue",
                    {"@/lib/a/x.bms", "-t"},
                    "",
                    2,
                    "",
                    "-t needs a value (see --help)"},
        ArgumentRow{"EmptyChart", {"-t", "3", ""}, "", 2, "", "empty chart path"},
        ArgumentRow{"UndoWithoutLog", {"--undo"}, "", 2, "", "--undo needs a value"},
        ArgumentRow{"UndoWithChart",
                    {"--undo", "@/log", "@/lib/a/x.bms"},
                    "",
                    2,
                    "",
                    "--undo takes no chart"},
        ArgumentRow{
            "UndoWithApply", {"--apply", "--undo=@/log"}, "", 2, "", "--undo takes no chart"},
        ArgumentRow{"UndoTwice",
                    {"--undo", "@/log", "--undo", "@/log"},
                    "",
                    2,
                    "",
                    "--undo was given twice"},
        ArgumentRow{
            "Help", {"--help"}, "", 0, "Usage: bms-folder-renamer-cli [-t TEMPLATE]", "", true},
        ArgumentRow{"ShortHelp", {"-t", "3", "-h"}, "", 0, "Usage: ", "", true},
        ArgumentRow{
            "Version", {"--version"}, "", 0, "bms-folder-renamer-cli " BFR_VERSION "\n", ""},
        ArgumentRow{"StdinWithCrLfAndBlankLines",
                    {"-t", "3", "-"},
                    "@/lib/a/x.bms\r\n\r\n\n@/lib/b/y.bms",
                    0,
                    kSongA + kTuneB,
                    ""},
        ArgumentRow{"StdinKeepsItsPlaceInTheOrder",
                    {"-t3", "@/lib/b/y.bms", "-"},
                    "@/lib/a/x.bms\n",
                    0,
                    kTuneB + kSongA,
                    ""},
        ArgumentRow{"EmptyStdin", {"-"}, "", 0, "", ""},
        // The system would see only the text before the NUL: the chart file, not its folder.
        ArgumentRow{"StdinLineWithNul",
                    {"--apply", "-"},
                    std::string("@/lib/a/x.bms\0q/y.bms\n", 22),
                    2,
                    "",
                    "line 1 of standard input holds a NUL byte"},
        // A list that cannot be held is refused whole, not cut short.
        ArgumentRow{"StdinLineLongerThanAnyPath",
                    {"--apply", "-"},
                    "@/lib/a/x.bms\n" + std::string(1024 * 1024 + 1, 'a') + "\n",
                    2,
                    "",
                    "line 2 of standard input is longer than any path"},
        ArgumentRow{"AfterDoubleDashAllAreCharts",
                    {"-t", "3", "--", "--apply"},
                    "",
                    0,
                    "skipped\t--apply\t\t\tno such file\n",
                    ""},
        ArgumentRow{"LongTemplateOption",
                    {"--template=3 [1]", "@/lib/a/x.bms"},
                    "",
                    0,
                    "renamed\t@/lib/a/x.bms\t@/lib/a\t@/lib/Song []\t\t#\n",
                    ""},
        ArgumentRow{"Utf8Template",
                    {"-t", "3 \xE2\x98\x85", "@/lib/a/x.bms"},
                    "",
                    0,
                    "renamed\t@/lib/a/x.bms\t@/lib/a\t@/lib/Song \xE2\x98\x85\t\t#\n",
                    ""},
        // A character code page 932 cannot spell becomes "?", which the name then shows as "？".
        ArgumentRow{"UnmappableTemplateCharacter",
                    {"-t", "3 \xF0\x9F\x98\x80", "@/lib/a/x.bms"},
                    "",
                    0,
                    "renamed\t@/lib/a/x.bms\t@/lib/a\t@/lib/Song \xEF\xBC\x9F\t\t#\n",
                    ""},
        // ".." is left for the system to resolve (a link before it decides where it leads), and
        // the folder is recorded as the system resolved it.
        ArgumentRow{"RelativePathWithDots",
                    {"-t", "3", "lib/./b/../a/x.bms"},
                    "",
                    0,
                    "renamed\tlib/./b/../a/x.bms\t@/lib/a\t@/lib/Song\t\t#\n",
                    ""},
        // The chart folder is the one that holds the path as given: the link, not its target.
        ArgumentRow{"SymbolicLinkIsNotResolved",
                    {"-t", "3", "lib/link/x.bms"},
                    "",
                    0,
                    "renamed\tlib/link/x.bms\t@/lib/link\t@/lib/Song\t\t#\n",
                    ""},
        ArgumentRow{"TrailingSeparatorNamesNoFile",
                    {"-t", "3", "lib/a/x.bms/"},
                    "",
                    0,
                    "skipped\tlib/a/x.bms/\t\t\tno such file\n",
                    ""}),
    [](const testing::TestParamInfo<ArgumentRow>& info) { return info.param.name; });

// Five folders of 60 characters, the last a Japanese one: with the temporary folder's own path,
// chart paths well past the 260 characters to which Windows holds paths unless told otherwise.
const std::string kDeep = [] {
    std::string deep;
    for (char c = 'p'; c < 'u'; ++c) {
        deep += "/" + std::string(59, c) + "\u66F2";
    }
    return deep.substr(1);
}();

// ---- Folder arguments ------------------------------------------------------------------------

// The machine's file system, except that the folders in unreadable cannot be read: the charts
// of a tree below one are left out of its listing and the failure told, as the system tells a
// folder it may not read to anyone but root, who runs the tests in CI.
class UnreadableFolders final : public host::FileSystem {
  public:
    explicit UnreadableFolders(std::vector<fs::path> unreadable)
        : unreadable_(std::move(unreadable)) {}
    host::FileTest TestFile(const fs::path& path) override {
        return host::SystemFileSystem().TestFile(path);
    }
    bool Exists(const fs::path& path) override { return host::SystemFileSystem().Exists(path); }
    std::unique_ptr<naming::ByteSource> OpenChart(const fs::path& path) override {
        return host::SystemFileSystem().OpenChart(path);
    }
    std::optional<host::FolderIdentity> Identify(const fs::path& folder) override {
        return host::SystemFileSystem().Identify(folder);
    }
    host::RenameResult RenameFolder(const fs::path& from, const fs::path& to) override {
        return host::SystemFileSystem().RenameFolder(from, to);
    }
    std::vector<fs::path> ChartFiles(const fs::path& folder, host::ChartDepth depth,
                                     std::error_code& error) override {
        std::vector<fs::path> charts = host::SystemFileSystem().ChartFiles(folder, depth, error);
        // Compared as text with one separator throughout (Windows paths given with "/").
        const auto inside = [](const fs::path& path, const fs::path& folder) {
            return fs::path(path).make_preferred().native().starts_with(
                fs::path(folder).make_preferred().native() + fs::path::preferred_separator);
        };
        for (const fs::path& unreadable : unreadable_) {
            if (fs::path(folder).make_preferred() == unreadable || inside(folder, unreadable)) {
                charts.clear();
            } else if (inside(unreadable, folder)) {
                std::erase_if(charts,
                              [&](const fs::path& chart) { return inside(chart, unreadable); });
            } else {
                continue;
            }
            error = std::make_error_code(std::errc::permission_denied);
        }
        return charts;
    }

  private:
    std::vector<fs::path> unreadable_;
};

struct FolderRow {
    const char* name;
    // Builds the tree; false when this machine cannot build it (symbolic links on Windows).
    std::function<bool(TempTree&)> setUp;
    std::vector<std::string> arguments;  // "@" stands for the tree's root
    std::string input;
    std::string out;
    std::string err;  // standard error before the counts
    std::string summary;
    int status;
    std::vector<std::string> unreadable = {};  // folders below the root that cannot be read
    // A folder below the root whose permissions are taken away for the run (skipped as root,
    // whom they do not hold back).
    std::string locked = {};
};

// Folders given as arguments or as lines of the list, in a dry run from inside the tree.
class FolderArgumentTest : public testing::TestWithParam<FolderRow> {
  protected:
    TempTree tree;
};

TEST_P(FolderArgumentTest, ListsTheChartsBelowIt) {
    const FolderRow& row = GetParam();
    if (!row.setUp(tree)) {
        GTEST_SKIP() << "this machine cannot build the tree";
    }
    const std::vector<std::string> arguments = At(row.arguments, tree.path());
    std::vector<fs::path> unreadable;
    for (const std::string& folder : row.unreadable) {
        unreadable.push_back(fs::path(tree.path() / Utf8Path(folder)).make_preferred());
    }
    UnreadableFolders fileSystem(unreadable);
    const std::string before = Listing(tree.path());
    std::istringstream in(At(row.input, tree.path()));
    std::ostringstream out;
    std::ostringstream err;
    Result result;
#ifndef _WIN32
    const fs::path locked = tree.path() / row.locked;
    if (!row.locked.empty()) {
        fs::permissions(locked, fs::perms::none);
        if (access(locked.c_str(), R_OK) == 0) {
            fs::permissions(locked, fs::perms::owner_all);
            GTEST_SKIP() << "permissions do not keep this process (root) from reading a folder";
        }
    }
#endif
    {
        InTree inTree(tree.path());
        result.status =
            cli::Run(Arguments(arguments), cli::Streams{in, out, err, false}, fileSystem);
    }
#ifndef _WIN32
    if (!row.locked.empty()) {
        fs::permissions(locked, fs::perms::owner_all);
    }
#endif
    result.out = SlashLines(out.str());
    result.err = err.str();
    cli_test::SplitSummary(result);
    EXPECT_EQ(Marked(result.out), At(row.out, tree.path()));
    EXPECT_EQ(result.err, At(row.err, tree.path()));
    EXPECT_EQ(result.summary, row.summary);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(Listing(tree.path()), before) << "a run without --apply changed the tree";
}

// The tree most rows list: two song folders and a chart two folders deep.
bool SongFolders(TempTree& tree) {
    tree.Write("lib/b/y.bms", Chart("Tune"));
    tree.Write("lib/a/x.bms", Chart("Song"));
    return !tree.Write("lib/a/sub/deep/z.bms", Chart("Deep")).empty();
}

const std::string kDeepZ =
    "renamed\t@/lib/a/sub/deep/z.bms\t@/lib/a/sub/deep\t@/lib/a/sub/Deep\t\t#\n";
const std::string kSongX = "renamed\t@/lib/a/x.bms\t@/lib/a\t@/lib/Song\t\t#\n";
const std::string kTuneY = "renamed\t@/lib/b/y.bms\t@/lib/b\t@/lib/Tune\t\t#\n";
const std::string kWouldRename = "would rename ";
const std::string kPermissionDenied = std::make_error_code(std::errc::permission_denied).message();

INSTANTIATE_TEST_SUITE_P(
    Cli, FolderArgumentTest,
    testing::Values(
        FolderRow{"ChartsAtAnyDepthInPathOrder",
                  SongFolders,
                  {"-t", "3", "@/lib"},
                  "",
                  kDeepZ + kSongX + kTuneY,
                  "",
                  kWouldRename + "3, unchanged 0, skipped 0, failed 0",
                  0},
        FolderRow{"ExtensionsInAnyLetterCase",
                  [](TempTree& t) {
                      t.Write("lib/a/x.BMS", Chart("A"));
                      t.Write("lib/b/x.Bme", Chart("B"));
                      t.Write("lib/c/x.bmL", Chart("C"));
                      t.Write("lib/d/x.PMS", Chart("D"));
                      return !t.Write("lib/e/x.BMSON", R"({"info": {"title": "E"}})").empty();
                  },
                  {"-t", "3", "@/lib"},
                  "",
                  "renamed\t@/lib/a/x.BMS\t@/lib/a\t@/lib/A\t\t#\n"
                  "renamed\t@/lib/b/x.Bme\t@/lib/b\t@/lib/B\t\t#\n"
                  "renamed\t@/lib/c/x.bmL\t@/lib/c\t@/lib/C\t\t#\n"
                  "renamed\t@/lib/d/x.PMS\t@/lib/d\t@/lib/D\t\t#\n"
                  "renamed\t@/lib/e/x.BMSON\t@/lib/e\t@/lib/E\t\t#\n",
                  "",
                  kWouldRename + "5, unchanged 0, skipped 0, failed 0",
                  0},
        // Notes, sounds and backups beside the charts are no entries; a folder whose name ends in
        // .bms is walked into, not taken for a chart.
        FolderRow{"OtherFilesAreLeftOut",
                  [](TempTree& t) {
                      t.Write("lib/a/readme.txt", "notes\r\n");
                      t.Write("lib/a/bgm.ogg", "OggS");
                      t.Write("lib/a/x.bms.bak", Chart("Backup"));
                      t.Write("lib/a/xbms", Chart("Backup"));
                      return !t.Write("lib/a/old.bms/x.bms", Chart("Song")).empty();
                  },
                  {"-t", "3", "@/lib"},
                  "",
                  "renamed\t@/lib/a/old.bms/x.bms\t@/lib/a/old.bms\t@/lib/a/Song\t\t#\n",
                  "",
                  kWouldRename + "1, unchanged 0, skipped 0, failed 0",
                  0},
        // A link inside the tree may lead anywhere, up the tree too: it is not followed. The
        // folder given, though, is what the system makes of it, a link included.
        FolderRow{"LinkToAFolderInsideIsNotFollowed",
                  BFR_POSIX_ONLY([](TempTree&) { return false; },
                                 [](TempTree& t) {
                                     SongFolders(t);
                                     t.Write("elsewhere/w.bms", Chart("Away"));
                                     fs::create_directory_symlink("../../elsewhere",
                                                                  t.path() / "lib/b/away");
                                     fs::create_directory_symlink("..", t.path() / "lib/a/up");
                                     return true;
                                 }),
                  {"-t", "3", "@/lib"},
                  "",
                  kDeepZ + kSongX + kTuneY,
                  "",
                  kWouldRename + "3, unchanged 0, skipped 0, failed 0",
                  0},
        // A folder given through a link is walked; the log records where its folders really are.
        FolderRow{"FolderGivenThroughALink",
                  BFR_POSIX_ONLY([](TempTree&) { return false; },
                                 [](TempTree& t) {
                                     t.Write("lib/b/y.bms", Chart("Tune"));
                                     fs::create_directory_symlink("lib", t.path() / "link");
                                     return true;
                                 }),
                  {"-t", "3", "link"},
                  "",
                  "renamed\tlink/b/y.bms\t@/lib/b\t@/lib/Tune\t\t#\n",
                  "",
                  kWouldRename + "1, unchanged 0, skipped 0, failed 0",
                  0},
        // A relative folder keeps its text, a trailing separator not doubled.
        FolderRow{"RelativeFolderKeepsItsText",
                  SongFolders,
                  {"-t", "3", "lib/b/", "./lib/a/sub"},
                  "",
                  "renamed\tlib/b/y.bms\t@/lib/b\t@/lib/Tune\t\t#\n"
                  "renamed\t./lib/a/sub/deep/z.bms\t@/lib/a/sub/deep\t@/lib/a/sub/Deep\t\t#\n",
                  "",
                  kWouldRename + "2, unchanged 0, skipped 0, failed 0",
                  0},
        // The user who gave the wrong folder learns it; nothing failed.
        FolderRow{"FolderWithoutChartsIsTold",
                  [](TempTree& t) {
                      SongFolders(t);
                      return !t.Write("docs/readme.txt", "notes\r\n").empty();
                  },
                  {"-t", "3", "@/docs", "@/lib/b"},
                  "",
                  kTuneY,
                  "bms-folder-renamer-cli: @/docs holds no chart file (.bms, .bme, .bml, .pms, "
                  ".bmson)\n",
                  kWouldRename + "1, unchanged 0, skipped 0, failed 0",
                  0},
        // The rest of the tree is still listed, and the run says what it could not list.
        FolderRow{"UnreadableSubfolderIsToldAndCounted",
                  SongFolders,
                  {"-t", "3", "@/lib"},
                  "",
                  kTuneY,
                  "bms-folder-renamer-cli: cannot list every chart under @/lib: " +
                      kPermissionDenied + "; the charts found are listed\n",
                  kWouldRename + "1, unchanged 0, skipped 0, failed 0, not listed 1",
                  1,
                  {"lib/a"}},
        FolderRow{"UnreadableFolderIsToldAndCounted",
                  SongFolders,
                  {"-t", "3", "@/lib/a", "@/lib/b"},
                  "",
                  kTuneY,
                  "bms-folder-renamer-cli: cannot list the charts under @/lib/a: " +
                      kPermissionDenied + "\n",
                  kWouldRename + "1, unchanged 0, skipped 0, failed 0, not listed 1",
                  1,
                  {"lib/a"}},
        // The same on the disk itself, where permissions hold (not for root).
        FolderRow{"FolderWithoutReadPermission",
                  BFR_POSIX_ONLY([](TempTree&) { return false; }, SongFolders),
                  {"-t", "3", "@/lib"},
                  "",
                  kSongX + kTuneY,
                  "bms-folder-renamer-cli: cannot list every chart under @/lib: " +
                      kPermissionDenied + "; the charts found are listed\n",
                  kWouldRename + "2, unchanged 0, skipped 0, failed 0, not listed 1",
                  1,
                  {},
                  "lib/a/sub"},
        // A file keeps its place among folders and is listed as before, a chart's name or not.
        FolderRow{
            "FilesAndFolders",
            [](TempTree& t) {
                SongFolders(t);
                return !t.Write("lib/c/readme.txt", "notes\r\n").empty();
            },
            {"-t", "3", "@/lib/b/y.bms", "@/lib/a", "@/lib/c/readme.txt"},
            "",
            kTuneY + kDeepZ + kSongX + "refused\t@/lib/c/readme.txt\t@/lib/c\t\tno chart header\n",
            "",
            kWouldRename + "3, unchanged 0, skipped 0, failed 1",
            1},
        FolderRow{"LibraryDeeperThan260Characters",
                  [](TempTree& t) {
                      return !t.Write("lib/" + kDeep + "/a/x.bms", Chart("Song")).empty();
                  },
                  {"-t", "3", "@/lib"},
                  "",
                  "renamed\t@/lib/" + kDeep + "/a/x.bms\t@/lib/" + kDeep + "/a\t@/lib/" + kDeep +
                      "/Song\t\t#\n",
                  "",
                  kWouldRename + "1, unchanged 0, skipped 0, failed 0",
                  0},
        FolderRow{"FolderLineOfTheList",
                  SongFolders,
                  {"-t", "3", "-"},
                  "@/lib/a\n@/lib/b/y.bms\n",
                  kDeepZ + kSongX + kTuneY,
                  "",
                  kWouldRename + "3, unchanged 0, skipped 0, failed 0",
                  0}),
    [](const testing::TestParamInfo<FolderRow>& info) { return info.param.name; });

// ---- Outcomes --------------------------------------------------------------------------------

struct OutcomeRow {
    const char* name;
    // Builds the tree; false when this machine cannot build it (a file root can still read).
    std::function<bool(TempTree&)> setUp;
    std::vector<std::string> arguments;  // "@" stands for the tree's root
    std::string out;
    int status;
};

// The same lines and status from the dry run and from --apply, the dry run changing nothing, and
// --undo giving the tree back exactly.
class OutcomeTest : public testing::TestWithParam<OutcomeRow> {
  protected:
    TempTree tree;
    TempTree logs;
};

TEST_P(OutcomeTest, DryRunAgreesWithApplyAndUndoRestores) {
    const OutcomeRow& row = GetParam();
    if (!row.setUp(tree)) {
        GTEST_SKIP() << "this machine cannot build the tree";
    }
    std::vector<std::string> arguments = At(row.arguments, tree.path());
    const std::string expected = At(row.out, tree.path());
    const std::string before = Listing(tree.path());

    const Result dry = RunInProcess(arguments);
    EXPECT_EQ(Marked(dry.out), expected);
    EXPECT_EQ(dry.status, row.status);
    EXPECT_EQ(dry.err, "");
    // The counts that end the run agree with the lines.
    std::map<std::string, int> counts;
    for (const std::string& line : Lines(expected)) {
        ++counts[line.substr(0, line.find('\t'))];
    }
    const std::string summary =
        std::to_string(counts["renamed"]) + ", unchanged " + std::to_string(counts["unchanged"]) +
        ", skipped " + std::to_string(counts["skipped"]) + ", failed " +
        std::to_string(counts["read-error"] + counts["refused"] + counts["failed"]);
    EXPECT_EQ(dry.summary, "would rename " + summary);
    EXPECT_EQ(Listing(tree.path()), before) << "the dry run changed the tree";

    arguments.insert(arguments.begin(), "--apply");
    const Result applied = RunInProcess(arguments);
    EXPECT_EQ(Marked(applied.out), expected);
    EXPECT_EQ(applied.status, row.status);
    EXPECT_EQ(applied.err, "");
    EXPECT_EQ(applied.summary, "renamed " + summary);

    tree.Write("../" + logs.path().filename().string() + "/log", applied.out);
    const Result undone = RunInProcess({"--undo", (logs.path() / "log").string()});
    EXPECT_EQ(undone.status, 0) << undone.out << undone.err;
    EXPECT_EQ(Listing(tree.path()), before) << "--undo did not restore the tree";
}

#ifndef _WIN32
bool Fifo(TempTree& tree, const char* relative) {
    fs::create_directories((tree.path() / relative).parent_path());
    return mkfifo((tree.path() / relative).c_str(), 0644) == 0;
}

// A chart this process cannot open; impossible where permissions do not hold it back (root).
bool Unreadable(TempTree& tree, const char* relative) {
    const fs::path chart = tree.Write(relative, Chart("Song"));
    fs::permissions(chart, fs::perms::none);
    return access(chart.c_str(), R_OK) != 0;
}
#endif

INSTANTIATE_TEST_SUITE_P(
    Cli, OutcomeTest,
    testing::Values(
        OutcomeRow{"Renamed",
                   [](TempTree& t) { return !t.Write("lib/a/x.bms", Chart("Song")).empty(); },
                   {"-t", "3", "@/lib/a/x.bms"},
                   "renamed\t@/lib/a/x.bms\t@/lib/a\t@/lib/Song\t\t#\n",
                   0},
        OutcomeRow{"Unchanged",
                   [](TempTree& t) { return !t.Write("lib/Song/x.bms", Chart("Song")).empty(); },
                   {"-t", "3", "@/lib/Song/x.bms"},
                   "unchanged\t@/lib/Song/x.bms\t@/lib/Song\t@/lib/Song\t\n",
                   0},
        OutcomeRow{"NoSuchFile",
                   [](TempTree& t) { return !t.MakeFolder("lib").empty(); },
                   {"@/lib/none.bms"},
                   "skipped\t@/lib/none.bms\t\t\tno such file\n",
                   0},
        // A folder stands for the charts in its tree, in the order of their paths, each given
        // as the folder joined with its path below it.
        OutcomeRow{"FolderStandsForItsCharts",
                   [](TempTree& t) {
                       t.Write("lib/a/x.bms", Chart("Song"));
                       t.Write("lib/a/sub/z.bms", Chart("Tune"));
                       return !t.Write("lib/b/y.bme", Chart("Other")).empty();
                   },
                   {"-t", "3", "@/lib"},
                   "renamed\t@/lib/a/sub/z.bms\t@/lib/a/sub\t@/lib/a/Tune\t\t#\n"
                   "renamed\t@/lib/a/x.bms\t@/lib/a\t@/lib/Song\t\t#\n"
                   "renamed\t@/lib/b/y.bme\t@/lib/b\t@/lib/Other\t\t#\n",
                   0},
        OutcomeRow{"Fifo",
                   BFR_POSIX_ONLY([](TempTree&) { return false; },
                                  [](TempTree& t) { return Fifo(t, "lib/a/p.bms"); }),
                   {"@/lib/a/p.bms"},
                   "skipped\t@/lib/a/p.bms\t\t\tnot a regular file\n",
                   0},
        OutcomeRow{"TwoChartsOfOneFolder",
                   [](TempTree& t) {
                       t.Write("lib/a/x.bms", Chart("Song"));
                       return !t.Write("lib/a/y.bms", Chart("Tune")).empty();
                   },
                   {"-t", "3", "@/lib/a/x.bms", "@/lib/a/y.bms"},
                   "renamed\t@/lib/a/x.bms\t@/lib/a\t@/lib/Song\t\t#\n"
                   "skipped\t@/lib/a/y.bms\t@/lib/a\t@/lib/Song\tfolder renamed by an earlier "
                   "entry\n",
                   0},
        // Named after the song, from any of its charts, once.
        OutcomeRow{"SongNaming",
                   [](TempTree& t) {
                       t.Write("lib/a/x.bms", Chart("Tune [NORMAL]"));
                       return !t.Write("lib/a/y.bms", Chart("Tune [HYPER]")).empty();
                   },
                   {"--song", "-t", "3", "@/lib/a/y.bms", "@/lib/a/x.bms"},
                   "renamed\t@/lib/a/y.bms\t@/lib/a\t@/lib/Tune\t\t#\n"
                   "skipped\t@/lib/a/x.bms\t@/lib/a\t@/lib/Tune\tfolder renamed by an earlier "
                   "entry\n",
                   0},
        // A chart kept in a subfolder of its song folder is followed to where the song folder
        // went, and its own folder is renamed there.
        OutcomeRow{"ChartInASubfolderOfARenamedFolder",
                   [](TempTree& t) {
                       t.Write("lib/a/x.bms", Chart("Song"));
                       return !t.Write("lib/a/sub/z.bms", Chart("Tune")).empty();
                   },
                   {"-t", "3", "@/lib/a/x.bms", "@/lib/a/sub/z.bms"},
                   "renamed\t@/lib/a/x.bms\t@/lib/a\t@/lib/Song\t\t#\n"
                   "renamed\t@/lib/a/sub/z.bms\t@/lib/Song/sub\t@/lib/Song/Tune\t\t#\n",
                   0},
        OutcomeRow{"RenamedFolderReachedByItsNewPath",
                   [](TempTree& t) { return !t.Write("lib/a/x.bms", Chart("Song")).empty(); },
                   {"-t", "3", "@/lib/a/x.bms", "@/lib/Song/x.bms"},
                   "renamed\t@/lib/a/x.bms\t@/lib/a\t@/lib/Song\t\t#\n"
                   "unchanged\t@/lib/Song/x.bms\t@/lib/Song\t@/lib/Song\t\n",
                   0},
        OutcomeRow{"TwoFoldersOneName",
                   [](TempTree& t) {
                       t.Write("lib/a/x.bms", Chart("Song"));
                       return !t.Write("lib/b/y.bms", Chart("Song")).empty();
                   },
                   {"-t", "3", "@/lib/a/x.bms", "@/lib/b/y.bms"},
                   "renamed\t@/lib/a/x.bms\t@/lib/a\t@/lib/Song\t\t#\n"
                   "failed\t@/lib/b/y.bms\t@/lib/b\t@/lib/Song\ttarget exists\n",
                   1},
        OutcomeRow{"EmptyFolderIsNotReplaced",
                   [](TempTree& t) {
                       t.MakeFolder("lib/Song");
                       return !t.Write("lib/a/x.bms", Chart("Song")).empty();
                   },
                   {"-t", "3", "@/lib/a/x.bms"},
                   "failed\t@/lib/a/x.bms\t@/lib/a\t@/lib/Song\ttarget exists\n",
                   1},
        OutcomeRow{"FileIsNotReplaced",
                   [](TempTree& t) {
                       t.Write("lib/Song", "a file");
                       return !t.Write("lib/a/x.bms", Chart("Song")).empty();
                   },
                   {"-t", "3", "@/lib/a/x.bms"},
                   "failed\t@/lib/a/x.bms\t@/lib/a\t@/lib/Song\ttarget exists\n",
                   1},
        // A file with none of the four keywords is no chart: its folder keeps its name.
        OutcomeRow{"NoChartHeader",
                   [](TempTree& t) { return !t.Write("lib/a/notes.txt", "hello\r\n").empty(); },
                   {"@/lib/a/notes.txt"},
                   "refused\t@/lib/a/notes.txt\t@/lib/a\t\tno chart header\n",
                   1},
        OutcomeRow{"EmptyName",
                   [](TempTree& t) { return !t.Write("lib/a/x.bms", "#ARTIST a\r\n").empty(); },
                   {"-t", "0", "@/lib/a/x.bms"},
                   "refused\t@/lib/a/x.bms\t@/lib/a\t\tname is empty\n",
                   1},
        // The template asks for the title, and the chart gives none: no name of punctuation.
        OutcomeRow{
            "NothingFromTheChart",
            [](TempTree& t) {
                return !t.Write("lib/a/x.bms", "#ARTIST \r\n#TITLE \r\n#PLAYLEVEL 3\r\n").empty();
            },
            {"@/lib/a/x.bms"},
            "refused\t@/lib/a/x.bms\t@/lib/a\t\tno title, artist or genre\n",
            1},
        OutcomeRow{"DotDotName",
                   [](TempTree& t) { return !t.Write("lib/a/x.bms", Chart("..")).empty(); },
                   {"-t", "3", "@/lib/a/x.bms"},
                   // Trailing dots are cut on every system, as Windows stores names: nothing of
                   // ".." is left.
                   "refused\t@/lib/a/x.bms\t@/lib/a\t\tname is empty\n",
                   1},
        // Every BMS player reads charts whose lines end in LF alone.
        OutcomeRow{
            "LineFeedOnlyChart",
            [](TempTree& t) { return !t.Write("lib/a/x.bms", "#TITLE Song\n#BPM 120\n").empty(); },
            {"-t", "3", "@/lib/a/x.bms"},
            "renamed\t@/lib/a/x.bms\t@/lib/a\t@/lib/Song\t\t#\n",
            0},
        OutcomeRow{"LeadByteBeforeSlash",
                   [](TempTree& t) { return !t.Write("lib/a/x.bms", Chart("\x83/x")).empty(); },
                   {"-t", "3", "@/lib/a/x.bms"},
                   "refused\t@/lib/a/x.bms\t@/lib/a\t\tname is not valid text\n",
                   1},
        OutcomeRow{"Unreadable",
                   BFR_POSIX_ONLY([](TempTree&) { return false; },
                                  [](TempTree& t) { return Unreadable(t, "lib/a/x.bms"); }),
                   {"-t", "3", "@/lib/a/x.bms"},
                   "read-error\t@/lib/a/x.bms\t@/lib/a\t\tchart cannot be read: " +
                       std::make_error_code(std::errc::permission_denied).message() + "\n",
                   1},
        // The length is judged before anything is renamed, the same way in both runs.
        OutcomeRow{"NameTooLong",
                   [](TempTree& t) {
                       return !t.Write("lib/a/x.bms", Chart(std::string(256, 'n'))).empty();
                   },
                   {"-t", "3", "@/lib/a/x.bms"},
                   "refused\t@/lib/a/x.bms\t@/lib/a\t\tname is too long\n",
                   1},
        OutcomeRow{"LibraryDeeperThan260Characters",
                   [](TempTree& t) {
                       return !t.Write("lib/" + kDeep + "/a/x.bms", Chart("Song")).empty();
                   },
                   {"-t", "3", "@/lib/" + kDeep + "/a/x.bms"},
                   "renamed\t@/lib/" + kDeep + "/a/x.bms\t@/lib/" + kDeep + "/a\t@/lib/" + kDeep +
                       "/Song\t\t#\n",
                   0},
        OutcomeRow{"ChartReachedThroughALink",
                   BFR_POSIX_ONLY([](TempTree&) { return false; },
                                  [](TempTree& t) {
                                      t.Write("lib/a/x.bms", Chart("Song"));
                                      t.MakeFolder("lib/b");
                                      fs::create_symlink("../a/x.bms", t.path() / "lib/b/link.bms");
                                      return true;
                                  }),
                   {"-t", "3", "@/lib/b/link.bms"},
                   "renamed\t@/lib/b/link.bms\t@/lib/b\t@/lib/Song\t\t#\n",
                   0},
        OutcomeRow{"ControlBytesInPathsAreEscaped",
                   BFR_POSIX_ONLY([](TempTree&) { return false; },
                                  [](TempTree& t) {
                                      return !t.Write("lib/a\tb\\c/x.bms", Chart("S\\T")).empty();
                                  }),
                   {"-t", "3", "@/lib/a\tb\\c/x.bms"},
                   "renamed\t@/lib/a\\tb\\\\c/x.bms\t@/lib/a\\tb\\\\c\t@/lib/S\xEF\xBF\xA5T\t\t#\n",
                   0}),
    [](const testing::TestParamInfo<OutcomeRow>& info) { return info.param.name; });

// ---- Generated trees -------------------------------------------------------------------------

// A library of chart folders with colliding titles, folders already named right, several charts
// per folder, unsafe titles and entries that are no charts, and the list to feed it.
class GeneratedTree {
  public:
    GeneratedTree(const TempTree& tree, unsigned seed, std::string nameTemplate)
        : tree_(tree), random_(seed), template_(std::move(nameTemplate)) {
        static const char* const kTitles[] = {"Alpha", "Beta", "Gamma",  "Alpha",
                                              "Beta",  "..",   "\x83/x", "Delta"};
        const int folders = 6 + Pick(8);
        for (int f = 0; f < folders; ++f) {
            const std::string folder = "lib/f" + std::to_string(f);
            const int charts = 1 + Pick(3);
            for (int c = 0; c < charts; ++c) {
                const std::string title =
                    Pick(12) == 0 ? std::string(200 + Pick(100), 'x') : kTitles[Pick(8)];
                const bool lfOnly = Pick(10) == 0;
                const std::string body =
                    lfOnly ? "#TITLE " + title + "\n" : Chart(title) + "#ARTIST A" + title + "\r\n";
                const fs::path chart =
                    tree_.Write(folder + "/c" + std::to_string(c) + ".bms", body);
                // Unreadable where permissions hold (not for root, who reads it anyway).
                if (Pick(15) == 0) {
                    fs::permissions(chart, fs::perms::none);
                }
                Add(chart);
            }
            if (Pick(4) == 0) {
                Add(tree_.Write(folder + "/notes.txt", "not a chart\r\n"));
            }
            if (Pick(3) == 0) {
                NameAfterItsChart(folder);
            }
        }
        std::shuffle(list_.begin(), list_.end(), random_);
        // A folder, which stands for the charts in it (or, renamed already, for nothing there).
        const fs::path folder = tree_.path() / "lib/f0";
        Insert(folder);
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            charts_ += it->path().extension() == ".bms" ? 1 : 0;
        }
        // Entries that change between the runs' steps or are no charts at all.
        Insert(tree_.path() / "lib/missing.bms");
#ifndef _WIN32
        if (mkfifo((tree_.path() / "lib/pipe.bms").c_str(), 0644) == 0) {
            Insert(tree_.path() / "lib/pipe.bms");
        }
        fs::create_symlink("nowhere.bms", tree_.path() / "lib/dangling.bms");
        Insert(tree_.path() / "lib/dangling.bms");
#endif
        Insert(list_[Pick(static_cast<int>(list_.size()))]);
        for (int n = 0; n < 3; ++n) {
            Insert(NewPathOf(list_[Pick(static_cast<int>(list_.size()))]));
        }
    }

    // The list as standard input: one absolute path a line.
    std::string Input() const {
        std::string input;
        for (const fs::path& path : list_) {
            input += path.string() + "\n";
        }
        return input;
    }

    // How many lines a run prints: one for each entry, the folder's charts for the folder.
    std::size_t LineCount() const {
        return list_.size() - 1 + std::max<std::size_t>(charts_, 1);
    }

  private:
    int Pick(int below) {
        return static_cast<int>(random_() % static_cast<unsigned>(below));
    }
    void Add(const fs::path& path) {
        list_.push_back(path);
    }
    void Insert(const fs::path& path) {
        list_.insert(list_.begin() + Pick(static_cast<int>(list_.size()) + 1), path);
    }

    // Where the chart would be once its folder carries the name the chart gives it.
    fs::path NewPathOf(const fs::path& chart) const {
        const naming::FolderName name = naming::MakeFolderName(chart, template_);
        const host::GuardedName guarded = host::GuardFolderName(name.name);
        if (name.readFailed || !guarded.native) {
            return chart;
        }
        return chart.parent_path().parent_path() / *guarded.native / chart.filename();
    }

    // Gives the folder, before any run, the name its first chart makes (an unchanged entry).
    void NameAfterItsChart(const std::string& folder) {
        const fs::path chart = tree_.path() / folder / "c0.bms";
        const fs::path moved = NewPathOf(chart);
        std::error_code error;
        if (moved == chart || fs::exists(moved.parent_path(), error) || error) {
            return;
        }
        fs::rename(chart.parent_path(), moved.parent_path(), error);
        if (error) {
            return;
        }
        for (fs::path& path : list_) {
            if (path.parent_path() == chart.parent_path()) {
                path = moved.parent_path() / path.filename();
            }
        }
    }

    const TempTree& tree_;
    std::mt19937 random_;
    std::string template_;
    std::vector<fs::path> list_;
    std::size_t charts_ = 0;  // charts in the folder listed as such
};

struct TreeRow {
    const char* name;
    unsigned seed;
    std::string nameTemplate;
};

class GeneratedTreeTest : public testing::TestWithParam<TreeRow> {
  protected:
    TempTree tree;
    TempTree logs;
};

TEST_P(GeneratedTreeTest, DryRunAgreesWithApplyAndUndoRestores) {
    const TreeRow& row = GetParam();
    const GeneratedTree generated(tree, row.seed, row.nameTemplate);
    const std::string before = Listing(tree.path());
    const std::vector<std::string> arguments = {"-t", row.nameTemplate, "-"};

    const Result dry = RunInProcess(arguments, generated.Input());
    EXPECT_EQ(Listing(tree.path()), before) << "the dry run changed the tree";

    std::vector<std::string> applyArguments = arguments;
    applyArguments.insert(applyArguments.begin(), "--apply");
    const Result applied = RunInProcess(applyArguments, generated.Input());
    EXPECT_EQ(Lines(applied.out), Lines(dry.out));
    EXPECT_EQ(applied.status, dry.status);
    EXPECT_EQ(applied.err, dry.err);
    EXPECT_EQ(Lines(applied.out).size(), generated.LineCount());
    EXPECT_NE(applied.out.find("renamed\t"), std::string::npos) << "the tree renamed nothing";
    EXPECT_NE(Listing(tree.path()), before);

    tree.Write("../" + logs.path().filename().string() + "/log", applied.out);
    const Result undone = RunInProcess({"--undo", (logs.path() / "log").string()});
    EXPECT_EQ(undone.status, 0) << undone.out << undone.err;
    EXPECT_EQ(Listing(tree.path()), before) << "--undo did not restore the tree";
}

INSTANTIATE_TEST_SUITE_P(
    Cli, GeneratedTreeTest,
    testing::Values(TreeRow{"TitleOnly1", 1, "3"}, TreeRow{"TitleOnly2", 2, "3"},
                    TreeRow{"TitleOnly3", 3, "3"}, TreeRow{"DefaultTemplate4", 4, "1 [2] 3 - 5"},
                    TreeRow{"DefaultTemplate5", 5, "1 [2] 3 - 5"},
                    TreeRow{"ArtistAndTitle6", 6, "1 - 3"}),
    [](const testing::TestParamInfo<TreeRow>& info) { return info.param.name; });

// The real program, run the way a script runs it: dry run, apply, undo.
TEST(ProgramTest, DryRunApplyAndUndoFromTheShell) {
    TempTree tree;
    TempTree scratch;
    const GeneratedTree generated(tree, 7, "1 [2] 3 - 5");
    const std::string before = Listing(tree.path());

    const Result dry = RunProgram({"-"}, generated.Input(), tree.path(), scratch.path() / "dry");
    EXPECT_EQ(Listing(tree.path()), before);
    const Result applied =
        RunProgram({"--apply", "-"}, generated.Input(), tree.path(), scratch.path() / "apply");
    EXPECT_EQ(Lines(applied.out), Lines(dry.out));
    EXPECT_EQ(applied.status, dry.status);
    EXPECT_NE(Listing(tree.path()), before);

    const Result undone = RunProgram({"--undo", (scratch.path() / "apply/out").string()}, "",
                                     tree.path(), scratch.path() / "undo");
    EXPECT_EQ(undone.status, 0) << undone.err;
    EXPECT_EQ(Listing(tree.path()), before);
}

struct ProgramRow {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string out;  // beginning of standard output
    std::string err;  // beginning of standard error
};

class ProgramArgumentTest : public testing::TestWithParam<ProgramRow> {};

TEST_P(ProgramArgumentTest, ExitsWithStatus) {
    TempTree scratch;
    const ProgramRow& row = GetParam();
    const Result result = RunProgram(row.arguments, "", scratch.path(), scratch.path() / "io");
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.out.substr(0, row.out.size()), row.out);
    EXPECT_EQ(result.err.substr(0, row.err.size()), row.err);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, ProgramArgumentTest,
    testing::Values(
        ProgramRow{"Version", {"--version"}, 0, "bms-folder-renamer-cli " BFR_VERSION "\n", ""},
        ProgramRow{"Help", {"--help"}, 0, "Usage: bms-folder-renamer-cli", ""},
        ProgramRow{"NoChart", {}, 2, "", "bms-folder-renamer-cli: no chart was given"},
        ProgramRow{"MissingLog",
                   {"--undo", "no-such-log"},
                   2,
                   "",
                   "bms-folder-renamer-cli: cannot read the log no-such-log"},
        ProgramRow{
            "MissingChart", {"no-such.bms"}, 0, "skipped\tno-such.bms\t\t\tno such file\n", ""}),
    [](const testing::TestParamInfo<ProgramRow>& info) { return info.param.name; });

// ---- Undo ------------------------------------------------------------------------------------

TEST(UndoTest, NameTakenMeanwhileFailsAndTheRestIsRestored) {
    TempTree tree;
    TempTree logs;
    tree.Write("lib/a/x.bms", Chart("Song"));
    tree.Write("lib/b/y.bms", Chart("Tune"));
    const std::string root = tree.path().string();
    const Result applied =
        RunInProcess({"--apply", "-t", "3", root + "/lib/a/x.bms", root + "/lib/b/y.bms"});
    ASSERT_EQ(applied.status, 0);
    tree.MakeFolder("lib/a");
    const fs::path log = logs.path() / "log";
    std::ofstream(log, std::ios::binary) << applied.out;

    const Result undone = RunInProcess({"--undo", log.string()});
    EXPECT_EQ(undone.status, 1);
    EXPECT_EQ(Marked(undone.out),
              At("restored\t@/lib/b/y.bms\t@/lib/b\t@/lib/Tune\t\t#\n"
                 "failed\t@/lib/a/x.bms\t@/lib/a\t@/lib/Song\ttarget exists\t#\n",
                 tree.path()));
    EXPECT_EQ(Listing(tree.path()), "lib/\nlib/Song/\nlib/Song/x.bms = " + Chart("Song") +
                                        "\nlib/a/\nlib/b/\nlib/b/y.bms = " + Chart("Tune") + "\n");
}

// A batch renamed A to B, then C to A; its log was undone, and then C deleted. Undone again, the
// log must not give the folder now called A, which the batch renamed to B and the first undo
// gave back, the name C: it leaves it alone, says why, and fails.
TEST(UndoTest, SecondUndoAfterTheTreeChangedMovesOnlyWhatTheBatchMoved) {
    TempTree tree;
    TempTree logs;
    tree.Write("lib/A/x.bms", Chart("B"));
    tree.Write("lib/C/y.bms", Chart("A"));
    const std::string root = tree.path().string();
    const Result applied =
        RunInProcess({"--apply", "-t", "3", root + "/lib/A/x.bms", root + "/lib/C/y.bms"});
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_EQ(Marked(applied.out), At("renamed\t@/lib/A/x.bms\t@/lib/A\t@/lib/B\t\t#\n"
                                      "renamed\t@/lib/C/y.bms\t@/lib/C\t@/lib/A\t\t#\n",
                                      tree.path()));
    const fs::path log = logs.path() / "log";
    std::ofstream(log, std::ios::binary) << applied.out;
    const Result first = RunInProcess({"--undo", log.string()});
    ASSERT_EQ(first.status, 0) << first.err;
    fs::remove_all(tree.path() / "lib/C");
    const std::string before = Listing(tree.path());

    const Result second = RunInProcess({"--undo", log.string()});

    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(Marked(second.out),
              At("refused\t@/lib/C/y.bms\t@/lib/C\t@/lib/A\tthe folder under the new name is "
                 "not the one this log renamed\t#\n"
                 "not-renamed\t@/lib/A/x.bms\t@/lib/A\t@/lib/B\t" +
                     std::string(renaming::kNotRenamedReason) + "\t#\n",
                 tree.path()));
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(Listing(tree.path()), before) << "the second undo moved a folder";
}

struct BadLogRow {
    const char* name;
    std::string log;  // "@" stands for the tree's root; empty: no log file at all
    std::string err;
};

class BadLogTest : public testing::TestWithParam<BadLogRow> {};

// A log this program did not write is refused whole: not even its good lines are undone.
TEST_P(BadLogTest, IsRefusedBeforeAnyRename) {
    TempTree tree;
    TempTree logs;
    tree.MakeFolder("lib/Song");
    const std::string before = Listing(tree.path());
    const fs::path log = logs.path() / "log";
    if (!GetParam().log.empty()) {
        std::ofstream(log, std::ios::binary) << At(GetParam().log, tree.path());
    }

    const Result undone = RunInProcess({"--undo", log.string()});
    EXPECT_EQ(undone.status, 2);
    EXPECT_EQ(undone.out, "");
    EXPECT_NE(undone.err.find(GetParam().err), std::string::npos) << undone.err;
    EXPECT_EQ(Listing(tree.path()), before);
}

const std::string kGoodLine = "renamed\t@/lib/a/x.bms\t@/lib/a\t@/lib/Song\t\n";

INSTANTIATE_TEST_SUITE_P(
    Cli, BadLogTest,
    testing::Values(BadLogRow{"Missing", "", "cannot read the log"},
                    BadLogRow{"FourFields", kGoodLine + "renamed\ta\tb\tc\n", "line 2 of the log"},
                    BadLogRow{"BadEscape", kGoodLine + "skipped\ta\\q\t\t\tno such file\n",
                              "line 2 of the log"},
                    BadLogRow{"UnknownOutcome", kGoodLine + "restored\ta\t@/a\t@/b\t\n",
                              "holds no outcome of a rename"},
                    BadLogRow{"RenamedWithoutTarget", kGoodLine + "renamed\ta\t@/lib/a\t\t\n",
                              "is no rename within one folder"},
                    BadLogRow{"RenameAcrossFolders",
                              kGoodLine + "renamed\ta\t@/lib/a\t@/elsewhere/a\t\n",
                              "is no rename within one folder"},
                    BadLogRow{"BadIdentity", kGoodLine + "renamed\ta\t@/lib/b\t@/lib/c\t\t1:x\n",
                              "holds no folder identity this program writes"},
                    // The system would read the name only up to the NUL: another folder.
                    BadLogRow{"NulInAName", kGoodLine + "renamed\ta\t@/lib/b\t@/lib/b\\x00c\t\n",
                              "names a path no file system can hold"}),
    [](const testing::TestParamInfo<BadLogRow>& info) { return info.param.name; });

// A log whose last line was cut (the disk filled while it was written): every complete line is
// undone, the cut one reported.
TEST(UndoTest, CutLastLineIsReportedAndTheRestRestored) {
    TempTree tree;
    TempTree logs;
    tree.Write("lib/a/x.bms", Chart("Song"));
    tree.Write("lib/b/y.bms", Chart("Tune"));
    const std::string before = Listing(tree.path());
    const std::string root = tree.path().string();
    const Result applied = RunInProcess({"--apply", "-t", "3", root + "/lib/a/x.bms"});
    ASSERT_EQ(applied.status, 0);
    const std::string cut = At("renamed\t@/lib/b/y.bms\t@/lib/b\t@/lib/Tu", tree.path());
    std::ofstream(logs.path() / "log", std::ios::binary) << applied.out << cut;

    const Result undone = RunInProcess({"--undo", (logs.path() / "log").string()});

    EXPECT_EQ(undone.status, 1);
    EXPECT_EQ(Marked(undone.out),
              At("restored\t@/lib/a/x.bms\t@/lib/a\t@/lib/Song\t\t#\n", tree.path()));
    EXPECT_NE(undone.err.find("was cut short and records no rename: " + renaming::EscapeField(cut)),
              std::string::npos)
        << undone.err;
    EXPECT_EQ(Listing(tree.path()), before);
}

// A rename recorded ahead that never happened (the process died between the two) moves nothing
// and is reported as such.
TEST(UndoTest, RecordedRenameThatNeverHappenedIsReportedPlainly) {
    TempTree tree;
    TempTree logs;
    tree.Write("lib/a/x.bms", Chart("Song"));
    const std::string before = Listing(tree.path());
    // The line as the walk writes it ahead, with the folder's identity.
    const auto identity = host::SystemFileSystem().Identify(tree.path() / "lib/a");
    ASSERT_TRUE(identity.has_value());
    std::string line = At(kSongA, tree.path());
    line.replace(line.rfind('#'), 1, renaming::IdentityText(*identity));
    std::ofstream(logs.path() / "log", std::ios::binary) << line;

    const Result undone = RunInProcess({"--undo", (logs.path() / "log").string()});

    EXPECT_EQ(undone.status, 0) << undone.err;
    EXPECT_EQ(undone.out.substr(0, undone.out.find('\t')), "not-renamed");
    EXPECT_EQ(Listing(tree.path()), before);
}

// A log kept deep in a library (or beside the charts) is read past the 260 characters to which
// Windows holds paths unless told otherwise.
TEST(UndoTest, LogDeeperThan260CharactersIsRead) {
    TempTree tree;
    TempTree logs;
    tree.Write("lib/a/x.bms", Chart("Song"));
    const std::string before = Listing(tree.path());
    const Result applied =
        RunInProcess({"--apply", "-t", "3", tree.path().string() + "/lib/a/x.bms"});
    ASSERT_EQ(applied.status, 0) << applied.err;
    const fs::path log = logs.Write(kDeep + "/log", applied.out);

    const Result undone = RunInProcess({"--undo", Utf8(log)});

    EXPECT_EQ(undone.status, 0) << undone.err;
    EXPECT_EQ(Listing(tree.path()), before);
}

TEST(UndoTest, EmptyLogRestoresNothing) {
    TempTree logs;
    std::ofstream(logs.path() / "log") << "skipped\tx.bms\t\t\tno such file\n";
    const Result undone = RunInProcess({"--undo", (logs.path() / "log").string()});
    EXPECT_EQ(undone.status, 0);
    EXPECT_EQ(undone.out, "");
}

// ---- Unexpected failures ---------------------------------------------------------------------

// A file system that breaks down at one chart, as a failing disk or a lost network share would,
// or that runs something just after a given rename (a signal arriving in the middle of a walk).
class BrokenFileSystem final : public host::FileSystem {
  public:
    explicit BrokenFileSystem(fs::path breaksAt = {}) : breaksAt_(std::move(breaksAt)) {}
    host::FileTest TestFile(const fs::path& path) override {
        return host::SystemFileSystem().TestFile(path);
    }
    bool Exists(const fs::path& path) override { return host::SystemFileSystem().Exists(path); }
    std::unique_ptr<naming::ByteSource> OpenChart(const fs::path& path) override {
        if (path == breaksAt_) {
            throw std::runtime_error("the disk is gone");
        }
        return host::SystemFileSystem().OpenChart(path);
    }
    std::optional<host::FolderIdentity> Identify(const fs::path& folder) override {
        return host::SystemFileSystem().Identify(folder);
    }
    host::RenameResult RenameFolder(const fs::path& from, const fs::path& to) override {
        const host::RenameResult result = host::SystemFileSystem().RenameFolder(from, to);
        if (++renames == afterRename && afterRenameDo) {
            afterRenameDo();
        }
        return result;
    }

    std::size_t renames = 0;
    std::size_t afterRename = 0;
    std::function<void()> afterRenameDo;

  private:
    fs::path breaksAt_;
};

TEST(StopTest, WalkStoppedByAnUnexpectedErrorSaysSoAndFails) {
    TempTree tree;
    tree.Write("lib/a/x.bms", Chart("Song"));
    tree.Write("lib/b/y.bms", Chart("Tune"));
    BrokenFileSystem broken(tree.path() / "lib/b/y.bms");
    const std::string root = tree.path().string();
    for (const char* mode : {"-t3", "--apply"}) {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        const int status =
            cli::Run(Arguments({mode, "-t", "3", root + "/lib/a/x.bms", root + "/lib/b/y.bms"}),
                     cli::Streams{in, out, err, false}, broken);
        EXPECT_EQ(status, 1) << mode;
        EXPECT_EQ(Marked(SlashLines(out.str())), At(kSongA, tree.path())) << mode;
        EXPECT_EQ(
            err.str(),
            "bms-folder-renamer-cli: stopped: the disk is gone; 1 of 2 entries were left "
            "as they were\nbms-folder-renamer-cli: " +
                std::string(mode == std::string_view("--apply") ? "renamed" : "would rename") +
                " 1, unchanged 0, skipped 0, failed 0\n")
            << mode;
    }
}

// A stop signal that lands in the middle of a rename ends the walk only after that entry is
// done and recorded, and the status says which signal it was: Ctrl-C, a polite kill or a
// terminal that closes.
TEST(StopTest, SignalStopsBetweenEntriesWithTheEntryUnderWayRecorded) {
#ifdef _WIN32
    GTEST_SKIP() << "raises a POSIX signal; Windows stops on its console events";
#else
    DefaultStopSignals();
    host::CatchStopSignals();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        TempTree tree;
        TempTree logs;
        for (const char* folder : {"a", "b", "c"}) {
            tree.Write("lib/" + std::string(folder) + "/x.bms",
                       Chart(std::string("Song-") + folder));
        }
        const std::string before = Listing(tree.path());
        const std::string root = tree.path().string();
        BrokenFileSystem fileSystem;
        fileSystem.afterRename = 2;
        fileSystem.afterRenameDo = [signal] { std::raise(signal); };
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;

        const int status = cli::Run(Arguments({"--apply", "-t", "3", root + "/lib/a/x.bms",
                                               root + "/lib/b/x.bms", root + "/lib/c/x.bms"}),
                                    cli::Streams{in, out, err, false}, fileSystem);
        host::ForgetStopSignal();

        EXPECT_EQ(status, 128 + signal);
        EXPECT_EQ(Marked(out.str()), At("renamed\t@/lib/a/x.bms\t@/lib/a\t@/lib/Song-a\t\t#\n"
                                        "renamed\t@/lib/b/x.bms\t@/lib/b\t@/lib/Song-b\t\t#\n",
                                        tree.path()));
        EXPECT_EQ(err.str(), "bms-folder-renamer-cli: stopped by signal " + std::to_string(signal) +
                                 "; 1 of 3 entries were left as they were\n"
                                 "bms-folder-renamer-cli: renamed 2, unchanged 0, skipped 0, "
                                 "failed 0\n");
        EXPECT_TRUE(fs::exists(tree.path() / "lib/c"));
        std::ofstream(logs.path() / "log", std::ios::binary) << out.str();
        EXPECT_EQ(RunInProcess({"--undo", (logs.path() / "log").string()}).status, 0);
        EXPECT_EQ(Listing(tree.path()), before) << "a rename was not recorded";
    }
#endif
}

// A stop signal during an undo ends it between two renames too: what was given back is said,
// the rest is left for a second undo of the same log, which finishes the work.
TEST(StopTest, SignalStopsAnUndoBetweenRenames) {
#ifdef _WIN32
    GTEST_SKIP() << "raises a POSIX signal; Windows stops on its console events";
#else
    TempTree tree;
    TempTree logs;
    for (const char* folder : {"a", "b", "c"}) {
        tree.Write("lib/" + std::string(folder) + "/x.bms", Chart(std::string("Song-") + folder));
    }
    const std::string before = Listing(tree.path());
    const std::string root = tree.path().string();
    const Result applied = RunInProcess({"--apply", "-t", "3", root + "/lib/a/x.bms",
                                         root + "/lib/b/x.bms", root + "/lib/c/x.bms"});
    ASSERT_EQ(applied.status, 0) << applied.err;
    const fs::path log = logs.path() / "log";
    std::ofstream(log, std::ios::binary) << applied.out;
    DefaultStopSignals();
    host::CatchStopSignals();
    BrokenFileSystem fileSystem;
    fileSystem.afterRename = 1;
    fileSystem.afterRenameDo = [] { std::raise(SIGINT); };
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;

    const int status = cli::Run(Arguments({"--undo", log.string()}),
                                cli::Streams{in, out, err, false}, fileSystem);
    host::ForgetStopSignal();

    EXPECT_EQ(status, 128 + SIGINT);
    EXPECT_EQ(Marked(out.str()),
              At("restored\t@/lib/c/x.bms\t@/lib/c\t@/lib/Song-c\t\t#\n", tree.path()));
    EXPECT_EQ(err.str(), "bms-folder-renamer-cli: stopped by signal " + std::to_string(SIGINT) +
                             "; 2 of 3 renames were not undone\n"
                             "bms-folder-renamer-cli: restored 1, not renamed 0, failed 0\n");
    EXPECT_TRUE(fs::exists(tree.path() / "lib/Song-a"));
    EXPECT_TRUE(fs::exists(tree.path() / "lib/c"));

    const Result again = RunInProcess({"--undo", log.string()});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Lines(again.out).size(), 3u);
    EXPECT_EQ(again.out.rfind("not-renamed\t", 0), 0u) << again.out;
    EXPECT_EQ(Listing(tree.path()), before);
#endif
}

// Output that takes a given number of bytes and then fails, as a full disk does.
class FullDisk final : public std::streambuf {
  public:
    explicit FullDisk(std::size_t room) : room_(room) {}

  protected:
    int_type overflow(int_type c) override {
        if (room_ == 0 || traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::eof();
        }
        --room_;
        written += traits_type::to_char_type(c);
        return c;
    }

  public:
    std::string written;

  private:
    std::size_t room_;
};

// No rename without its record: the line is written before the folder is renamed, and a folder
// whose line could not be written keeps its name.
TEST(StopTest, FolderWhoseRecordCannotBeWrittenIsLeftAsItWas) {
    TempTree tree;
    TempTree logs;
    tree.Write("lib/a/x.bms", Chart("Song"));
    tree.Write("lib/b/y.bms", Chart("Tune"));
    const std::string before = Listing(tree.path());
    const std::string root = tree.path().string();
    // The first line exactly as the program writes it, from a dry run.
    std::string firstLine;
    {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        cli::Run(Arguments({"-t", "3", root + "/lib/a/x.bms", root + "/lib/b/y.bms"}),
                 cli::Streams{in, out, err, false}, host::SystemFileSystem());
        firstLine = out.str().substr(0, out.str().find('\n') + 1);
    }
    for (const std::size_t room : {firstLine.size() - 1, firstLine.size() + 10}) {
        FullDisk disk(room);
        std::ostream out(&disk);
        std::istringstream in;
        std::ostringstream err;
        const int status = cli::Run(
            Arguments({"--apply", "-t", "3", root + "/lib/a/x.bms", root + "/lib/b/y.bms"}),
            cli::Streams{in, out, err, false}, host::SystemFileSystem());
        EXPECT_EQ(status, 1);
        const std::string leftAsItWas = room < firstLine.size() ? "/lib/a" : "/lib/b";
        EXPECT_NE(err.str().find("cannot write the log"), std::string::npos) << err.str();
        // The folder is named as the system resolved it (backslashes on Windows).
        const std::string spelt = fs::path(leftAsItWas).make_preferred().string().substr(4);
        EXPECT_NE(err.str().find(spelt + " was left as it was"), std::string::npos) << err.str();
        EXPECT_TRUE(fs::exists(tree.path() / ("lib" + leftAsItWas.substr(4))))
            << "renamed without its record";
        // What did reach the log gives back exactly what was renamed, the cut line aside.
        std::ofstream(logs.path() / "log", std::ios::binary) << disk.written;
        const Result undone = RunInProcess({"--undo", (logs.path() / "log").string()});
        EXPECT_EQ(undone.status, 1) << "the cut line must be reported";
        EXPECT_NE(undone.err.find("was cut short"), std::string::npos) << undone.err;
        EXPECT_EQ(Listing(tree.path()), before);
    }
}

// The real program against outputs and inputs that fail the way real ones do.
struct FaultRow {
    const char* name;
    std::vector<std::string> arguments;
    const char* inFrom;  // "@" for the tree's folder
    const char* outTo;
    int status;
    std::string err;             // a part of standard error
    const char* notOnWindows{};  // why the row cannot run on Windows; null when it can
};

class FaultTest : public testing::TestWithParam<FaultRow> {};

TEST_P(FaultTest, RenamesNothingAndSaysWhy) {
    const FaultRow& row = GetParam();
#ifdef _WIN32
    if (row.notOnWindows != nullptr) {
        GTEST_SKIP() << row.notOnWindows;
    }
#else
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
#endif
    TempTree tree;
    TempTree scratch;
    tree.Write("lib/a/x.bms", Chart("Song"));
    const std::string before = Listing(tree.path());
    const std::vector<std::string> arguments = At(row.arguments, tree.path());
    const Result result = RunProgram(arguments, "lib/a/x.bms\n", tree.path(), scratch.path() / "io",
                                     At(row.inFrom, tree.path()), At(row.outTo, tree.path()));
    EXPECT_EQ(result.status, row.status);
    EXPECT_NE(result.err.find(row.err), std::string::npos) << result.err;
    EXPECT_EQ(Listing(tree.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, FaultTest,
    testing::Values(FaultRow{"LogOnAFullDisk",
                             {"--apply", "-t", "3", "@/lib/a/x.bms"},
                             "",
                             "/dev/full",
                             1,
                             "cannot write the log: " +
                                 std::make_error_code(std::errc::no_space_on_device).message(),
                             "Windows has no device that is always full"},
                    FaultRow{"ListFromAFolder",
                             {"--apply", "-"},
                             "@",
                             "",
                             2,
                             "cannot read standard input",
                             "cmd.exe cannot redirect a folder into standard input"},
                    FaultRow{
                        "UndoOfAFolder", {"--undo", "@/lib"}, "", "", 2, "cannot read the log"},
                    FaultRow{"UndoOfAnEndlessDevice",
                             {"--undo", "/dev/zero"},
                             "",
                             "",
                             2,
                             "longer than any line of a log",
                             "Windows has no endless device that a file path names"}),
    [](const testing::TestParamInfo<FaultRow>& info) { return info.param.name; });

// The real program interrupted by Ctrl-C while it renames: whenever the signal lands, every
// folder renamed is in the log, the run says it stopped, and the log gives the tree back.
TEST(ProgramTest, InterruptedRunLeavesNoRenameUnrecorded) {
#ifdef _WIN32
    GTEST_SKIP() << "sends a POSIX signal to a forked program";
#else
    TempTree tree;
    TempTree scratch;
    std::string list;
    for (int i = 0; i < 1000; ++i) {
        const std::string chart = "lib/f" + std::to_string(i) + "/x.bms";
        tree.Write(chart, Chart("Song " + std::to_string(i)));
        list += chart + "\n";
    }
    const std::string before = Listing(tree.path());
    std::ofstream(scratch.path() / "list", std::ios::binary) << list;
    const fs::path log = scratch.path() / "log";

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DefaultStopSignals();
        if (chdir(tree.path().c_str()) != 0) {
            _exit(126);
        }
        if (std::freopen((scratch.path() / "list").c_str(), "rb", stdin) == nullptr ||
            std::freopen(log.c_str(), "wb", stdout) == nullptr ||
            std::freopen((scratch.path() / "err").c_str(), "wb", stderr) == nullptr) {
            _exit(126);
        }
        execl(BFR_CLI_PROGRAM, BFR_CLI_PROGRAM, "--apply", "-t", "3", "-",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // The signal comes once some folders are renamed, while most are still to do.
    const auto logged = [&log] {
        std::error_code noLogYet;
        const std::uintmax_t size = fs::file_size(log, noLogYet);
        return noLogYet ? 0 : size;
    };
    for (int wait = 0; wait < 5000 && logged() < 2000; ++wait) {
        usleep(1000);
    }
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal, not between two entries";
    const std::string err = cli_test::ReadAll(scratch.path() / "err");
    if (WEXITSTATUS(status) == 128 + SIGINT) {
        EXPECT_NE(err.find("stopped by signal"), std::string::npos) << err;
    } else {
        EXPECT_EQ(WEXITSTATUS(status), 0) << err;  // done before the signal came
    }
    std::size_t renamedFolders = 0;
    for (const auto& entry : fs::directory_iterator(tree.path() / "lib")) {
        renamedFolders += entry.path().filename().string().rfind("Song ", 0) == 0 ? 1 : 0;
    }
    const std::vector<std::string> lines = Lines(cli_test::ReadAll(log));
    const auto recorded = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("renamed\t", 0) == 0;
    });
    EXPECT_EQ(static_cast<std::size_t>(recorded), renamedFolders);
    EXPECT_EQ(RunInProcess({"--undo", log.string()}).status, 0);
    EXPECT_EQ(Listing(tree.path()), before);
#endif
}

#ifndef _WIN32
// How the real program's standard output is broken.
enum class BrokenOutput {
    Closed,      // no standard output at all (">&-")
    ReaderLeft,  // a pipe whose reader is gone ("| head -n 3" once head has its lines)
};

// Runs the real program from folder with the list on standard input and the output broken;
// its exit status, or -1 when a signal ended it, and its standard error.
Result RunWithBrokenOutput(const std::vector<std::string>& arguments, const std::string& list,
                           const fs::path& folder, const fs::path& scratch, BrokenOutput output) {
    fs::create_directories(scratch);
    std::ofstream(scratch / "list", std::ios::binary) << list;
    int pipeEnds[2] = {-1, -1};
    if (output == BrokenOutput::ReaderLeft) {
        if (pipe(pipeEnds) != 0) {
            throw std::runtime_error("no pipe");
        }
        close(pipeEnds[0]);  // the reader is gone before the first line
    }
    std::vector<std::string> texts{BFR_CLI_PROGRAM};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("no fork");
    }
    if (child == 0) {
        if (chdir(folder.c_str()) != 0 ||
            std::freopen((scratch / "list").c_str(), "rb", stdin) == nullptr ||
            std::freopen((scratch / "err").c_str(), "wb", stderr) == nullptr) {
            _exit(126);
        }
        if (output == BrokenOutput::Closed) {
            close(STDOUT_FILENO);
        } else if (dup2(pipeEnds[1], STDOUT_FILENO) < 0) {
            _exit(126);
        }
        // The program starts as a shell starts it: SIGPIPE as the system has it.
        signal(SIGPIPE, SIG_DFL);
        execv(BFR_CLI_PROGRAM, argv.data());
        _exit(127);
    }
    if (pipeEnds[1] >= 0) {
        close(pipeEnds[1]);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Result result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = cli_test::ReadAll(scratch / "err");
    return result;
}
#endif

// An output that cannot be written renames nothing: the first folder keeps its name, and the
// program says which and why instead of vanishing or reporting success.
TEST(ProgramTest, OutputClosedOrWithoutReaderRenamesNothing) {
#ifdef _WIN32
    GTEST_SKIP() << "closes and breaks POSIX descriptors in a forked program";
#else
    for (const BrokenOutput output : {BrokenOutput::Closed, BrokenOutput::ReaderLeft}) {
        const bool closed = output == BrokenOutput::Closed;
        SCOPED_TRACE(closed ? "output closed" : "pipe without reader");
        TempTree tree;
        TempTree scratch;
        tree.Write("lib/a/x.bms", Chart("Song"));
        tree.Write("lib/b/y.bms", Chart("Tune"));
        const std::string before = Listing(tree.path());

        const Result result =
            RunWithBrokenOutput({"--apply", "-t", "3", "-"}, "lib/a/x.bms\nlib/b/y.bms\n",
                                tree.path(), scratch.path(), output);

        EXPECT_EQ(result.status, 1) << "ended by a signal, or reported success";
        const std::string reason =
            std::make_error_code(closed ? std::errc::bad_file_descriptor : std::errc::broken_pipe)
                .message();
        EXPECT_NE(result.err.find("cannot write the log: " + reason + "; " +
                                  GenericUtf8(tree.path()) + "/lib/a was left as it was"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(Listing(tree.path()), before) << "renamed without its record";
    }
#endif
}

// Until the list is read whole nothing is renamed, so a stop signal ends the program at once,
// even while the list's writer is still at work (or a user is still typing it).
TEST(ProgramTest, SignalWhileTheListIsReadEndsTheProgram) {
#ifdef _WIN32
    GTEST_SKIP() << "sends a POSIX signal to a forked program";
#else
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        TempTree tree;
        tree.Write("lib/a/x.bms", Chart("Song"));
        const std::string before = Listing(tree.path());
        int list[2];
        ASSERT_EQ(pipe(list), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DefaultStopSignals();
            close(list[1]);
            if (chdir(tree.path().c_str()) != 0 || dup2(list[0], STDIN_FILENO) < 0 ||
                std::freopen("/dev/null", "wb", stdout) == nullptr) {
                _exit(126);
            }
            execl(BFR_CLI_PROGRAM, BFR_CLI_PROGRAM, "--apply", "-t", "3", "-",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(list[0]);
        // One chart of the list is written; the writer keeps the pipe open, as a slow one would.
        const std::string chart = "lib/a/x.bms\n";
        ASSERT_EQ(write(list[1], chart.data(), chart.size()), static_cast<ssize_t>(chart.size()));
        usleep(200 * 1000);
        kill(child, signal);
        int status = 0;
        pid_t ended = 0;
        for (int wait = 0; wait < 500 && ended == 0; ++wait) {
            ended = waitpid(child, &status, WNOHANG);
            if (ended == 0) {
                usleep(10 * 1000);
            }
        }
        if (ended == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        close(list[1]);
        EXPECT_NE(ended, 0) << "the signal did not end the program while it read the list";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
        EXPECT_EQ(Listing(tree.path()), before);
    }
#endif
}

// A path means what the system makes of it: ".." after a symbolic link leads out of the link's
// target, and the folder renamed, and recorded, is the one the system reaches, not one found by
// the text.
TEST(PathTest, DotDotAfterASymbolicLinkIsLeftToTheSystem) {
#ifdef _WIN32
    GTEST_SKIP() << "mingw makes no symbolic links, and Windows resolves .. by the text";
#else
    TempTree tree;
    tree.Write("lib/song/o.bms", Chart("Wrong"));
    tree.Write("other/song/o.bms", Chart("Right"));
    tree.MakeFolder("other/deep");
    fs::create_directory_symlink("../other/deep", tree.path() / "lib/jump");
    const InTree inTree(tree.path());

    const Result result = RunInProcess({"--apply", "-t", "3", "lib/jump/../song/o.bms"});

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Marked(result.out), At("renamed\tlib/jump/../song/o.bms\t@/other/song\t"
                                     "@/other/Right\t\t#\n",
                                     tree.path()));
    EXPECT_TRUE(fs::exists(tree.path() / "other/Right/o.bms"));
    EXPECT_TRUE(fs::exists(tree.path() / "lib/song/o.bms")) << "renamed a folder nobody listed";
#endif
}

// ---- Encodings -------------------------------------------------------------------------------

struct EncodingRow {
    const char* name;
    std::vector<std::string> options;
    int status;
    std::string out;  // "@" for the tree's root
    std::string err;  // a part of standard error; empty: nothing
};

class EncodingTest : public testing::TestWithParam<EncodingRow> {};

// A UTF-8 chart is named in UTF-8 unless the user forces another encoding.
TEST_P(EncodingTest, ChoosesTheChartsEncoding) {
    const EncodingRow& row = GetParam();
    TempTree tree;
    tree.Write("lib/a/x.bms", "#TITLE Zo\xC3\xAB\r\n");
    std::vector<std::string> arguments = row.options;
    arguments.insert(arguments.end(), {"-t", "3", At("@/lib/a/x.bms", tree.path())});
    const Result result = RunInProcess(arguments);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(Marked(result.out), At(row.out, tree.path()));
    if (row.err.empty()) {
        EXPECT_EQ(result.err, "");
    } else {
        EXPECT_NE(result.err.find(row.err), std::string::npos) << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, EncodingTest,
    testing::Values(
        EncodingRow{"Auto", {}, 0, "renamed\t@/lib/a/x.bms\t@/lib/a\t@/lib/Zo\xC3\xAB\t\t#\n", ""},
        EncodingRow{"ForcedUtf8",
                    {"--encoding", "utf-8"},
                    0,
                    "renamed\t@/lib/a/x.bms\t@/lib/a\t@/lib/Zo\xC3\xAB\t\t#\n",
                    ""},
        // Read as code page 932 the two bytes are the half-width katakana ﾃ and ｫ.
        EncodingRow{"ForcedCp932",
                    {"--encoding=cp932"},
                    0,
                    "renamed\t@/lib/a/x.bms\t@/lib/a\t@/lib/Zo\xEF\xBE\x83\xEF\xBD\xAB\t\t#\n",
                    ""},
        EncodingRow{"UnknownEncoding", {"--encoding", "latin1"}, 2, "", "--encoding takes auto"}),
    [](const testing::TestParamInfo<EncodingRow>& info) { return info.param.name; });

// ---- Progress line ---------------------------------------------------------------------------

TEST(ProgressTest, LongBatchShowsAThrottledLineAndErasesIt) {
    std::ostringstream terminal;
    cli::ProgressLine::Clock::time_point now{};
    cli::ProgressLine progress(terminal, [&now] { return now; });
    for (std::size_t done = 0; done < 1000; ++done) {
        progress.Update(done, 1000);
        now += std::chrono::milliseconds(1);
    }
    progress.Erase();
    EXPECT_EQ(terminal.str(),
              "\r1/1000 charts\r251/1000 charts\r501/1000 charts\r751/1000 charts"
              "\r               \r");
}

TEST(ProgressTest, ShortBatchShowsNothing) {
    std::ostringstream terminal;
    cli::ProgressLine progress(terminal);
    for (std::size_t done = 0; done < cli::ProgressLine::kMinimumCount; ++done) {
        progress.Update(done, cli::ProgressLine::kMinimumCount);
    }
    progress.Erase();
    EXPECT_EQ(terminal.str(), "");
}

}  // namespace
