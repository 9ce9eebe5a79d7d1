// What a window does that is not drawing: it holds the chart list and the template, makes the
// preview of the selected entry, runs the batch rename and its undo on a worker thread with
// progress, a stop between entries and a log, and says what each window then shows. The Qt
// window and the Windows window each present one; neither decides anything of its own.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/file_system.h"
#include "window_model/batch_log.h"
#include "window_model/chart_list.h"
#include "window_model/texts.h"

namespace window_model {

// What the preview shows for the selected entry.
struct Preview {
    std::string name;          // the folder name (UTF-8); empty when there is none to show
    std::string refusal;       // why the batch would refuse the name, for a tooltip; empty when not
    bool readFailure = false;  // the chart could not be read: the title becomes kReadFailureTitle
};

// Something that could not be done: shown in a critical message box as what, a blank line, why.
struct Failure {
    std::string what;
    std::string reason;
};

// How far the work under way has got.
struct Progress {
    std::size_t done = 0;
    std::size_t total = 0;
    std::string text;              // "フォルダ名を変更しています（2 / 4）"
    bool chartUnreadable = false;  // a chart could not be read: the title becomes kReadFailureTitle
};

// What to show once the work has ended.
struct Completion {
    WorkKind kind = WorkKind::Batch;
    std::string text;                // the message, its lines joined by "\n"
    bool offerUndo = false;          // the message offers 元に戻す (StartUndo)
    std::optional<Failure> failure;  // the work could not run: show this instead of text
};

// Work shorter than this shows no progress, in milliseconds.
inline constexpr int kProgressDelayMs = 500;
// The least time between two updates of the progress, in milliseconds.
inline constexpr int kProgressIntervalMs = 40;

class WindowModel {
  public:
    // Renames go to fileSystem; batch logs to the folder logFolder gives when the first rename
    // is near. order sorts the list as the window's platform does.
    WindowModel(host::FileSystem& fileSystem, LogFolder logFolder, SortOrder order);
    // Asks work under way to stop between two entries, and waits for it.
    ~WindowModel();
    WindowModel(const WindowModel&) = delete;
    WindowModel& operator=(const WindowModel&) = delete;

    const ChartList& List() const { return list_; }

    // Adds dropped paths and sorts the whole list; the selected entry stays selected and no
    // preview is made. Throws std::exception (shown as text::kDropFailed) with the list as it
    // was. While work runs nothing is added: false.
    bool Drop(const std::vector<std::filesystem::path>& paths);

    // Empties the list. The preview keeps what it showed.
    void Clear();

    // The window's selection changed (a click, the arrow keys).
    void Select(std::optional<std::size_t> row);

    // The template box's text (UTF-8).
    void SetTemplate(std::string utf8);
    const std::string& Template() const { return template_; }

    // Whether folders are named after their song (the check box 曲ごとに名付ける).
    void SetSongNaming(bool song) { song_ = song; }
    bool SongNaming() const { return song_; }

    // The preview of the selected entry under the template: what the batch would do with it now.
    // nullopt when nothing is selected (the preview keeps what it showed). Throws std::exception
    // (shown as text::kPreviewFailed) when no name can be made at all.
    std::optional<Preview> PreviewSelected();

    // Starts the batch over the listed charts on a worker thread. wake is called from that
    // thread whenever progress is ready or the work has ended: the window hands it to its own
    // thread and calls TakeProgress, then WorkEnded and Finish there. False when work is already
    // under way. Throws std::exception (shown as text::kStartFailed) when the batch cannot start.
    bool StartBatch(std::function<void()> wake);

    // Starts giving the folders of the last batch their old names back, as StartBatch runs.
    bool StartUndo(std::function<void()> wake);

    // True from a start until Finish.
    bool Busy() const { return worker_.joinable(); }

    // How far the work has got; the next progress wakes the window again.
    Progress TakeProgress();

    // Asks the work to stop between two entries (キャンセル).
    void Cancel();

    // True once the work has ended; Finish then says what to show.
    bool WorkEnded() const { return ended_.load(); }

    // Waits for the work and says what to show. After a batch that renamed folders, its log is
    // kept for StartUndo.
    Completion Finish();

  private:
    // What the worker thread gives back.
    struct Outcome;

    // The template and the naming the user chose, as the batch takes them.
    renaming::NameTemplate NameTemplate() const;
    bool Start(WorkKind kind, std::function<void(Outcome&)> work, std::function<void()> wake);
    // From the worker: done of total entries are done.
    void Advance(std::size_t done, std::size_t total);
    void Wake();

    host::FileSystem& fileSystem_;
    LogFolder logFolder_;
    ChartList list_;
    std::string template_;
    bool song_ = false;
    // The log of the last batch that renamed a folder, for its undo.
    std::filesystem::path lastLog_;

    WorkKind kind_ = WorkKind::Batch;
    std::thread worker_;
    std::function<void()> wake_;
    std::unique_ptr<Outcome> outcome_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::atomic<bool> wakePending_{false};
    std::atomic<bool> chartUnreadable_{false};
    std::atomic<std::size_t> done_{0};
    std::atomic<std::size_t> total_{0};
};

}  // namespace window_model
