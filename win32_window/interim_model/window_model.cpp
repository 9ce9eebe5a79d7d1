// A stand-in for the shared window model until it is part of the project: the same interface,
// kept as small as the Windows window needs to be built and tried. It goes once the shared one
// is here.
#include "window_model/window_model.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "host/cp932.h"
#include "host/input_file.h"
#include "host/native_path.h"
#include "host/state_folder.h"
#include "renaming/log_recorder.h"
#include "renaming/undo.h"

namespace window_model {

// The literal and BFR_VERSION are joined at compile time, so the macro must expand to a string
// literal.
std::string text::VersionText() {
    return "BFR version " BFR_VERSION;
}

namespace {

// The text cut to its first kMaxPathBytes code page 932 bytes, between whole characters.
std::string CutToLimit(const std::string& utf8, bool& cut) {
    // bytes counts code page 932 bytes so far and i the UTF-8 offset, one character per pass; with
    // 253 bytes counted and a character 2 bytes wide, 255 exceeds 254, so the text ends before
    // that character and cut is true.
    std::size_t bytes = 0, i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte sets the sequence length and the mask keeps its payload: E3 81 82 has
        // length 3, code 0xE3 & 0x0F = 3, then (3 << 6) | 0x01 = 0xC1, then (0xC1 << 6) | 0x02 =
        // 0x3042; the inner loop stops at the string's end.
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code = lead < 0x80 ? lead : lead & (0x3F >> (length - 1));
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        const std::size_t width = static_cast<std::size_t>(host::Cp932CharWidth(code));
        if (bytes + width > kMaxPathBytes) {
            cut = true;
            return utf8.substr(0, i);
        }
        bytes += width;
        i += length;
    }
    cut = false;
    return utf8;
}

}  // namespace

// Shared by the window's thread and the worker: stop and ended are atomics, done and total are
// read and written under mutex, and completion and log are read only after Finish has joined the
// thread.
struct WindowModel::Work {
    WorkKind kind = WorkKind::Batch;
    std::thread thread;
    std::atomic<bool> stop{false}, ended{false};
    std::mutex mutex;
    std::size_t done = 0, total = 0;
    Completion completion;
    std::filesystem::path log;
};

WindowModel::WindowModel(host::FileSystem& fileSystem,
                         std::function<std::filesystem::path()> logFolder, SortOrder order)
    : fileSystem_(fileSystem), logFolder_(std::move(logFolder)), order_(std::move(order)) {}

WindowModel::~WindowModel() {
    // Without the join, destroying the object would leave the worker using the model and Work
    // after they are gone.
    if (work_ && work_->thread.joinable()) {
        work_->stop = true;
        work_->thread.join();
    }
}

void WindowModel::Drop(const std::vector<std::filesystem::path>& paths) {
    // The existing entries come first in all, so the selected index into the old list is also its
    // index in all, which the loop below maps to its sorted position.
    std::vector<ListEntry> all = list_.entries_;
    for (const auto& path : paths) {
        ListEntry entry;
        bool cut = false;
        entry.text = CutToLimit(host::PathBytes(path), cut);
        // A cut entry's chart is the cut text turned back into a path, so the preview and the
        // batch use the path the list shows.
        entry.chart.chart = cut ? *host::PathFromBytes(entry.text) : path;
        entry.chart.cut = cut;
        all.push_back(std::move(entry));
    }
    std::vector<std::string> texts;
    for (const auto& entry : all) {
        texts.push_back(entry.text);
    }
    const std::vector<std::size_t> order = order_(texts);
    std::vector<ListEntry> sorted;
    std::optional<std::size_t> selected;
    for (std::size_t position = 0; position < order.size(); ++position) {
        if (list_.selected_ && order[position] == *list_.selected_) {
            selected = position;
        }
        sorted.push_back(std::move(all[order[position]]));
    }
    list_.entries_ = std::move(sorted);
    list_.selected_ = selected;
}

void WindowModel::Clear() {
    list_.entries_.clear();
    list_.selected_.reset();
}

void WindowModel::Select(std::optional<std::size_t> row) {
    list_.selected_ = row;
}

void WindowModel::SetTemplate(std::string utf8) {
    template_ = std::move(utf8);
}

std::optional<Preview> WindowModel::PreviewSelected() {
    // A selection that is past the end, as after Clear, gives no preview.
    if (!list_.selected_ || *list_.selected_ >= list_.entries_.size()) {
        return std::nullopt;
    }
    const renaming::EntryReport plan = renaming::PlanEntry(
        list_.entries_[*list_.selected_].chart, renaming::MakeNameTemplate(template_), fileSystem_);
    Preview preview;
    if (!plan.target.empty()) {
        preview.name = host::PathBytes(plan.target.filename());
    }
    // Any of these four makes the preview a read failure, and a read failure never also carries a
    // refusal.
    preview.readFailure = plan.outcome == renaming::Outcome::ReadFailure ||
                          plan.outcome == renaming::Outcome::Skipped ||
                          plan.reason == renaming::Reason::PathCut ||
                          plan.reason == renaming::Reason::NoChartHeader;
    if (plan.target.empty() && plan.outcome == renaming::Outcome::Refused && !preview.readFailure) {
        preview.refusal = "refused";
    }
    return preview;
}

bool WindowModel::Busy() const {
    return work_ != nullptr;
}

