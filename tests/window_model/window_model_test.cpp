// The window model as both windows use it, without a window: how dropped paths are listed, what
// the completion message says, and a batch and its undo run on the worker thread.
#include "window_model/window_model.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>

#include <gtest/gtest.h>

#include "host/cp932.h"
#include "renaming/undo.h"
#include "tests/support/scripted_file_system.h"
#include "tests/support/temp_folder.h"
#include "window_model/texts.h"

namespace {

namespace fs = std::filesystem;
using renaming::Outcome;
using renaming::Reason;
using window_model::kMaxPathBytes;

// The first line of a batch message that ran to its end, and the whole message when nothing needs
// telling, as the EveryFolderRenamed and NothingListed rows expect.
const std::string kDone = "フォルダ名の変更を終了しました";

struct LimitRow {
    const char* label;
    std::string path;
    std::string expected;
    bool cut;
};

class LimitToCp932Bytes : public testing::TestWithParam<LimitRow> {};

// The limit is 254 CP932 bytes: 254 ASCII bytes stay whole, a 255th is dropped, and a double-byte
// character that would take bytes 254 and 255 goes as a whole, so a253 + 曲 comes out as a253 with
// cut set.
TEST_P(LimitToCp932Bytes, CutsBetweenWholeCharacters) {
    const LimitRow& row = GetParam();
    const window_model::ListedPath listed = window_model::LimitToCp932Bytes(row.path);
    EXPECT_EQ(listed.text, row.expected);
    EXPECT_EQ(listed.cut, row.cut);
}

// Builds the long rows of double-byte characters: 127 of them fill exactly 254 bytes, while 128
// take 256 and are cut back to 127.
std::string Repeat(std::string_view text, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

// Each ASCII letter is one CP932 byte, so these put the character that follows right at the edge
// of the 254-byte limit.
const std::string a252(252, 'a');
const std::string a253(253, 'a');
const std::string a254(254, 'a');

// The last argument names each instance after its row's label.
INSTANTIATE_TEST_SUITE_P(
    Paths, LimitToCp932Bytes,
    testing::Values(
        LimitRow{"Kept254Bytes", a254, a254, false},
        LimitRow{"Cut255BytesTo254", a254 + "b", a254, true},
        LimitRow{"DoubleByteCharacterNotSplit", a253 + "曲", a253, true},
        LimitRow{"DoubleByteCharacterThatFits", a252 + "曲", a252 + "曲", false},
        LimitRow{"HalfWidthKatakanaIsOneByte", a253 + "ｱ", a253 + "ｱ", false},
        LimitRow{"UnmappableCharacterCountsTwo", a253 + "😀", a253, true},
        LimitRow{"Fit127DoubleByteCharacters", Repeat("曲", 127), Repeat("曲", 127), false},
        LimitRow{"Cut128DoubleByteCharacters", Repeat("曲", 128), Repeat("曲", 127), true}),
    [](const testing::TestParamInfo<LimitRow>& info) { return info.param.label; });

struct CompletionRow {
    const char* label;
    std::vector<Outcome> outcomes;
    Reason refusal;  // the reason of each refused entry
    renaming::Stop stop;
    std::string expected;
};

class CompletionText : public testing::TestWithParam<CompletionRow> {};

// Each outcome becomes one entry with a listed path named p0, p1 and so on; when the batch
// stopped, one more path than there are entries is listed, so the message counts one unprocessed
// entry.
TEST_P(CompletionText, SaysWhatWasDone) {
    const CompletionRow& row = GetParam();
    renaming::BatchReport report;
    report.stop = row.stop;
    // A stop message exists only when the batch stopped, and the expected text shows it inside the
    // parentheses after the stop's reason.
    report.stopMessage = row.stop == renaming::Stop::None ? "" : "disk gone";
    std::vector<std::string> listed;
    for (std::size_t i = 0; i < row.outcomes.size(); ++i) {
        renaming::EntryReport entry;
        entry.outcome = row.outcomes[i];
        // Only refused entries take the row's reason and skipped ones always have no file; failed
        // entries get TargetExists, which the TenNamedTheRestCounted text shows as the reason of
        // each one named.
        entry.reason = entry.outcome == Outcome::Refused   ? row.refusal
                       : entry.outcome == Outcome::Skipped ? Reason::NoSuchFile
                                                           : Reason::TargetExists;
        report.entries.push_back(entry);
        listed.push_back("p" + std::to_string(i));
    }
    if (row.stop != renaming::Stop::None) {
        listed.emplace_back("never visited");
    }
    EXPECT_EQ(window_model::CompletionText(report, listed), row.expected);
}

// Twelve failures: the first ten are named with their reason, p0 to p9, and the last line counts
// the two left over.
std::string TenNamedTheRestCounted() {
    std::string text = kDone + "\n\n変更したフォルダ: 0件\n変更できなかったフォルダ: 12件";
    for (int i = 0; i < 10; ++i) {
        text += "\np" + std::to_string(i) + ": 同じ名前のフォルダが既にあります";
    }
    return text + "\nほか2件";
}

// When every folder was renamed or nothing was listed the message is just kDone; otherwise the
// counts follow, skipped entries broken down by reason, an extra hint once every chart is gone,
// refused or failed entries named with their reason, and a stopped batch leads with the cause
// instead of kDone.
INSTANTIATE_TEST_SUITE_P(
    Reports, CompletionText,
    testing::Values(
        CompletionRow{"EveryFolderRenamed",
                      {Outcome::Renamed, Outcome::Renamed},
                      Reason::NameControlCharacter,
                      renaming::Stop::None,
                      kDone},
        CompletionRow{"RenamedUnchangedAndSkipped",
                      {Outcome::Renamed, Outcome::Unchanged, Outcome::Skipped, Outcome::Skipped},
                      Reason::NameControlCharacter,
                      renaming::Stop::None,
                      kDone + "\n\n変更したフォルダ: 1件\n既にその名前のフォルダ: 1件\n"
                              "飛ばした項目: 2件（ファイルがありません 2件）\n"
                              "変更できなかったフォルダ: 0件"},
        CompletionRow{"EveryChartGone",
                      {Outcome::Skipped, Outcome::Skipped},
                      Reason::NameControlCharacter,
                      renaming::Stop::None,
                      kDone + "\n\n変更したフォルダ: 0件\n"
                              "飛ばした項目: 2件（ファイルがありません 2件）\n"
                              "変更できなかったフォルダ: 0件\n"
                              "リストの譜面はもうありません。フォルダ名を変更した後は、リストを"
                              "クリアして新しい場所からドロップし直してください"},
        CompletionRow{
            "NothingListed", {}, Reason::NameControlCharacter, renaming::Stop::None, kDone},
        CompletionRow{"OneRefused",
                      {Outcome::Renamed, Outcome::Refused},
                      Reason::NameControlCharacter,
                      renaming::Stop::None,
                      kDone + "\n\n変更したフォルダ: 1件\n変更できなかったフォルダ: 1件\n"
                              "p1: 新しい名前に制御文字が含まれます"},
        CompletionRow{"RefusedForNoChartHeader",
                      {Outcome::Refused},
                      Reason::NoChartHeader,
                      renaming::Stop::None,
                      kDone + "\n\n変更したフォルダ: 0件\n変更できなかったフォルダ: 1件\n"
                              "p0: 譜面のヘッダがありません"},
        CompletionRow{"TenNamedTheRestCounted", std::vector<Outcome>(12, Outcome::Failed),
                      Reason::NameControlCharacter, renaming::Stop::None, TenNamedTheRestCounted()},
        CompletionRow{"WalkStopped",
                      {Outcome::Renamed},
                      Reason::NameControlCharacter,
                      renaming::Stop::Error,
                      "予期しないエラーのため途中で中止しました（disk gone）\n"
                      "残りの1件は処理していません\n変更したフォルダ: 1件\n"
                      "変更できなかったフォルダ: 0件"},
        CompletionRow{"LogNotWritten",
                      {Outcome::Renamed},
                      Reason::NameControlCharacter,
                      renaming::Stop::RecordFailed,
                      "ログを書き込めないため途中で中止しました（disk gone）\n"
                      "残りの1件は処理していません\n変更したフォルダ: 1件\n"
                      "変更できなかったフォルダ: 0件"}),
    [](const testing::TestParamInfo<CompletionRow>& info) { return info.param.label; });

struct UndoTextRow {
    const char* label;
    std::vector<renaming::UndoOutcome> outcomes;  // of the renames of /lib/0, /lib/1...
    std::string expected;
};

class UndoText : public testing::TestWithParam<UndoTextRow> {};

TEST_P(UndoText, SaysWhatWasGivenBackAndWhatNot) {
    const UndoTextRow& row = GetParam();
    // Sized up front and never grown afterwards, so the pointers into it that the results hold
    // stay valid while the report is read.
    std::vector<renaming::LoggedRename> renames(row.outcomes.size());
    renaming::UndoReport report;
    for (std::size_t i = 0; i < row.outcomes.size(); ++i) {
        renames[i].target = fs::path("/lib/" + std::to_string(i));
        renaming::UndoResult result;
        result.outcome = row.outcomes[i];
        result.rename = &renames[i];
        if (result.outcome == renaming::UndoOutcome::Failed) {
            // Only failed results carry a rename error, and its TargetExists text is what the
            // message shows for /lib/2.
            result.renameResult = {host::RenameError::TargetExists, {}};
        }
        report.results.push_back(result);
    }
    EXPECT_EQ(window_model::UndoText(report), row.expected);
}

// A rename that was never done counts as neither given back nor failed, and the headline changes
// once any folder could not be given back.
INSTANTIATE_TEST_SUITE_P(
    Reports, UndoText,
    testing::Values(UndoTextRow{"RestoredAndNotRenamed",
                                {renaming::UndoOutcome::Restored,
                                 renaming::UndoOutcome::NotRenamed},
                                "フォルダ名を元に戻しました\n\n元に戻したフォルダ: 1件\n"
                                "元に戻せなかったフォルダ: 0件"},
                    // Another folder under the new name is left alone, and the message says why.
                    UndoTextRow{"AnotherFolderUnderTheNewName",
                                {renaming::UndoOutcome::Restored, renaming::UndoOutcome::Refused,
                                 renaming::UndoOutcome::Failed},
                                "元に戻せなかったフォルダがあります\n\n元に戻したフォルダ: 1件\n"
                                "元に戻せなかったフォルダ: 2件\n"
                                "/lib/1: 名前を変更したフォルダとは別のフォルダです\n"
                                "/lib/2: 同じ名前のフォルダが既にあります"}),
    [](const testing::TestParamInfo<UndoTextRow>& info) { return info.param.label; });

// Sorts texts as a plain sorted list would, ignoring ASCII letter case.
std::vector<std::size_t> IgnoringCase(const std::vector<std::string>& texts) {
    // Returns a permutation of indices into texts, not the texts themselves; the list is expected
    // to order its entries by it.
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Folding works on a copy, one byte at a time, so each comparison lowers both texts afresh.
    const auto folded = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    // A stable sort keeps texts that differ only in case, or are identical, in the order they
    // came, which is how the two /x/b.bms stay side by side.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return folded(texts[a]) < folded(texts[b]);
    });
    return order;
}

