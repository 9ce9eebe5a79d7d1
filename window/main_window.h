// The program's only window: the list of dropped charts, the naming template, the preview of the
// selected chart's folder name, and the buttons that clear the list and start the batch rename.
#pragma once

#include <filesystem>
#include <vector>

#include <QCollator>
#include <QLocale>
#include <QStringList>
#include <QWidget>

class QEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QResizeEvent;
class QShowEvent;

namespace window {

class ChartList;

class MainWindow : public QWidget {
    Q_OBJECT

  public:
    explicit MainWindow(QWidget* parent = nullptr);

    QWidget* leftPanel = nullptr;
    QLabel* headingLabel = nullptr;
    ChartList* chartList = nullptr;
    QWidget* bottomBar = nullptr;
    QWidget* buttonPanel = nullptr;
    QPushButton* startButton = nullptr;
    QLabel* previewLabel = nullptr;
    QLabel* legendArtistLabel = nullptr;
    QLabel* legendGenreLabel = nullptr;
    QLabel* legendTitleLabel = nullptr;
    QLabel* legendLevelLabel = nullptr;
    QLabel* legendStarsLabel = nullptr;
    QLabel* formatLabel = nullptr;
    QLineEdit* templateEdit = nullptr;
    QPushButton* clearButton = nullptr;
    QLabel* previewHeadingLabel = nullptr;
    QLabel* versionLabel = nullptr;
    QLabel* webAddressLabel = nullptr;

    // Registers the window and every child as a target for files dragged from a file manager.
    void AcceptFileDrops();
    // Shows the folder name that the template gives for the selected entry.
    void UpdatePreview();
    // Renames the folders of all listed charts, then shows the completion message.
    void StartRename();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void CreateWidgets();
    void ArrangeAlignedWidgets();
    bool HandleKeyPress(QObject* watched, QEvent* event);
    void SetReadFailureTitle();
    void ShowCompletionMessage(const QString& text);

    bool shownOnce_ = false;
};

}  // namespace window