bool WindowModel::StartBatch(std::function<void()> wake) {
    return Start(WorkKind::Batch, std::move(wake));
}

bool WindowModel::StartUndo(std::function<void()> wake) {
    return Start(WorkKind::Undo, std::move(wake));
}

bool WindowModel::Start(WorkKind kind, std::function<void()> wake) {
    if (work_) {
        return false;
    }
    // Setting work_ here, before the thread starts, makes Busy true and refuses a second Start at
    // once.
    work_ = std::make_unique<Work>();
    Work* work = work_.get();
    work->kind = kind;
    work->completion.kind = kind;
    std::vector<renaming::ChartEntry> charts;
    for (const auto& entry : list_.entries_) {
        charts.push_back(entry.chart);
    }
    const renaming::NameTemplate nameTemplate = renaming::MakeNameTemplate(template_);
    // The worker gets copies of the charts, the template and the last log, so the window may
    // change the list or template while it runs.
    const std::filesystem::path lastLog = lastLog_;
    // An undo's total stays 0, which the progress window shows as unknown.
    work->total = kind == WorkKind::Batch ? charts.size() : 0;
    work->thread = std::thread([this, work, kind, charts = std::move(charts), nameTemplate, lastLog,
                                wake = std::move(wake)] {
        try {
            if (kind == WorkKind::Batch) {
                const std::time_t now = std::time(nullptr);
                std::ostringstream stamp;
                // The log is named by the local time to the second, in
                // year-month-day_hour-minute-second order.
                stamp << std::put_time(std::localtime(&now), "%Y-%m-%d_%H-%M-%S");
                work->log = logFolder_() / ("rename-" + stamp.str() + ".log");
                std::ofstream out(work->log, std::ios::binary);
                renaming::LogRecorder recorder(out, {}, true);
                struct Reporter : renaming::Reporter {
                    Work* work;
                    renaming::LogRecorder* recorder;
                    std::function<void()>* wake;
                    bool StopRequested() override { return work->stop; }
                    void BeforeRename(std::size_t index,
                                      const renaming::EntryReport& plan) override {
                        recorder->BeforeRename(index, plan);
                    }
                    void EntryDone(std::size_t index, std::size_t count,
                                   const renaming::EntryReport& entry) override {
                        recorder->EntryDone(index, entry);
                        // done is index + 1, so the entry just finished counts; total comes from
                        // the batch, not from the size set before it started.
                        std::lock_guard lock(work->mutex);
                        work->done = index + 1;
                        work->total = count;
                        (*wake)();
                    }
                } reporter;
                reporter.work = work;
                reporter.recorder = &recorder;
                // Captures of a lambda that is not mutable are const, so the reporter points at
                // this non-const copy, which lives until RenameFolders returns.
                auto wakeCopy = wake;
                reporter.wake = &wakeCopy;
                const renaming::BatchReport report = renaming::RenameFolders(
                    charts, nameTemplate, fileSystem_, &reporter, renaming::Keep::Counts);
                std::ostringstream message;
                message << report.renamed << " renamed, " << report.failed << " failed, "
                        << report.visited << " of " << report.listed << " done";
                work->completion.text = message.str();
                // Undo is offered only when at least one folder was renamed.
                work->completion.offerUndo = report.renamed > 0;
            } else {
                auto file = host::InputFile::Open(lastLog);
                std::istream in(file.get());
                // Reads the log that the last finished batch wrote; lastLog_ is set only by Finish
                // after a batch.
                const renaming::UndoLog log = renaming::ReadUndoLog(in, host::PathBytes(lastLog));
                const renaming::UndoReport report = renaming::UndoRenames(log, fileSystem_);
                std::size_t restored = 0;
                for (const auto& result : report.results) {
                    restored += result.outcome == renaming::UndoOutcome::Restored ? 1 : 0;
                }
                work->completion.text = std::to_string(restored) + " restored";
            }
        } catch (const std::exception& error) {
            // Any std::exception from either branch becomes the completion's failure, which is
            // shown instead of its text.
            work->completion.failure = Failure{"failed", error.what()};
        }
        // ended is set after the completion is written and before wake, so a window woken here
        // finds WorkEnded true.
        work->ended = true;
        wake();
    });
    return true;
}

Progress WindowModel::TakeProgress() {
    Progress progress;
    // With no work, the progress is 0 of 0 with empty text.
    if (!work_) {
        return progress;
    }
    std::lock_guard lock(work_->mutex);
    progress.done = work_->done;
    progress.total = work_->total;
    progress.text = "フォルダ名を変更しています（" + std::to_string(progress.done) + " / " +
                    std::to_string(progress.total) + "）";
    return progress;
}

void WindowModel::Cancel() {
    if (work_) {
        work_->stop = true;
    }
}

bool WindowModel::WorkEnded() const {
    return work_ && work_->ended;
}

Completion WindowModel::Finish() {
    if (!work_) {
        return {};
    }
    // Joined even when ended is true, since the worker may still be inside the last wake.
    work_->thread.join();
    Completion completion = std::move(work_->completion);
    // Only a batch replaces lastLog_, so an undo leaves the log it read as the one a later undo
    // reads.
    if (work_->kind == WorkKind::Batch) {
        lastLog_ = work_->log;
    }
    // Clearing work_ makes Busy false and lets the next Start run.
    work_.reset();
    return completion;
}

}  // namespace window_model