// Every drop sorts the whole list, keeps duplicates and keeps the selected entry selected; a path
// too long to list whole is listed cut and marked.
TEST(ChartList, SortsEveryDropAsAWholeAndKeepsTheSelection) {
    window_model::ChartList list(&IgnoringCase);
    list.Add({"/x/b.bms", "/x/D.bms"});
    // Selects /x/D.bms, the second of b and D; after the second drop it sorts to index 4 in A, b,
    // b, c, D, y..., and the selection moves with it.
    list.Select(1);
    // The last path is 301 bytes, "/" and 300 letters, so it is listed as "/" and 253 letters,
    // which is 254 bytes.
    list.Add({"/x/A.bms", "/x/c.bms", "/x/b.bms", "/" + std::string(300, 'y')});

    EXPECT_EQ(list.Texts(),
              (std::vector<std::string>{"/x/A.bms", "/x/b.bms", "/x/b.bms", "/x/c.bms", "/x/D.bms",
                                        "/" + std::string(253, 'y')}));
    EXPECT_EQ(list.Selected(), std::optional<std::size_t>(4));
    EXPECT_TRUE(list.Entries()[5].chart.cut);
    // Only the listed text is cut; the entry keeps the full path as the chart to work on.
    EXPECT_EQ(list.Entries()[5].chart.chart, fs::path("/" + std::string(300, 'y')));
    EXPECT_FALSE(list.Entries()[4].chart.cut);

    list.Clear();
    EXPECT_EQ(list.Texts(), std::vector<std::string>{});
    EXPECT_EQ(list.Selected(), std::nullopt);
}

