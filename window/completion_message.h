// The message shown when the batch rename is done, and the one shown when its undo is done: their
// texts, and the dialog that shows them.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <string>

#include "renaming/batch_rename.h"
#include "renaming/undo.h"

class QKeyEvent;
class QLabel;
class QPushButton;
class QShowEvent;

namespace window {

// The line that ends every batch rename.
QString CompletionLine();

// Why an entry was not renamed, in the window's language.
QString ReasonText(renaming::Reason reason, const std::string& systemMessage = {});

// The completion message for report; listed holds the list's entries in list order, so a failed
// entry is named as the user sees it. logFailed tells that the log could not be made or written,
// which is what stopped the walk.
QString CompletionText(const renaming::BatchReport& report, const QStringList& listed,
                       bool logFailed = false);

// The message for an undo: how many folders got their old names back, how many could not, and
// the first of those with the reason.
QString UndoText(const renaming::UndoReport& report);

// The completion message: the text, wrapped at half the screen's width, above a row of buttons
// that holds OK, the default button, which Enter and Escape press, and where asked for
// "元に戻す", which ends the message with kUndo. It opens centred on the screen, titled
// "BMS Folder Renamer".
class CompletionMessage : public QDialog {
    Q_OBJECT

  public:
    // What exec() gives when the user chose to undo the batch.
    static constexpr int kUndo = 2;

    // The message for text, in parent's font, wrapped at half the width of parent's screen;
    // offerUndo adds the undo button.
    explicit CompletionMessage(const QString& text, QWidget* parent = nullptr,
                               bool offerUndo = false);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void ChooseUndo();

    QLabel* messageText = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* undoButton = nullptr;
};

}  // namespace window
