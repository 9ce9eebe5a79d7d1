// What a window does that is not drawing: it holds the chart list and the template, walks dropped
// folders for their charts, makes the preview of the selected entry on a thread of its own, runs
// the batch rename and its undo on a worker thread with progress, a stop between entries and a
// log, and says what each window then shows. The Qt window and the Windows window each present
// one; neither decides anything of its own.
//
// Nothing here blocks the window's thread on the disk: a drop with folders, the preview, the
// batch and the undo each read on another thread and wake the window through a callback, which
// the window hands to its own thread before it calls back into the model. Every other call is
// made on the window's thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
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
    std::string text;  // "フォルダ名を変更しています（2 / 4）"; for a walk, whose
                       // total is 0 (unknown), done counts the charts found so far
    bool chartUnreadable = false;  // a chart could not be read: the title becomes kReadFailureTitle
};

// What to show once the work has ended.
struct Completion {
    WorkKind kind = WorkKind::Batch;
    std::string text;                // the message, its lines joined by "\n"
    bool offerUndo = false;          // the message offers 元に戻す (StartUndo)
    std::optional<Failure> failure;  // the work could not run: show this instead of text
    // A walk added its charts to the list: show the list again. A walk that was cancelled adds
    // nothing, and one that had nothing to tell has an empty text: show no message then.
    bool listChanged = false;
};

// What a drop did.
enum class DropStart {
    Added,    // the paths are listed, the whole list sorted: show the list
    Walking,  // a folder is among them: it is walked on the worker thread, shown and ended as a
              // batch is (TakeProgress, Cancel, WorkEnded, Finish)
    Refused,  // work is under way: nothing was added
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
    // Asks work under way to stop between two entries and a preview's read to stop at its next
    // block, and waits for them.
    ~WindowModel();
    WindowModel(const WindowModel&) = delete;
    WindowModel& operator=(const WindowModel&) = delete;

    const ChartList& List() const { return list_; }

    // Lists dropped paths; the selected entry stays selected and no preview is made. Files alone
    // are listed at once and the whole list sorted (Added). A folder stands for every chart file
    // in it and below it (a symbolic link to a folder inside is not followed): when one is among
    // the paths, the folders are walked on the worker thread (Walking), wake called as for a
    // batch, and Finish lists the files and the charts found together, unless Cancel stopped the
    // walk (then nothing of the drop is added). While work runs nothing is added (Refused).
    // Throws std::exception (shown as text::kDropFailed) with the list as it was.
    DropStart Drop(const std::vector<std::filesystem::path>& paths, std::function<void()> wake);

    // Empties the list; the preview keeps what it showed. While work runs the list stays as it
    // is: false.
    bool Clear();

    // The window's selection changed (a click, the arrow keys).
    void Select(std::optional<std::size_t> row);

    // The template box's text (UTF-8).
    void SetTemplate(std::string utf8);
    const std::string& Template() const { return template_; }

    // Whether folders are named after their song (the check box 曲ごとに名付ける).
    void SetSongNaming(bool song) { song_ = song; }
    bool SongNaming() const { return song_; }

    // The preview of the selected entry under the template: what the batch would do with it now,
    // read on the calling thread. nullopt when nothing is selected (the preview keeps what it
    // showed). Throws std::exception (shown as text::kPreviewFailed) when no name can be made at
    // all. Windows use RequestPreview, which never blocks.
    std::optional<Preview> PreviewSelected();

    // Asks for the preview of the selected entry under the template (as they are now), made on
    // the preview's own thread; wake is called from that thread once it is ready, and the window
    // then calls TakePreview on its own thread. A newer request supersedes every older one: an
    // older read is stopped at its next block and its result never shown. With nothing selected
    // nothing is read and the preview keeps what it showed.
    void RequestPreview(std::function<void()> wake);

    // The preview of the newest request once it is ready, taken once; nullopt while it is being
    // made, after it was taken, or when nothing was selected. Throws std::exception (shown as
    // text::kPreviewFailed) when no name could be made at all.
    std::optional<Preview> TakePreview();

    // Starts the batch over the listed charts on a worker thread. wake is called from that
    // thread whenever progress is ready or the work has ended: the window hands it to its own
    // thread and calls TakeProgress, then WorkEnded and Finish there. False when work is already
    // under way. Throws std::exception (shown as text::kStartFailed) when the batch cannot start.
    bool StartBatch(std::function<void()> wake);

    // Starts giving the folders of the last batch their old names back, as StartBatch runs.
    bool StartUndo(std::function<void()> wake);

    // True from a start until Finish.
    bool Busy() const { return worker_.joinable(); }

    // The work under way; nullopt when none is.
    std::optional<WorkKind> Running() const {
        return Busy() ? std::optional<WorkKind>(kind_) : std::nullopt;
    }

    // How far the work has got; the next progress wakes the window again.
    Progress TakeProgress();

    // Asks the work to stop between two entries, or a walk between two folders (キャンセル).
    void Cancel();

    // True once the work has ended; Finish then says what to show.
    bool WorkEnded() const { return ended_.load(); }

    // Waits for the work and says what to show. After a batch that renamed folders, its log is
    // kept for StartUndo; after a walk, the charts found are listed.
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
    // The preview's thread: makes the newest request's preview until the model closes.
    void RunPreviews();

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

    // The preview's thread and what it is asked: the newest request only.
    struct PreviewRequest {
        std::uint64_t id = 0;
        renaming::ChartEntry chart;
        std::string templateText;
        bool song = false;
        std::function<void()> wake;
    };
    struct PreviewReady {
        std::uint64_t id = 0;
        std::optional<Preview> preview;
        std::exception_ptr error;
    };
    std::mutex previewMutex_;
    std::condition_variable previewAsked_;
    std::optional<PreviewRequest> previewRequest_;  // waiting for the thread
    std::optional<PreviewReady> previewReady_;      // made, waiting for TakePreview
    // The newest request's id; a read for an older one stops at its next block.
    std::atomic<std::uint64_t> previewId_{0};
    std::atomic<bool> closing_{false};
    std::thread previewThread_;
};

}  // namespace window_model