// Waits on the model's wakes as a window's event loop does.
class Wakes {
  public:
    // The callback captures this, so the Wakes object must outlive the work that may call it.
    std::function<void()> Wake() {
        return [this] {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++count_;
            woken_.notify_all();
        };
    }

    // Takes the progress at each wake until the work has ended.
    void UntilEnded(window_model::WindowModel& model) {
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex_);
            // Several wakes that come before this wait ends are taken as one; on a 30-second
            // timeout the assertion returns from UntilEnded.
            ASSERT_TRUE(woken_.wait_for(lock, std::chrono::seconds(30), [this] {
                return count_ > 0;
            })) << "no wake came";
            count_ = 0;
            // The lock is let go before the model is asked, so a wake that comes during
            // TakeProgress does not wait on it.
            lock.unlock();
            model.TakeProgress();
            if (model.WorkEnded()) {
                return;
            }
        }
    }

  private:
    std::mutex mutex_;
    std::condition_variable woken_;
    int count_ = 0;
};

// Header lines in CP932, as a chart file holds them; PLAYLEVEL 3 is what the expected names below
// show as three filled stars of six.
std::string Chart(std::string_view artist) {
    return host::Utf8ToCp932("#ARTIST " + std::string(artist) +
                             "\r\n#GENRE Bar\r\n#TITLE Baz\r\n#PLAYLEVEL 3\r\n");
}

