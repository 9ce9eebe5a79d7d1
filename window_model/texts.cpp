/*
 * Turns renaming results into the texts the windows show: a reason text for each failure reason,
 * the summary after a batch and after an undo, the progress line, and the summary after a walk of
 * dropped folders. Each summary counts its entries by outcome in one pass, names at most
 * kNamedFailures of the failed ones with their reasons, and ends with a "ほか N件" line for the rest.
 * The lines are then joined by Joined, where an empty line becomes a blank line in the message.
 */
#include "window_model/texts.h"

#include <algorithm>
#include <utility>

#include "bfr_version.h"
#include "host/native_path.h"

namespace window_model {

namespace {

// Failed entries named one by one before the rest are only counted.
constexpr std::size_t kNamedFailures = 10;

// For example, ("変更したフォルダ", 3) gives "変更したフォルダ: 3件".
std::string Count(std::string_view label, std::size_t count) {
    return std::string(label) + ": " + std::to_string(count) + "件";
}

// Puts '\n' between lines and not after the last, so {"a", "", "b"} gives "a\n\nb" and an empty
// vector gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += '\n';
        }
        text += lines[i];
    }
    return text;
}

}  // namespace

std::string VersionText() {
    return "BFR version " + std::string(bfr::kVersion);
}

std::string ReasonText(renaming::Reason reason, std::string_view systemMessage) {
    using renaming::Reason;
    switch (reason) {
        // None leaves the switch and gets the unknown-error text below, as does any value no case
        // lists.
        case Reason::None:
            break;
        case Reason::NoSuchFile:
            return "ファイルがありません";
        case Reason::FolderRenamedEarlier:
            return "フォルダは前の譜面で変更済みです";
        case Reason::NotAFile:
            return "ファイルではありません";
        case Reason::ChartUnreadable:
            return "読み込めません";
        case Reason::PathCut:
            return "パスが長すぎます";
        case Reason::NoParentFolder:
            return "親フォルダがありません";
        case Reason::NameEmpty:
            return "新しい名前が空です";
        case Reason::NameDot:
            return "新しい名前が「.」か「..」です";
        case Reason::NameInvalidEncoding:
            return "新しい名前の文字コードが正しくありません";
        case Reason::NamePathSeparator:
            return "新しい名前にパスの区切り文字が含まれます";
        case Reason::NameControlCharacter:
            return "新しい名前に制御文字が含まれます";
        case Reason::NameTooLong:
            return "新しい名前が長すぎます";
        case Reason::NameIsDevice:
            return "新しい名前はデバイス名として予約されています";
        case Reason::NoTextValue:
            return "曲名・アーティスト・ジャンルがありません";
        case Reason::NoChartHeader:
            return "譜面のヘッダがありません";
        case Reason::TargetExists:
            return "同じ名前のフォルダが既にあります";
        case Reason::SourceMissing:
            return "フォルダが見つかりません";
        case Reason::SystemError:
            // Only SystemError uses systemMessage; every other reason ignores it.
            if (systemMessage.empty()) {
                return "システムエラー";
            }
            return "システムエラー（" + std::string(systemMessage) + "）";
    }
    return "不明なエラー";
}

