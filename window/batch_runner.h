// Runs the model's work for the Qt window (the batch rename, its undo, and the walk of dropped
// folders): the progress dialog with its キャンセル, the completion, undo and walk messages, and
// the failure box when the work cannot run.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <vector>

#include "window_model/window_model.h"

class QProgressBar;
class QProgressDialog;
class QTimer;
class QWidget;

namespace window {

class BatchRunner : public QObject {
    Q_OBJECT

  public:
    // Runs model's work over window, whose messages it shows.
    BatchRunner(window_model::WindowModel& model, QWidget* window);

    // Starts the batch rename of the listed charts; a batch that cannot start is told in a
    // failure box.
    void StartBatch();

    // Lists dropped paths through the model; a drop with folders is walked with the progress
    // dialog as a batch is. False when the model refused the drop (work is under way). Throws
    // what WindowModel::Drop throws.
    bool Drop(const std::vector<std::filesystem::path>& paths);

    // The wake the model calls from its worker thread: hands it to this object's thread.
    std::function<void()> Wake();

  signals:
    // The work started: the window's buttons wait until workEnded.
    void workStarted();
    void workEnded();
    // A chart could not be read: the window marks its title.
    void chartUnreadable();
    // The model's list changed (a drop): the window shows it again.
    void listChanged();

  private:
    void StartUndo();
    // After Start*: the progress dialog, shown when the work lasts.
    void BeginWork(bool cancellable);
    // From the worker, through the event loop: shows the progress, or ends the work.
    void TakeProgress();
    void Cancel();
    // The work has ended: shows its message, and undoes the batch when asked.
    void Finish();
    void EndProgress();

    window_model::WindowModel& model_;
    QWidget* window_;
    // Shown while the work lasts; a child of the window only while the work runs.
    QProgressDialog* progressDialog_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    bool cancelled_ = false;
    // When the progress was last shown, and the timer that shows it once more after a pause.
    QElapsedTimer progressShown_;
    QTimer* progressTimer_ = nullptr;
};

}  // namespace window
