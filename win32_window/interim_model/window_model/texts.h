// Every text the windows show, in UTF-8.
#pragma once

#include <string>

namespace window_model::text {

// Each text is a narrow literal held as UTF-8, so the source must be compiled with UTF-8 as its
// narrow execution encoding for the Japanese texts to keep their bytes.
inline constexpr const char* kWindowTitle = "ZEM'S BMSフォルダ名変更ユーティリティ";
// Becomes the main window's title when the preview or progress reports an unreadable chart.
inline constexpr const char* kReadFailureTitle = "変換エラー";
inline constexpr const char* kHeading = "フォルダ名の付け方";
inline constexpr const char* kLegendArtist = "1:アーティスト名";
inline constexpr const char* kLegendGenre = "2:ジャンル";
inline constexpr const char* kLegendTitle = "3:曲名";
inline constexpr const char* kLegendLevel = "4:難易度（数字）";
inline constexpr const char* kLegendStars = "5:難易度（★）";
inline constexpr const char* kFormat = "書式";
inline constexpr const char* kPreviewHeading = "変更後イメージ";
inline constexpr const char* kStart = "変更開始";
inline constexpr const char* kClear = "リストクリア";
// The progress window's button label; with no cancel action the window shows no button.
inline constexpr const char* kCancel = "キャンセル";
// The completion dialog's second button, shown only when the batch renamed something.
inline constexpr const char* kUndo = "元に戻す";
inline constexpr const char* kOk = "OK";
inline constexpr const char* kMessageTitle = "BMS Folder Renamer";
inline constexpr const char* kStopping = "中止しています…";
inline constexpr const char* kWebAddress = "bfr.example.org";

// "BFR version 1.0.0".
std::string VersionText();

}  // namespace window_model::text
