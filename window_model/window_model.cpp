#include "window_model/window_model.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <iterator>
#include <utility>

#include "naming/folder_name.h"
#include "renaming/undo.h"

namespace window_model {

namespace {

// The time a batch starts, as its log is named: "2026-12-11_17-05-03", local time.
std::string LogStamp() {
    const std::time_t now = std::time(nullptr);
    // Called on the window's thread only, so localtime's shared result is never overwritten
    // under it.
    const std::tm* local = std::localtime(&now);
    char stamp[32] = "";
    if (local == nullptr || std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", local) == 0) {
        return std::to_string(static_cast<long long>(now));
    }
    return stamp;
}

// True when the preview of plan marks the window title: the chart could not be read, is no file
// or names no file, holds no chart header, or its path was cut short (so it names something other
// than what was dropped).
bool IsReadFailure(const renaming::EntryReport& plan) {
    return plan.outcome == renaming::Outcome::ReadFailure ||
           plan.outcome == renaming::Outcome::Skipped ||
           (plan.outcome == renaming::Outcome::Refused &&
            (plan.reason == renaming::Reason::PathCut ||
             plan.reason == renaming::Reason::NoChartHeader));
}

// Follows a batch on the worker thread: logs it, says how far it has got and when a chart could
// not be read, and asks the walk to stop once the user cancelled.
class BatchReporter final : public renaming::Reporter {
  public:
    BatchReporter(BatchLog& log, const std::atomic<bool>& stop,
                  std::function<void(std::size_t, std::size_t, bool)> advance)
        : log_(log), stop_(stop), advance_(std::move(advance)) {}

    bool StopRequested() override { return stop_.load(); }

    renaming::RecordFailure BeforeRename(std::size_t index,
                                         const renaming::EntryReport& plan) override {
        return log_.BeforeRename(index, plan);
    }

    renaming::RecordFailure EntryDone(std::size_t index, std::size_t count,
                                      const renaming::EntryReport& entry) override {
        renaming::RecordFailure failure = log_.EntryDone(index, entry);
        advance_(index + 1, count, entry.outcome == renaming::Outcome::ReadFailure);
        return failure;
    }

