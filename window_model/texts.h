// Every text the windows show, in the window's language (UTF-8): fixed texts, the reasons an
// entry was not renamed, and the messages that end a batch and its undo.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "renaming/batch_rename.h"
#include "renaming/undo.h"

namespace window_model {

namespace text {

inline constexpr std::string_view kWindowTitle = "ZEM'S BMSフォルダ名変更ユーティリティ";
// The title once a chart could not be read; it stays until the program ends.
inline constexpr std::string_view kReadFailureTitle = "変換エラー";
inline constexpr std::string_view kHeading = "フォルダ名の付け方";
inline constexpr std::string_view kLegendArtist = "1:アーティスト名";
inline constexpr std::string_view kLegendGenre = "2:ジャンル";
inline constexpr std::string_view kLegendTitle = "3:曲名";
inline constexpr std::string_view kLegendLevel = "4:難易度（数字）";
inline constexpr std::string_view kLegendStars = "5:難易度（★）";
inline constexpr std::string_view kFormat = "書式";
inline constexpr std::string_view kPreviewHeading = "変更後イメージ";
inline constexpr std::string_view kWebAddress = "bfr.example.org";
inline constexpr std::string_view kSongNaming = "曲ごとに名付ける";
inline constexpr std::string_view kSongNamingTip =
    "フォルダ内のすべての譜面から、多くの譜面に共通する曲名・アーティスト・ジャンルと最も低い難易度"
    "で"
    "名付けます（[HYPER] などの難易度の表記は除きます）";
inline constexpr std::string_view kStart = "変更開始";
inline constexpr std::string_view kClear = "リストクリア";
inline constexpr std::string_view kCancel = "キャンセル";
inline constexpr std::string_view kUndo = "元に戻す";
inline constexpr std::string_view kOk = "OK";
// The title of every message and of the progress.
inline constexpr std::string_view kMessageTitle = "BMS Folder Renamer";
// The progress once キャンセル was pressed: the entry under way is finished first.
inline constexpr std::string_view kStopping = "中止しています…";
// The line that ends every batch rename.
inline constexpr std::string_view kDone = "フォルダ名の変更を終了しました";

// What could not be done, above the reason in a failure message.
inline constexpr std::string_view kDropFailed = "ファイルをリストに追加できませんでした";
inline constexpr std::string_view kPreviewFailed = "変更後のフォルダ名を作れませんでした";
inline constexpr std::string_view kStartFailed = "フォルダ名の変更を実行できませんでした";
inline constexpr std::string_view kUndoFailed = "フォルダ名を元に戻せませんでした";

// Why an undo left a folder alone: another folder has taken the name the batch gave.
inline constexpr std::string_view kNotTheRenamedFolder =
    "名前を変更したフォルダとは別のフォルダです";

}  // namespace text

// "BFR version 1.0.0": the version label.
std::string VersionText();

// Why an entry was not renamed.
std::string ReasonText(renaming::Reason reason, std::string_view systemMessage = {});

// The completion message for report; listed holds the list's texts in list order, so a failed
// entry is named as the user sees it.
std::string CompletionText(const renaming::BatchReport& report,
                           const std::vector<std::string>& listed);

// The message for an undo: how many folders got their old names back, how many could not, and
// the first of those with the reason.
std::string UndoText(const renaming::UndoReport& report);

// The work a window runs on the model's worker thread: the batch rename, its undo, or the walk
// of dropped folders for their charts.
enum class WorkKind { Batch, Undo, Walk };

// The progress of a batch ("フォルダ名を変更しています（2 / 4）"), of an undo, or of a walk,
// whose total is unknown: done is then the number of charts found so far
// ("譜面を探しています（見つかった譜面: 120件）").
std::string ProgressText(WorkKind kind, std::size_t done, std::size_t total);

// A dropped folder with no chart anywhere in it, or one that a walk could not read.
struct FolderProblem {
    std::string folder;         // as the list would show it (UTF-8)
    std::string systemMessage;  // why it could not be read; empty for a folder with no chart
};

// The message after a walk of dropped folders: how many charts were added, which dropped folders
// hold no chart and which folders could not be read, and why. Empty when there is nothing to
// tell (every folder was read and held charts).
std::string WalkText(std::size_t added, const std::vector<FolderProblem>& noCharts,
                     const std::vector<FolderProblem>& unread);

}  // namespace window_model
