// The undo on real folder trees: a batch's log read back and undone, once and again after the
// tree changed, where only the folders the batch renamed may be moved.
#include "renaming/undo.h"

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renaming/batch_rename.h"
#include "renaming/log_format.h"
#include "renaming/log_recorder.h"
#include "tests/support/listing.h"
#include "tests/support/log_reporter.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using renaming::UndoOutcome;

// The log with the sixth field of every line taken off, as a log written before identities were
// recorded has it.
std::string WithoutIdentities(const std::string& log) {
    std::istringstream in(log);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (const auto parsed = renaming::ParseLine(line)) {
            renaming::LogLine old = *parsed;
            old.identity.clear();
            line = renaming::FormatLine(old);
        }
        out += line + '\n';
    }
    return out;
}

// "outcome<TAB>reason" of each line an undo prints, newest rename first.
std::vector<std::string> Undo(const std::string& logText, bool& failed) {
    std::istringstream in(logText);
    const renaming::UndoLog log = renaming::ReadUndoLog(in, "log");
    const renaming::UndoReport report = renaming::UndoRenames(log, host::SystemFileSystem());
    std::vector<std::string> lines;
    for (const renaming::UndoResult& result : report.results) {
        const renaming::LogLine line = renaming::UndoLine(result);
        lines.push_back(line.outcome + '\t' + line.reason);
    }
    failed = report.HasFailures();
    return lines;
}

const std::string kRestored = "restored\t";
const std::string kRefused = "refused\t" + std::string(renaming::kNotTheRenamedFolderReason);
const std::string kNotRenamed = "not-renamed\t" + std::string(renaming::kNotRenamedReason);
const std::string kVanished = "failed\tfolder vanished";

// The trees of the chain: before the batch, folder A holds a chart titled B and folder C one
// titled A; the batch renames A to B, then C to A.
const std::string kBefore =
    "lib/\nlib/A/\nlib/A/x.bms = #TITLE B\r\n\nlib/C/\nlib/C/y.bms = #TITLE A\r\n\n";
const std::string kOnlyA = "lib/\nlib/A/\nlib/A/x.bms = #TITLE B\r\n\n";

struct UndoRow {
    const char* name;
    bool oldLog;  // the log as a version without identities wrote it
    // When set, the log is undone once, this changes the tree, and the log is undone again.
    std::function<void(const TempFolder&)> betweenUndos;
    // When set, changes the tree between the batch and the (first) undo.
    std::function<void(const TempFolder&)> afterBatch;
    std::vector<std::string> lastUndo;  // the lines of the last undo
    bool failed;
    std::string tree;  // the tree at the end
};

class UndoTest : public testing::TestWithParam<UndoRow> {
  protected:
    TempFolder tree_;
};

TEST_P(UndoTest, MovesOnlyWhatTheBatchMoved) {
    const UndoRow& row = GetParam();
    tree_.Write("lib/A/x.bms", "#TITLE B\r\n");
    tree_.Write("lib/C/y.bms", "#TITLE A\r\n");
    ASSERT_EQ(Listing(tree_.path()), kBefore);
    std::ostringstream logOut;
    LogReporter recorder(logOut);
    const renaming::BatchReport batch =
        renaming::RenameFolders({{tree_ / "lib/A/x.bms"}, {tree_ / "lib/C/y.bms"}},
                                renaming::Cp932Template("3"), host::SystemFileSystem(), &recorder);
    ASSERT_EQ(batch.renamed, 2u);
    ASSERT_EQ(Listing(tree_.path()),
              "lib/\nlib/A/\nlib/A/y.bms = #TITLE A\r\n\nlib/B/\nlib/B/x.bms = #TITLE B\r\n\n");
    const std::string log = row.oldLog ? WithoutIdentities(logOut.str()) : logOut.str();
    if (row.afterBatch) {
        row.afterBatch(tree_);
    }

    bool failed = false;
    std::vector<std::string> lines = Undo(log, failed);
    if (row.betweenUndos) {
        EXPECT_EQ(lines, (std::vector<std::string>{kRestored, kRestored}));
        EXPECT_EQ(Listing(tree_.path()), kBefore);
        row.betweenUndos(tree_);
        lines = Undo(log, failed);
    }

    EXPECT_EQ(lines, row.lastUndo);
    EXPECT_EQ(failed, row.failed);
    EXPECT_EQ(Listing(tree_.path()), row.tree);
}

void RemoveC(const TempFolder& tree) {
    fs::remove_all(tree / "lib/C");
}

INSTANTIATE_TEST_SUITE_P(
    Chain, UndoTest,
    testing::Values(
        UndoRow{"OnceRestoresBoth", false, {}, {}, {kRestored, kRestored}, false, kBefore},
        UndoRow{"OldLogWithoutIdentitiesIsUndone",
                true,
                {},
                {},
                {kRestored, kRestored},
                false,
                kBefore},
        // The folder now called A is the one the batch renamed to B and the first undo gave
        // back: the second must not rename it to C.
        UndoRow{"TwiceWithTheOtherFolderDeleted",
                false,
                RemoveC,
                {},
                {kRefused, kNotRenamed},
                true,
                kOnlyA},
        UndoRow{"TwiceWithTheTreeUnchanged",
                false,
                [](const TempFolder&) {},
                {},
                {kRefused, kNotRenamed},
                true,
                kBefore},
        // A renamed folder that is gone is reported as such, and the rest is still restored.
        UndoRow{"RenamedFolderGone",
                false,
                {},
                [](const TempFolder& tree) { fs::remove_all(tree / "lib/B"); },
                {kRestored, kVanished},
                true,
                "lib/\nlib/C/\nlib/C/y.bms = #TITLE A\r\n\n"}),
    [](const testing::TestParamInfo<UndoRow>& info) { return info.param.name; });

}  // namespace