// A batch through the model renames on its worker thread, logs itself, offers its undo, and the
// undo gives the tree back; a fault of the file system is told in the completion message.
TEST(WindowModel, RunsABatchAndItsUndo) {
    TempFolder root;
    TempFolder logs;
    const fs::path one = root.Write("BMS/song1/chart.bms", Chart("Artist1"));
    const fs::path two = root.Write("BMS/song2/chart.bms", Chart("Artist2"));
    ScriptedFileSystem fileSystem;
    window_model::WindowModel model(
        fileSystem, [&logs] { return logs.path(); }, &IgnoringCase);
    // Nothing dropped is a folder, so the paths are added at once and no wake is needed; the
    // missing chart under gone is listed like the others.
    ASSERT_EQ(model.Drop({two, one, root / "BMS/gone/chart.bms"}, {}),
              window_model::DropStart::Added);
    // Sorted, the list is gone, song1, song2, so index 1 is song1's chart.
    model.Select(1);  // song1, after gone
    EXPECT_EQ(model.PreviewSelected()->name, "Artist1 [Bar] Baz - ★★★☆☆☆");

    Wakes wakes;
    ASSERT_TRUE(model.StartBatch(wakes.Wake()));
    // Work already runs, so a second start and a drop are both turned away until Finish.
    EXPECT_FALSE(model.StartBatch(wakes.Wake())) << "a second batch started";
    EXPECT_EQ(model.Drop({one}, {}), window_model::DropStart::Refused)
        << "a drop was taken during the batch";
    wakes.UntilEnded(model);
    const window_model::Completion batch = model.Finish();
    EXPECT_EQ(batch.failure.has_value(), false);
    // Two renamed and one skipped: the chart under gone does not exist.
    EXPECT_EQ(batch.text, kDone +
                              "\n\n変更したフォルダ: 2件\n"
                              "飛ばした項目: 1件（ファイルがありません 1件）\n"
                              "変更できなかったフォルダ: 0件");
    EXPECT_TRUE(batch.offerUndo);
    EXPECT_TRUE(fs::is_directory(root / "BMS/Artist1 [Bar] Baz - ★★★☆☆☆"));
    EXPECT_TRUE(fs::is_directory(root / "BMS/Artist2 [Bar] Baz - ★★★☆☆☆"));
    // The batch writes exactly one log into the folder the model was given.
    EXPECT_EQ(std::distance(fs::directory_iterator(logs.path()), fs::directory_iterator()), 1);

    ASSERT_TRUE(model.StartUndo(wakes.Wake()));
    wakes.UntilEnded(model);
    const window_model::Completion undo = model.Finish();
    EXPECT_EQ(undo.kind, window_model::WorkKind::Undo);
    EXPECT_EQ(
        undo.text,
        "フォルダ名を元に戻しました\n\n元に戻したフォルダ: 2件\n元に戻せなかったフォルダ: 0件");
    // The undo puts each chart back at the path it was dropped under.
    EXPECT_TRUE(fs::is_regular_file(one));
    EXPECT_TRUE(fs::is_regular_file(two));

    // Every open now fails, so the third batch stops at its first entry: nothing is renamed and
    // all three listed entries count as not processed.
    fileSystem.openError = "the disk is gone";
    ASSERT_TRUE(model.StartBatch(wakes.Wake()));
    wakes.UntilEnded(model);
    EXPECT_EQ(model.Finish().text,
              "予期しないエラーのため途中で中止しました（the disk is gone）\n"
              "残りの3件は処理していません\n変更したフォルダ: 0件\n変更できなかったフォルダ: 0件");
}

