// The message shown when the batch rename is done: its text, and the dialog that shows it.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <string>

#include "renaming/batch_rename.h"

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
// entry is named as the user sees it.
QString CompletionText(const renaming::BatchReport& report, const QStringList& listed);

// The completion message: the text, wrapped at half the screen's width, above a row of buttons
// that holds OK, the default button, which Enter and Escape press. It opens centred on the
// screen, titled "BMS Folder Renamer".
class CompletionMessage : public QDialog {
    Q_OBJECT

  public:
    // The message for text, in parent's font, wrapped at half the width of parent's screen.
    explicit CompletionMessage(const QString& text, QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* messageText = nullptr;
    QPushButton* okButton = nullptr;
};

}  // namespace window