std::string CompletionText(const renaming::BatchReport& report,
                           const std::vector<std::string>& listed) {
    std::size_t renamed = 0;
    std::size_t unchanged = 0;
    std::size_t notRenamed = 0;
    std::size_t gone = 0;
    // The skipped entries by reason, in the order the reasons were first met.
    std::vector<std::pair<renaming::Reason, std::size_t>> skipped;
    std::vector<std::string> failures;
    // Index i pairs each entry with listed[i], so the report's entries are taken to be in list
    // order.
    for (std::size_t i = 0; i < report.entries.size(); ++i) {
        const renaming::EntryReport& entry = report.entries[i];
        switch (entry.outcome) {
            case renaming::Outcome::Renamed:
                ++renamed;
                continue;
            case renaming::Outcome::Unchanged:
                ++unchanged;
                continue;
            case renaming::Outcome::Skipped: {
                // Counts skips whose chart is gone; the closing hint below uses it.
                gone += entry.reason == renaming::Reason::NoSuchFile ? 1 : 0;
                auto known = std::find_if(skipped.begin(), skipped.end(), [&entry](const auto& s) {
                    return s.first == entry.reason;
                });
                if (known == skipped.end()) {
                    skipped.emplace_back(entry.reason, 1);
                } else {
                    ++known->second;
                }
                continue;
            }
            // These three leave the switch and are counted as not renamed; Renamed, Unchanged and
            // Skipped continue, so they never reach the count below.
            case renaming::Outcome::ReadFailure:
            case renaming::Outcome::Refused:
            case renaming::Outcome::Failed:
                break;
        }
        ++notRenamed;
        if (failures.size() < kNamedFailures) {
            // When listed has no text for this index, the chart path's bytes name the entry.
            const std::string name = i < listed.size() ? listed[i] : host::PathBytes(entry.chart);
            failures.push_back(name + ": " + ReasonText(entry.reason, entry.systemMessage));
        }
    }
    // The one line alone says that every listed entry's folder was renamed.
    if (report.completed() && renamed == report.entries.size() && renamed == listed.size()) {
        return std::string(text::kDone);
    }

    // A walk that stopped did not finish: it must not say it did.
    std::vector<std::string> lines;
    switch (report.stop) {
        case renaming::Stop::None:
            // The empty line puts a blank line between the done line and the counts.
            lines.emplace_back(text::kDone);
            lines.emplace_back();
            break;
        case renaming::Stop::Requested:
            lines.emplace_back("途中で中止しました");
            break;
        case renaming::Stop::RecordFailed:
            lines.push_back("ログを書き込めないため途中で中止しました（" + report.stopMessage +
                            "）");
            break;
        case renaming::Stop::Error:
            if (report.stopMessage.empty()) {
                lines.emplace_back("予期しないエラーのため途中で中止しました");
            } else {
                lines.push_back("予期しないエラーのため途中で中止しました（" + report.stopMessage +
                                "）");
            }
            break;
    }
    // For example, 10 listed and a walk stopped after 6 entries gives "残りの4件は処理していません".
    if (!report.completed() && listed.size() > report.entries.size()) {
        lines.push_back("残りの" + std::to_string(listed.size() - report.entries.size()) +
                        "件は処理していません");
    }
    lines.push_back(Count("変更したフォルダ", renamed));
    if (unchanged > 0) {
        lines.push_back(Count("既にその名前のフォルダ", unchanged));
    }
    if (!skipped.empty()) {
        std::string why;
        std::size_t total = 0;
        // Reasons are joined in first-met order with "、"; no system message is passed, so a
        // skipped SystemError shows the bare text.
        for (const auto& [reason, count] : skipped) {
            why += (why.empty() ? "" : "、") + window_model::ReasonText(reason) + " " +
                   std::to_string(count) + "件";
            total += count;
        }
        lines.push_back(Count("飛ばした項目", total) + "（" + why + "）");
    }
    lines.push_back(Count("変更できなかったフォルダ", notRenamed));
    lines.insert(lines.end(), failures.begin(), failures.end());
    // For example, 13 failures: 10 are named above, then "ほか3件".
    if (notRenamed > kNamedFailures) {
        lines.push_back("ほか" + std::to_string(notRenamed - kNamedFailures) + "件");
    }
    // Every entry's chart is gone, as after a second start on a list whose folders the first
    // renamed: the list no longer names what it did.
    if (gone > 0 && gone == report.entries.size()) {
        lines.push_back(
            "リストの譜面はもうありません。フォルダ名を変更した後は、リストをクリアして新しい"
            "場所からドロップし直してください");
    }
    return Joined(lines);
}