// Runs a drop to its end as a window does: the list as it is afterwards, and what Finish said.
window_model::Completion DropAndWait(window_model::WindowModel& model,
                                     const std::vector<fs::path>& paths) {
    // A drop that walks folders is run to its end and its Finish returned; otherwise a completion
    // is made here with listChanged set only when the paths were added, and an empty text.
    Wakes wakes;
    const window_model::DropStart start = model.Drop(paths, wakes.Wake());
    if (start == window_model::DropStart::Walking) {
        wakes.UntilEnded(model);
        return model.Finish();
    }
    window_model::Completion added;
    added.listChanged = start == window_model::DropStart::Added;
    return added;
}

// The listed charts under root, in list order, with "/" between their parts on every system.
std::vector<std::string> ListedUnder(const window_model::WindowModel& model, const fs::path& root) {
    std::vector<std::string> listed;
    for (const window_model::ListEntry& entry : model.List().Entries()) {
        // Relative paths with generic separators let the expectations use "/" on Windows as well.
        listed.push_back(entry.chart.chart.lexically_relative(root).generic_string());
    }
    return listed;
}

struct FolderDropRow {
    const char* label;
    std::vector<std::string> files;                          // written under the root
    std::vector<std::pair<std::string, std::string>> links;  // folder links, under the root
    std::vector<std::string> before;                         // dropped first, one by one
    std::vector<std::string> dropped;                        // then dropped together
    std::vector<std::string> expected;                       // the list, under the root
    std::string message;  // what Finish says; "{root}/" stands for the root's text and separator
};

class FolderDrop : public testing::TestWithParam<FolderDropRow> {};

// A dropped folder stands for every chart under it, sorted into the list with the files dropped
// beside it and those listed before; a folder with no chart is told.
TEST_P(FolderDrop, ListsEveryChartBelowIt) {
    const FolderDropRow& row = GetParam();
    TempFolder root;
    for (const std::string& file : row.files) {
        // A name ending in "/" stands for an empty folder; any other name gets a chart's content,
        // whatever its extension.
        if (file.back() == '/') {
            root.MakeFolder(file);
        } else {
            root.Write(file, Chart("A"));
        }
    }
    for (const auto& [link, target] : row.links) {
        fs::create_directory_symlink(root / target, root / link);
    }
    ScriptedFileSystem fileSystem;
    window_model::WindowModel model(
        fileSystem, [] { return fs::path(); }, &IgnoringCase);
    for (const std::string& path : row.before) {
        DropAndWait(model, {root / path});
    }
    std::vector<fs::path> dropped;
    for (const std::string& path : row.dropped) {
        dropped.push_back(root / path);
    }

    const window_model::Completion completion = DropAndWait(model, dropped);

    EXPECT_TRUE(completion.listChanged);
    EXPECT_EQ(completion.failure.has_value(), false);
    EXPECT_EQ(ListedUnder(model, root.path()), row.expected);
    std::string message = row.message;
    // The root's text plus the one separator that DisplayText puts after it: for a root shown as
    // /tmp/r, the text of /tmp/r/x is cut to 7 characters, /tmp/r/.
    const std::string rootText = window_model::DisplayText(root.path() / "x")
                                     .substr(0, window_model::DisplayText(root.path()).size() + 1);
    // Each "{root}/" placeholder, seven characters long, is replaced in turn until none is left.
    for (std::size_t at; (at = message.find("{root}/")) != std::string::npos;) {
        message.replace(at, 7, rootText);
    }
    EXPECT_EQ(completion.text, message);
}