  private:
    BatchLog& log_;
    const std::atomic<bool>& stop_;
    std::function<void(std::size_t, std::size_t, bool)> advance_;
};

}  // namespace

struct WindowModel::Outcome {
    std::optional<std::string> error;  // why the work could not run
    // A batch:
    std::vector<std::string> listed;  // the list's texts when it started
    renaming::BatchReport report;
    std::filesystem::path log;  // empty when no log was kept
    // An undo (its results point into its log):
    renaming::UndoLog undoLog;
    renaming::UndoReport undo;
    // A walk of dropped folders:
    bool cancelled = false;
    ChartList::Merge merge;  // the list with the drop added
    std::size_t added = 0;
    std::vector<FolderProblem> noCharts;
    std::vector<FolderProblem> unread;
};

WindowModel::WindowModel(host::FileSystem& fileSystem, LogFolder logFolder, SortOrder order)
    : fileSystem_(fileSystem),
      logFolder_(std::move(logFolder)),
      list_(std::move(order)),
      template_(naming::kDefaultTemplate) {}

WindowModel::~WindowModel() {
    stop_.store(true);
    {
        const std::lock_guard<std::mutex> lock(previewMutex_);
        closing_.store(true);
    }
    previewAsked_.notify_all();
    if (previewThread_.joinable()) {
        previewThread_.join();
    }
    if (worker_.joinable()) {
        worker_.join();
    }
}

DropStart WindowModel::Drop(const std::vector<std::filesystem::path>& paths,
                            std::function<void()> wake) {
    if (Busy()) {
        return DropStart::Refused;
    }
    const bool folders = std::any_of(paths.begin(), paths.end(), [this](const auto& path) {
        return fileSystem_.IsFolder(path);
    });
    if (!folders) {
        list_.Add(paths);
        return DropStart::Added;
    }
    auto work = [this, paths](Outcome& outcome) {
        std::vector<std::filesystem::path> listed;
        std::size_t found = 0;
        for (const std::filesystem::path& path : paths) {
            if (stop_.load()) {
                break;
            }
            // Asked again here: what was a folder at the drop may be gone or replaced since.
            if (!fileSystem_.IsFolder(path)) {
                listed.push_back(path);
                continue;
            }
            host::ChartTree tree = fileSystem_.WalkCharts(path, [this, found](std::size_t more) {
                Advance(found + more, 0);
                return stop_.load();
            });
            if (tree.stopped) {
                break;
            }
            for (host::UnreadFolder& folder : tree.unread) {
                outcome.unread.push_back(
                    {DisplayText(folder.folder), std::move(folder.systemMessage)});
            }
            if (tree.charts.empty()) {
                outcome.noCharts.push_back({DisplayText(path), {}});
            }
            found += tree.charts.size();
            listed.insert(listed.end(), std::make_move_iterator(tree.charts.begin()),
                          std::make_move_iterator(tree.charts.end()));
        }
        if (stop_.load()) {
            outcome.cancelled = true;
            return;
        }
        outcome.added = listed.size();
        // The list is only read here: the window's thread may read it too and select in it, but
        // it changes nothing else of it while the walk runs (drops and Clear wait).
        outcome.merge = list_.Merged(listed);
    };
    total_.store(0);
    Start(WorkKind::Walk, std::move(work), std::move(wake));
    return DropStart::Walking;
}

bool WindowModel::Clear() {
    if (Busy()) {
        return false;
    }
    list_.Clear();
    return true;
}

void WindowModel::Select(std::optional<std::size_t> row) {
    list_.Select(row);
}

void WindowModel::SetTemplate(std::string utf8) {
    template_ = std::move(utf8);
}

namespace {

// What the preview shows for plan.
Preview PreviewOf(const renaming::EntryReport& plan) {
    Preview preview;
    if (!plan.target.empty()) {
        // Renamed, unchanged, or a name another folder already has: the name is shown all the
        // same, as the folder would be named.
        preview.name = DisplayText(plan.target.filename());
    } else if (IsReadFailure(plan)) {
        preview.readFailure = true;
    } else if (plan.outcome == renaming::Outcome::Refused) {
        // A name the batch would refuse is never shown; the reason is.
        preview.refusal = ReasonText(plan.reason, plan.systemMessage);
    }
    return preview;
}

}  // namespace

std::optional<Preview> WindowModel::PreviewSelected() {
    const std::optional<std::size_t> row = list_.Selected();
    if (!row) {
        return std::nullopt;
    }
    return PreviewOf(renaming::PlanEntry(list_.Entries()[*row].chart, NameTemplate(), fileSystem_));
}

void WindowModel::RequestPreview(std::function<void()> wake) {
    const std::optional<std::size_t> row = list_.Selected();
    const std::lock_guard<std::mutex> lock(previewMutex_);
    // Every older request is superseded, its read stopped and its result dropped, even when
    // nothing is selected now.
    const std::uint64_t id = previewId_.fetch_add(1) + 1;
    previewReady_.reset();
    previewRequest_.reset();
    if (!row) {
        return;
    }
    previewRequest_ =
        PreviewRequest{id, list_.Entries()[*row].chart, template_, song_, std::move(wake)};
    if (!previewThread_.joinable()) {
        previewThread_ = std::thread([this] { RunPreviews(); });
    }
    previewAsked_.notify_one();
}

std::optional<Preview> WindowModel::TakePreview() {
    std::optional<PreviewReady> ready;
    {
        const std::lock_guard<std::mutex> lock(previewMutex_);
        ready.swap(previewReady_);
    }
    if (!ready) {
        return std::nullopt;
    }
    if (ready->error) {
        std::rethrow_exception(ready->error);
    }
    return ready->preview;
}

void WindowModel::RunPreviews() {
    for (;;) {
        PreviewRequest request;
        {
            std::unique_lock<std::mutex> lock(previewMutex_);
            previewAsked_.wait(lock, [this] { return closing_.load() || previewRequest_; });
            if (closing_.load()) {
                return;
            }
            request = std::move(*previewRequest_);
            previewRequest_.reset();
        }
        const std::uint64_t id = request.id;
        const renaming::StopCheck superseded = [this, id] {
            return closing_.load() || previewId_.load() != id;
        };
        PreviewReady ready{id, std::nullopt, nullptr};
        // Nothing may leave a thread: an exception there would end the program.
        try {
            renaming::NameTemplate nameTemplate = renaming::MakeNameTemplate(request.templateText);
            nameTemplate.song = request.song;
            ready.preview = PreviewOf(
                renaming::PlanEntry(request.chart, nameTemplate, fileSystem_, superseded));
        } catch (const renaming::ReadStopped&) {
            continue;  // a newer request, or the model closing, took over
        } catch (...) {
            ready.error = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(previewMutex_);
            if (previewId_.load() != id) {
                continue;
            }
            previewReady_ = std::move(ready);
        }
        // Called outside the lock: a window may take the preview at once, on this thread too.
        if (request.wake) {
            request.wake();
        }
    }
}

renaming::NameTemplate WindowModel::NameTemplate() const {
    renaming::NameTemplate nameTemplate = renaming::MakeNameTemplate(template_);
    nameTemplate.song = song_;
    return nameTemplate;
}

bool WindowModel::StartBatch(std::function<void()> wake) {
    if (Busy()) {
        return false;
    }
    auto work = [this, nameTemplate = NameTemplate(), charts = list_.Charts(),
                 listed = list_.Texts(), stamp = LogStamp()](Outcome& outcome) mutable {
        outcome.listed = std::move(listed);
        BatchLog log(std::move(stamp), logFolder_);
        BatchReporter reporter(log, stop_,
                               [this](std::size_t done, std::size_t total, bool unreadable) {
                                   if (unreadable) {
                                       chartUnreadable_.store(true);
                                   }
                                   Advance(done, total);
                               });
        outcome.report = renaming::RenameFolders(charts, nameTemplate, fileSystem_, &reporter);
        log.Finish(outcome.report.renamed > 0);
        outcome.log = log.Path();
    };
    total_.store(list_.Entries().size());
    return Start(WorkKind::Batch, std::move(work), std::move(wake));
}

bool WindowModel::StartUndo(std::function<void()> wake) {
    if (Busy() || lastLog_.empty()) {
        return false;
    }
    auto work = [this, log = lastLog_](Outcome& outcome) {
        outcome.undoLog = renaming::ReadUndoLogFile(log);
        const std::size_t total = outcome.undoLog.renames.size();
        std::size_t done = 0;
        outcome.undo = renaming::UndoRenames(
            outcome.undoLog, fileSystem_,
            [this, &done, total](const renaming::UndoResult&) { Advance(++done, total); });
    };
    total_.store(0);
    return Start(WorkKind::Undo, std::move(work), std::move(wake));
}

bool WindowModel::Start(WorkKind kind, std::function<void(Outcome&)> work,
                        std::function<void()> wake) {
    kind_ = kind;
    stop_.store(false);
    ended_.store(false);
    wakePending_.store(false);
    chartUnreadable_.store(false);
    done_.store(0);
    wake_ = std::move(wake);
    outcome_ = std::make_unique<Outcome>();
    worker_ = std::thread([this, work = std::move(work)] {
        // Nothing may leave a thread: an exception there would end the program.
        try {
            work(*outcome_);
        } catch (const std::exception& error) {
            outcome_->error = error.what();
        } catch (...) {
            outcome_->error = "unknown error";
        }
        ended_.store(true);
        Wake();
    });
    return true;
}

void WindowModel::Advance(std::size_t done, std::size_t total) {
    total_.store(total);
    done_.store(done);
    Wake();
}

void WindowModel::Wake() {
    // At most one wake waits at a time, so a fast walk never floods the window: the window takes
    // the figures when it gets to them, and they are never stale.
    if (!wakePending_.exchange(true) && wake_) {
        wake_();
    }
}

Progress WindowModel::TakeProgress() {
    // Cleared before the figures are read: an Advance after this wakes the window again, and
    // one before it left figures that are read here.
    wakePending_.store(false);
    Progress progress;
    progress.done = done_.load();
    progress.total = total_.load();
    progress.text = ProgressText(kind_, progress.done, progress.total);
    progress.chartUnreadable = chartUnreadable_.load();
    return progress;
}

void WindowModel::Cancel() {
    stop_.store(true);
}

Completion WindowModel::Finish() {
    if (worker_.joinable()) {
        worker_.join();
    }
    Completion completion;
    completion.kind = kind_;
    const std::unique_ptr<Outcome> outcome = std::move(outcome_);
    if (outcome == nullptr) {
        return completion;
    }
    if (outcome->error) {
        completion.failure = Failure{std::string(kind_ == WorkKind::Batch  ? text::kStartFailed
                                                 : kind_ == WorkKind::Undo ? text::kUndoFailed
                                                                           : text::kDropFailed),
                                     *outcome->error};
        return completion;
    }
    if (kind_ == WorkKind::Walk) {
        if (outcome->cancelled) {
            return completion;
        }
        list_.Adopt(std::move(outcome->merge));
        completion.listChanged = true;
        completion.text = WalkText(outcome->added, outcome->noCharts, outcome->unread);
        return completion;
    }
    if (kind_ == WorkKind::Undo) {
        completion.text = UndoText(outcome->undo);
        return completion;
    }
    completion.text = CompletionText(outcome->report, outcome->listed);
    completion.offerUndo = outcome->report.renamed > 0 && !outcome->log.empty();
    if (completion.offerUndo) {
        lastLog_ = outcome->log;
    }
    return completion;
}

}  // namespace window_model
