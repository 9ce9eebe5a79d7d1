// What the program's window does, whatever draws it: the chart list, the preview, the batch on a
// worker thread with its progress, log and undo, and what to tell the user after each.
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
#include "window_model/chart_list.h"
#include "window_model/texts.h"

namespace window_model {

enum class WorkKind { Batch, Undo };

struct Preview {
    std::string name;          // UTF-8 folder name to show; empty when none
    std::string refusal;       // why the batch would refuse, for a tooltip; empty when none
    bool readFailure = false;  // the window title becomes text::kReadFailureTitle
};

// Shown in a critical message box: what, a blank line, reason.
struct Failure {
    std::string what, reason;
};

struct Progress {
    std::size_t done = 0, total = 0;
    std::string text;              // "フォルダ名を変更しています（n / N）"
    bool chartUnreadable = false;  // set the read-failure title
};

struct Completion {
    WorkKind kind = WorkKind::Batch;
    std::string text;  // the message, lines joined by \n
    bool offerUndo = false;
    std::optional<Failure> failure;  // shown instead of text
};

// Work shorter than this shows no progress.
inline constexpr int kProgressDelayMs = 500;
// At most one progress update per interval.
inline constexpr int kProgressIntervalMs = 40;

class WindowModel {
  public:
    // logFolder gives the folder for batch logs.
    WindowModel(host::FileSystem& fileSystem, std::function<std::filesystem::path()> logFolder,
                SortOrder order);
    // Asks work under way to stop and waits for it.
    ~WindowModel();

    const ChartList& List() const { return list_; }
    // Adds, sorts the whole list, keeps the selection. Throws std::exception.
    void Drop(const std::vector<std::filesystem::path>& paths);
    // Empties the list; the preview keeps its text.
    void Clear();
    void Select(std::optional<std::size_t> row);
    void SetTemplate(std::string utf8);
    // nullopt when nothing is selected. Throws std::exception.
    std::optional<Preview> PreviewSelected();

    // Starts work on a worker thread; wake() is called from the worker whenever progress is ready
    // or the work has ended. False when work is already under way.
    bool StartBatch(std::function<void()> wake);
    bool StartUndo(std::function<void()> wake);
    bool Busy() const;
    Progress TakeProgress();
    void Cancel();
    bool WorkEnded() const;
    Completion Finish();

  private:
    struct Work;
    bool Start(WorkKind kind, std::function<void()> wake);

    host::FileSystem& fileSystem_;
    std::function<std::filesystem::path()> logFolder_;
    SortOrder order_;
    ChartList list_;
    std::string template_;
    std::filesystem::path lastLog_;
    std::unique_ptr<Work> work_;
};

}  // namespace window_model