std::vector<FolderDropRow> FolderDrops() {
    // The first row shows that charts are found at any depth and by extension regardless of case
    // while notes.txt is not, that all are sorted together with the files dropped now and before,
    // and that no message is given when every folder had a chart; the second names each dropped
    // folder without a chart.
    std::vector<FolderDropRow> rows{
        {"ChartsAtAnyDepthSortedWithTheFilesDropped",
         {"lib/b/x.BME", "lib/a/deep/er/y.bmson", "lib/a/notes.txt", "lib/C.pms", "z/one.bms",
          "m/two.bml"},
         {},
         {"m/two.bml"},
         {"z/one.bms", "lib"},
         {"lib/a/deep/er/y.bmson", "lib/b/x.BME", "lib/C.pms", "m/two.bml", "z/one.bms"},
         ""},
        {"FolderWithoutAChartIsTold",
         {"lib/a/x.bms", "empty/", "notes/readme.txt"},
         {},
         {},
         {"lib", "empty", "notes"},
         {"lib/a/x.bms"},
         "リストに追加した譜面: 1件\n譜面が見つからないフォルダ: 2件\n{root}/empty\n{root}/notes"},
    };
#ifndef _WIN32
    // Symbolic links need POSIX: mingw's libstdc++ cannot make them.
    rows.push_back({"LinkToAFolderInsideIsNotFollowed",
                    {"lib/a.bms", "elsewhere/b.bms"},
                    {{"lib/elsewhere", "elsewhere"}},
                    {},
                    {"lib"},
                    {"lib/a.bms"},
                    ""});
#endif
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Drops, FolderDrop, testing::ValuesIn(FolderDrops()),
                         [](const testing::TestParamInfo<FolderDropRow>& info) {
                             return info.param.label;
                         });

// A walk whose folders the test scripts: each folder gives one chart per progress call, until
// it is told to stop, or, for "/lib", two charts and an unreadable folder.
class ScriptedWalk : public ScriptedFileSystem {
  public:
    // Anything without an extension counts as a folder, so /lib and /endless are walked while
    // /x/3.bms is a file.
    bool IsFolder(const fs::path& path) override { return path.extension().empty(); }

    host::ChartTree WalkCharts(const fs::path& folder,
                               const host::ChartWalkProgress& progress) override {
        host::ChartTree tree;
        if (folder == "/lib") {
            tree.charts = {"/lib/a/1.bms", "/lib/b/2.bms"};
            tree.unread = {{"/lib/c", "Permission denied"}, {"/lib/d/e", "Input/output error"}};
            return tree;
        }
        // Endless: only a stop ends it.
        for (std::size_t found = 1;; ++found) {
            tree.charts.push_back(folder / (std::to_string(found) + ".bms"));
            if (progress(found)) {
                tree.stopped = true;
                return tree;
            }
        }
    }
};

// What could not be read during a walk is told once it is done, and the rest is listed.
TEST(WindowModelWalk, TellsTheFoldersItCouldNotRead) {
    ScriptedWalk fileSystem;
    window_model::WindowModel model(
        fileSystem, [] { return fs::path(); }, &IgnoringCase);
    // The two charts of /lib and the file dropped beside it are listed together, sorted, and the
    // unread folders are named with their errors.
    const window_model::Completion completion = DropAndWait(model, {"/lib", "/x/3.bms"});
    EXPECT_EQ(model.List().Texts(),
              (std::vector<std::string>{"/lib/a/1.bms", "/lib/b/2.bms", "/x/3.bms"}));
    EXPECT_EQ(completion.text,
              "リストに追加した譜面: 3件\n読み込めなかったフォルダ: 2件\n"
              "/lib/c: Permission denied\n/lib/d/e: Input/output error");
}

