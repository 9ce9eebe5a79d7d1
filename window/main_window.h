// The program's only window: the list of dropped charts, the naming template, the preview of the
// selected chart's folder name, and the buttons that clear the list and start the batch rename.
// It draws and routes events; the window model decides what each of them does.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <vector>

#include "host/file_system.h"
#include "window_model/window_model.h"

class QCheckBox;
class QCloseEvent;
class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QResizeEvent;
class QShowEvent;

namespace window {

class BatchRunner;
class BevelLabel;
class ChartList;

class MainWindow : public QWidget {
    Q_OBJECT

  public:
    // Renames go to fileSystem, batch logs to the folder logFolder gives.
    MainWindow(host::FileSystem& fileSystem, window_model::LogFolder logFolder,
               QWidget* parent = nullptr);
    // Stops a batch under way between two entries and a preview's read, and waits for them.
    ~MainWindow() override;

    // Lists paths as if they were dropped (the program's own command line): files at once, and
    // the charts in folders once their walk is done. Nothing is added while work runs. Throws
    // what WindowModel::Drop throws.
    void AddPaths(const std::vector<std::filesystem::path>& paths);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The window stays open while a batch or an undo runs: it is stopped with its own Cancel. A
    // walk of dropped folders is cancelled and the window closes.
    void closeEvent(QCloseEvent* event) override;

  private:
    // Makes the widgets with their texts, fixed places, focus order and signals.
    void CreateWidgets();
    // Routes the widgets' signals to the model and the runner.
    void ConnectWidgets();
    // Fits the parts that follow the window's size (the list, the bottom bar, the left panel's
    // height and the preview heading at its foot) to the window's size.
    void ArrangeWidgets();
    // Registers the window and every child as a target for files dragged from a file manager.
    void AcceptFileDrops();
    // A drag aimed at any part of the window: enter and move take a drag that names a local
    // file, a drop lists those files.
    void TakeDragEvent(QEvent* event);
    // Enter and Escape in the focusable widgets; true when the key is taken here.
    bool HandleKeyPress(QObject* watched, QEvent* event);

    // Asks the model for the folder name that the template gives the selected entry.
    void UpdatePreview();
    // Shows the newest preview once the model has made it.
    void ShowPreview();
    // Shows the model's list.
    void ShowList();
    void ClearList();
    // The buttons wait while work runs; the focus comes back where it was once it is done.
    void WorkStarted();
    void WorkEnded();
    void SetReadFailureTitle();

    std::unique_ptr<window_model::WindowModel> model_;
    BatchRunner* runner_ = nullptr;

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
    QCheckBox* songCheckBox = nullptr;
    QLabel* previewHeadingLabel = nullptr;
    ChartList* chartList = nullptr;
    QWidget* bottomBar = nullptr;
    BevelLabel* previewLabel = nullptr;
    QWidget* buttonPanel = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* startButton = nullptr;

    bool shownOnce_ = false;
    // The widget that had the focus when the work started, to have it again after.
    QPointer<QWidget> focusBeforeWork_;
};

}  // namespace window
