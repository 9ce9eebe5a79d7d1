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

const std::string kDone = "フォルダ名の変更を終了しました";

struct LimitRow {
    const char* label;
    std::string path;
    std::string expected;
    bool cut;
};

class LimitToCp932Bytes : public testing::TestWithParam<LimitRow> {};

TEST_P(LimitToCp932Bytes, CutsBetweenWholeCharacters) {
    const LimitRow& row = GetParam();
    const window_model::ListedPath listed = window_model::LimitToCp932Bytes(row.path);
    EXPECT_EQ(listed.text, row.expected);
    EXPECT_EQ(listed.cut, row.cut);
}

std::string Repeat(std::string_view text, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

const std::string a252(252, 'a');
const std::string a253(253, 'a');
const std::string a254(254, 'a');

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

TEST_P(CompletionText, SaysWhatWasDone) {
    const CompletionRow& row = GetParam();
    renaming::BatchReport report;
    report.stop = row.stop;
    report.stopMessage = row.stop == renaming::Stop::None ? "" : "disk gone";
    std::vector<std::string> listed;
    for (std::size_t i = 0; i < row.outcomes.size(); ++i) {
        renaming::EntryReport entry;
        entry.outcome = row.outcomes[i];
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

std::string TenNamedTheRestCounted() {
    std::string text = kDone + "\n\n変更したフォルダ: 0件\n変更できなかったフォルダ: 12件";
    for (int i = 0; i < 10; ++i) {
        text += "\np" + std::to_string(i) + ": 同じ名前のフォルダが既にあります";
    }
    return text + "\nほか2件";
}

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
    std::vector<renaming::LoggedRename> renames(row.outcomes.size());
    renaming::UndoReport report;
    for (std::size_t i = 0; i < row.outcomes.size(); ++i) {
        renames[i].target = fs::path("/lib/" + std::to_string(i));
        renaming::UndoResult result;
        result.outcome = row.outcomes[i];
        result.rename = &renames[i];
        if (result.outcome == renaming::UndoOutcome::Failed) {
            result.renameResult = {host::RenameError::TargetExists, {}};
        }
        report.results.push_back(result);
    }
    EXPECT_EQ(window_model::UndoText(report), row.expected);
}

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
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto folded = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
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
    list.Select(1);
    list.Add({"/x/A.bms", "/x/c.bms", "/x/b.bms", "/" + std::string(300, 'y')});

    EXPECT_EQ(list.Texts(),
              (std::vector<std::string>{"/x/A.bms", "/x/b.bms", "/x/b.bms", "/x/c.bms", "/x/D.bms",
                                        "/" + std::string(253, 'y')}));
    EXPECT_EQ(list.Selected(), std::optional<std::size_t>(4));
    EXPECT_TRUE(list.Entries()[5].chart.cut);
    EXPECT_EQ(list.Entries()[5].chart.chart, fs::path("/" + std::string(300, 'y')));
    EXPECT_FALSE(list.Entries()[4].chart.cut);

    list.Clear();
    EXPECT_EQ(list.Texts(), std::vector<std::string>{});
    EXPECT_EQ(list.Selected(), std::nullopt);
}

// Waits on the model's wakes as a window's event loop does.
class Wakes {
  public:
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
            ASSERT_TRUE(woken_.wait_for(lock, std::chrono::seconds(30), [this] {
                return count_ > 0;
            })) << "no wake came";
            count_ = 0;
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
    ASSERT_EQ(model.Drop({two, one, root / "BMS/gone/chart.bms"}, {}),
              window_model::DropStart::Added);
    model.Select(1);  // song1, after gone
    EXPECT_EQ(model.PreviewSelected()->name, "Artist1 [Bar] Baz - ★★★☆☆☆");

    Wakes wakes;
    ASSERT_TRUE(model.StartBatch(wakes.Wake()));
    EXPECT_FALSE(model.StartBatch(wakes.Wake())) << "a second batch started";
    EXPECT_EQ(model.Drop({one}, {}), window_model::DropStart::Refused)
        << "a drop was taken during the batch";
    wakes.UntilEnded(model);
    const window_model::Completion batch = model.Finish();
    EXPECT_EQ(batch.failure.has_value(), false);
    EXPECT_EQ(batch.text, kDone +
                              "\n\n変更したフォルダ: 2件\n"
                              "飛ばした項目: 1件（ファイルがありません 1件）\n"
                              "変更できなかったフォルダ: 0件");
    EXPECT_TRUE(batch.offerUndo);
    EXPECT_TRUE(fs::is_directory(root / "BMS/Artist1 [Bar] Baz - ★★★☆☆☆"));
    EXPECT_TRUE(fs::is_directory(root / "BMS/Artist2 [Bar] Baz - ★★★☆☆☆"));
    EXPECT_EQ(std::distance(fs::directory_iterator(logs.path()), fs::directory_iterator()), 1);

    ASSERT_TRUE(model.StartUndo(wakes.Wake()));
    wakes.UntilEnded(model);
    const window_model::Completion undo = model.Finish();
    EXPECT_EQ(undo.kind, window_model::WorkKind::Undo);
    EXPECT_EQ(
        undo.text,
        "フォルダ名を元に戻しました\n\n元に戻したフォルダ: 2件\n元に戻せなかったフォルダ: 0件");
    EXPECT_TRUE(fs::is_regular_file(one));
    EXPECT_TRUE(fs::is_regular_file(two));

    fileSystem.openError = "the disk is gone";
    ASSERT_TRUE(model.StartBatch(wakes.Wake()));
    wakes.UntilEnded(model);
    EXPECT_EQ(model.Finish().text,
              "予期しないエラーのため途中で中止しました（the disk is gone）\n"
              "残りの3件は処理していません\n変更したフォルダ: 0件\n変更できなかったフォルダ: 0件");
}

}  // namespace