// While a walk runs no other work starts and the list stays; its progress counts the charts
// found; キャンセル ends it and nothing of that drop is added.
TEST(WindowModelWalk, CancelAddsNothingAndOtherWorkWaits) {
    ScriptedWalk fileSystem;
    window_model::WindowModel model(
        fileSystem, [] { return fs::path(); }, &IgnoringCase);
    // A file alone is added without a walk and needs no wake; it is selected so the test can see
    // that the cancelled drop leaves the selection alone.
    ASSERT_EQ(model.Drop({"/x/1.bms"}, {}), window_model::DropStart::Added);
    model.Select(0);

    std::mutex mutex;
    std::condition_variable woken;
    bool wake = false;
    ASSERT_EQ(model.Drop({"/endless", "/x/2.bms"},
                         [&] {
                             const std::lock_guard<std::mutex> lock(mutex);
                             wake = true;
                             woken.notify_all();
                         }),
              window_model::DropStart::Walking);
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The first wake comes once the walk has reported progress, so at least one chart has been
        // found by then.
        ASSERT_TRUE(woken.wait_for(lock, std::chrono::seconds(30), [&] { return wake; }));
    }
    const window_model::Progress progress = model.TakeProgress();
    EXPECT_GE(progress.done, 1u);
    EXPECT_EQ(progress.text,
              "譜面を探しています（見つかった譜面: " + std::to_string(progress.done) + "件）");
    EXPECT_EQ(model.Drop({"/x/3.bms"}, {}), window_model::DropStart::Refused);
    EXPECT_FALSE(model.StartBatch({})) << "a batch started during the walk";
    EXPECT_FALSE(model.Clear()) << "the list was cleared during the walk";

    // The walk stops at its next progress call; the loop then takes progress at each wake until
    // the model says the work has ended.
    model.Cancel();
    for (;;) {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(woken.wait_for(lock, std::chrono::seconds(30), [&] { return wake; }));
        wake = false;
        lock.unlock();
        model.TakeProgress();
        if (model.WorkEnded()) {
            break;
        }
    }
    const window_model::Completion completion = model.Finish();
    EXPECT_EQ(completion.kind, window_model::WorkKind::Walk);
    // The cancelled drop adds neither the walk's charts nor /x/2.bms dropped beside it, and its
    // message is empty.
    EXPECT_FALSE(completion.listChanged);
    EXPECT_EQ(completion.text, "");
    EXPECT_EQ(model.List().Texts(), std::vector<std::string>{"/x/1.bms"});
    EXPECT_EQ(model.List().Selected(), std::optional<std::size_t>(0));
}

// A chart that never ends, read block by block; the test learns when its read starts and when
// the source is let go (its read stopped).
class EndlessSource final : public naming::ByteSource {
  public:
    struct Watch {
        std::mutex mutex;
        std::condition_variable changed;
        bool reading = false;
        bool released = false;

        // Waits up to 30 seconds for the flag under the mutex; false means it never turned true.
        bool WaitFor(const bool& flag) {
            std::unique_lock<std::mutex> lock(mutex);
            return changed.wait_for(lock, std::chrono::seconds(30), [&flag] { return flag; });
        }
        void Set(bool& flag) {
            const std::lock_guard<std::mutex> lock(mutex);
            flag = true;
            changed.notify_all();
        }
    };

    explicit EndlessSource(Watch& watch) : watch_(watch) {}
    // The model lets go of the source once its read is over, so released tells the test that the
    // read has stopped.
    ~EndlessSource() override { watch_.Set(watch_.released); }

    std::size_t Read(char* buffer, std::size_t size) override {
        // Only the first read sets reading, so the flag is set once however many blocks are read.
        if (!started_) {
            started_ = true;
            watch_.Set(watch_.reading);
        }
        // A header line that never ends: the scan reads on for its line end.
        std::fill(buffer, buffer + size, 'x');
        return size;
    }

  private:
    Watch& watch_;
    bool started_ = false;
};

// Charts at "/endless.bms" never end; the others are read from one real chart.
class EndlessChartSystem : public ScriptedFileSystem {
  public:
    EndlessSource::Watch watch;

