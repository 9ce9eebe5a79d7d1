// The program's only window: the list of dropped charts, the naming template, the preview of the
// selected chart's folder name, and the buttons that clear the list and start the batch rename.
#pragma once

#include <QString>
#include <QWidget>
#include <exception>
#include <filesystem>
#include <vector>

#include "renaming/batch_rename.h"

class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QResizeEvent;
class QShowEvent;

namespace window {

class BevelLabel;
class ChartList;

class MainWindow : public QWidget {
    Q_OBJECT

  public:
    explicit MainWindow(QWidget* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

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
    // Renames the folders of all listed charts, then shows the completion message.
    void StartRename();

    // What the batch would do with entry under nameTemplate now, as the preview shows it: the
    // batch's own plan, so the preview never shows a name the batch would refuse. Throws when no
    // plan can be made at all (the template cannot be converted). Virtual so the tests can make
    // it fail.
    virtual renaming::EntryReport PlanFor(const renaming::ChartEntry& entry,
                                          const QString& nameTemplate) const;
    // The batch rename of charts' folders after nameTemplate, telling reporter about each entry.
    // Throws when the batch cannot run. Virtual so the tests can make it fail.
    virtual renaming::BatchReport RenameChartFolders(
        const std::vector<renaming::ChartEntry>& charts, const QString& nameTemplate,
        renaming::Reporter& reporter) const;

    void SetReadFailureTitle();
    void ShowCompletionMessage(const QString& text);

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

    bool shownOnce_ = false;
};

}  // namespace window
