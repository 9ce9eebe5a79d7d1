// The program's only window: the list of dropped charts, the naming template, the preview of the
// selected chart's folder name, and the buttons that clear the list and start the batch rename,
// which runs off the GUI thread, logs itself in the state folder and can be undone at once.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include "renaming/batch_rename.h"
#include "window/worker_thread.h"

class QCloseEvent;
class QEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QProgressDialog;
class QPushButton;
class QResizeEvent;
class QShowEvent;
class QTimer;

namespace window {

class BevelLabel;
class ChartList;
struct BatchRun;
struct UndoRun;

class MainWindow : public QWidget {
    Q_OBJECT

  public:
    explicit MainWindow(QWidget* parent = nullptr);
    // Stops a batch or an undo under way between two entries, and waits for it.
    ~MainWindow() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The window stays open while a batch or an undo runs: it is stopped with its own Cancel.
    void closeEvent(QCloseEvent* event) override;

    // What the batch would do with entry under nameTemplate now, as the preview shows it: the
    // batch's own plan, so the preview never shows a name the batch would refuse. Throws when no
    // plan can be made at all (the template cannot be converted). Virtual so the tests can make
    // it fail.
    virtual renaming::EntryReport PlanFor(const renaming::ChartEntry& entry,
                                          const QString& nameTemplate) const;
    // The batch rename of charts' folders after nameTemplate, telling reporter about each entry.
    // Runs on a worker thread, so it touches no widget. Throws when the batch cannot run.
    // Virtual so the tests can make it fail or slow it down.
    virtual renaming::BatchReport RenameChartFolders(
        const std::vector<renaming::ChartEntry>& charts, const QString& nameTemplate,
        renaming::Reporter& reporter) const;

    // Asks a batch or an undo under way to stop between two entries and waits for it. A window
    // that overrides RenameChartFolders calls it in its destructor, before its override is gone.
    void StopWorkAndWait();

  private:
    // Makes the widgets with their texts, fixed places, focus order and signals.
    void CreateWidgets();
    // Fits the parts that follow the window's size (the list, the bottom bar, the left panel's
    // height and the preview heading at its foot) to the window's size.
    void ArrangeWidgets();
    // Registers the window and every child as a target for files dragged from a file manager.
    void AcceptFileDrops();
    // Enter and Escape in the focusable widgets; true when the key is taken here.
    bool HandleKeyPress(QObject* watched, QEvent* event);

    // Shows the folder name that the template gives the selected entry.
    void UpdatePreview();
    // Starts the rename of the folders of all listed charts off the GUI thread.
    void StartRename();
    // Once the batch is done: shows the completion message, and undoes the batch when asked.
    void FinishRename();
    // Starts giving the folders renamed in the log their old names back, off the GUI thread.
    void StartUndo(const std::filesystem::path& log);
    // Once the undo is done: shows what was given back and what could not be.
    void FinishUndo();

    // Runs work on a worker thread, the start button and the drops waiting meanwhile; the
    // progress, in label ("%1 / %2"), shows when the work lasts. finish is called when it ends.
    void StartWork(WorkerThread::Work work, void (MainWindow::*finish)(), const QString& label,
                   qint64 total, bool cancellable);
    // The work that has ended, taken over from the window, whose buttons and drops work again.
    std::unique_ptr<WorkerThread> EndWork();
    void ShowProgress();
    void CancelWork();

    void SetReadFailureTitle();

    // The widgets, named as their object names, by which the tests find them.
    QWidget* leftPanel = nullptr;
    QLabel* headingLabel = nullptr;
    QLabel* legendArtistLabel = nullptr;
    QLabel* legendGenreLabel = nullptr;
    QLabel* legendTitleLabel = nullptr;
    QLabel* legendLevelLabel = nullptr;
    QLabel* legendStarsLabel = nullptr;
    QLabel* formatLabel = nullptr;
    QLineEdit* templateEdit = nullptr;
    QLabel* versionLabel = nullptr;
    QLabel* webAddressLabel = nullptr;
    QLabel* previewHeadingLabel = nullptr;
    ChartList* chartList = nullptr;
    QWidget* bottomBar = nullptr;
    BevelLabel* previewLabel = nullptr;
    QWidget* buttonPanel = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* startButton = nullptr;
    // Shown while a batch or an undo lasts; a child of the window only while the work runs.
    QProgressDialog* progressDialog = nullptr;
    QProgressBar* progressBar = nullptr;

    bool shownOnce_ = false;
    // The work under way (nullptr when none) and what it gives back.
    WorkerThread* worker_ = nullptr;
    QString progressLabel_;
    // When the progress was last shown, and the timer that shows it once more after a pause.
    QElapsedTimer progressShown_;
    QTimer* progressTimer_ = nullptr;
    std::shared_ptr<BatchRun> batchRun_;
    std::shared_ptr<UndoRun> undoRun_;
    // The widget that had the focus when the work started, to have it again after.
    QPointer<QWidget> focusBeforeWork_;
};

}  // namespace window