    // /endless.bms is added to the scripted system's charts, so a drop of it is taken as an
    // existing chart.
    EndlessChartSystem() { charts.insert("/endless.bms"); }

    std::unique_ptr<naming::ByteSource> OpenChart(const fs::path& path) override {
        if (path == "/endless.bms") {
            return std::make_unique<EndlessSource>(watch);
        }
        // Every other path is left to the scripted file system.
        return ScriptedFileSystem::OpenChart(path);
    }
};

// Takes the preview at each wake, as a window does on its own thread.
class PreviewWakes {
  public:
    std::function<void()> Wake(int request) {
        // Records which request woke the window, so the test can tell whose wake came and whose
        // never did.
        return [this, request] {
            const std::lock_guard<std::mutex> lock(mutex_);
            woken_.push_back(request);
            changed_.notify_all();
        };
    }

    // Waits for the wake of request; false when none came.
    bool WaitFor(int request) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [this, request] {
            return std::find(woken_.begin(), woken_.end(), request) != woken_.end();
        });
    }

    // A copy taken under the lock, so the caller reads it while wakes may still come.
    std::vector<int> Woken() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return woken_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> woken_;
};

// A newer selection or template supersedes the preview under way: the older read is stopped,
// and only the newest result is ever shown.
TEST(WindowModelPreview, NewestRequestOnlyAndTheOlderReadStopped) {
    TempFolder root;
    const fs::path chart = root.Write("song/chart.bms", Chart("Artist1"));
    EndlessChartSystem fileSystem;
    window_model::WindowModel model(
        fileSystem, [] { return fs::path(); }, &IgnoringCase);
    // The endless chart sorts first, so index 0 is it and index 1 is the real chart.
    ASSERT_EQ(model.Drop({"/endless.bms", chart}, {}), window_model::DropStart::Added);
    PreviewWakes wakes;

    model.Select(0);  // the endless chart
    model.RequestPreview(wakes.Wake(1));
    ASSERT_TRUE(fileSystem.watch.WaitFor(fileSystem.watch.reading));
    // Nothing is ready while the endless chart is still being read.
    EXPECT_EQ(model.TakePreview().has_value(), false) << "a preview while the chart is read";

    // Two newer requests follow: a new selection, then a new template; only request 3, which
    // reflects both, is expected to wake the window with its result.
    model.Select(1);
    model.RequestPreview(wakes.Wake(2));
    model.SetTemplate("1");
    model.RequestPreview(wakes.Wake(3));
    ASSERT_TRUE(wakes.WaitFor(3));
    ASSERT_TRUE(fileSystem.watch.WaitFor(fileSystem.watch.released)) << "the read went on";

    const std::optional<window_model::Preview> preview = model.TakePreview();
    ASSERT_TRUE(preview.has_value());
    // Artist1 alone rather than the full name seen in the batch test shows this preview used the
    // template set before request 3.
    EXPECT_EQ(preview->name, "Artist1");
    EXPECT_EQ(model.TakePreview().has_value(), false) << "a preview taken twice";
    const std::vector<int> woken = wakes.Woken();
    // The superseded read of request 1 never woke the window; whether request 2 woke it is left
    // open.
    EXPECT_EQ(std::count(woken.begin(), woken.end(), 1), 0) << "the endless read woke the window";
}

// Closing the model stops a preview's read at its next block rather than waiting for its end.
TEST(WindowModelPreview, ClosingStopsALongRead) {
    EndlessChartSystem fileSystem;
    // Held in a unique_ptr so the model can be destroyed while its preview still reads.
    auto model = std::make_unique<window_model::WindowModel>(
        fileSystem, [] { return fs::path(); }, &IgnoringCase);
    ASSERT_EQ(model->Drop({"/endless.bms"}, {}), window_model::DropStart::Added);
    model->Select(0);
    PreviewWakes wakes;
    model->RequestPreview(wakes.Wake(1));
    ASSERT_TRUE(fileSystem.watch.WaitFor(fileSystem.watch.reading));

    // The check that follows does not wait, so the destruction has to have let the endless source
    // go by the time reset returns.
    model.reset();

    EXPECT_TRUE(fileSystem.watch.released);
    EXPECT_EQ(wakes.Woken(), std::vector<int>{});
}

}  // namespace