std::string UndoText(const renaming::UndoReport& report) {
    std::size_t restored = 0;
    std::size_t failed = 0;
    std::vector<std::string> failures;
    // Restored counts as restored, Failed and Refused as failed; any other outcome is counted in
    // neither.
    for (const renaming::UndoResult& result : report.results) {
        if (result.outcome == renaming::UndoOutcome::Restored) {
            ++restored;
        }
        if (result.outcome != renaming::UndoOutcome::Failed &&
            result.outcome != renaming::UndoOutcome::Refused) {
            continue;
        }
        ++failed;
        if (failures.size() < kNamedFailures) {
            // Refused means another folder holds the name, so the fixed text is used; otherwise
            // the rename error is mapped to a reason and described like a batch failure.
            failures.push_back(host::PathBytes(result.rename->target) + ": " +
                               (result.outcome == renaming::UndoOutcome::Refused
                                    ? std::string(text::kNotTheRenamedFolder)
                                    : ReasonText(renaming::ReasonOf(result.renameResult.error),
                                                 result.renameResult.systemMessage)));
        }
    }
    std::vector<std::string> lines;
    // The heading depends only on whether any folder failed; the counts follow after a blank line.
    lines.emplace_back(failed == 0 ? "フォルダ名を元に戻しました"
                                   : "元に戻せなかったフォルダがあります");
    lines.emplace_back();
    lines.push_back(Count("元に戻したフォルダ", restored));
    lines.push_back(Count("元に戻せなかったフォルダ", failed));
    lines.insert(lines.end(), failures.begin(), failures.end());
    if (failed > kNamedFailures) {
        lines.push_back("ほか" + std::to_string(failed - kNamedFailures) + "件");
    }
    return Joined(lines);
}

std::string ProgressText(WorkKind kind, std::size_t done, std::size_t total) {
    // A walk's total is unknown, so total is ignored and done is the number of charts found so
    // far.
    if (kind == WorkKind::Walk) {
        return "譜面を探しています（見つかった譜面: " + std::to_string(done) + "件）";
    }
    // For example, done 2 and total 4 give "（2 / 4）".
    const std::string figures = "（" + std::to_string(done) + " / " + std::to_string(total) + "）";
    // Any kind other than Batch and Walk gets the undo text.
    return (kind == WorkKind::Batch ? "フォルダ名を変更しています"
                                    : "フォルダ名を元に戻しています") +
           figures;
}

std::string WalkText(std::size_t added, const std::vector<FolderProblem>& noCharts,
                     const std::vector<FolderProblem>& unread) {
    // An empty text tells the caller there is nothing to show, even when charts were added.
    if (noCharts.empty() && unread.empty()) {
        return {};
    }
    std::vector<std::string> lines;
    lines.push_back(Count("リストに追加した譜面", added));
    // Adds one section: its count, then each folder's text with ": reason" when a system message
    // is present.
    const auto named = [&lines](std::string_view label, const std::vector<FolderProblem>& folders) {
        if (folders.empty()) {
            return;
        }
        lines.push_back(Count(label, folders.size()));
        // At most kNamedFailures folders are named in each section; the rest are only counted
        // below.
        for (std::size_t i = 0; i < folders.size() && i < kNamedFailures; ++i) {
            lines.push_back(folders[i].systemMessage.empty()
                                ? folders[i].folder
                                : folders[i].folder + ": " + folders[i].systemMessage);
        }
        if (folders.size() > kNamedFailures) {
            lines.push_back("ほか" + std::to_string(folders.size() - kNamedFailures) + "件");
        }
    };
    // Folders without charts come first, then unreadable ones, each section left out when its
    // vector is empty.
    named("譜面が見つからないフォルダ", noCharts);
    named("読み込めなかったフォルダ", unread);
    return Joined(lines);
}

}  // namespace window_model
