// The dialog that shows the message of a batch rename that is done, or of its undo.
#pragma once

#include <QDialog>
#include <QString>

class QKeyEvent;
class QLabel;
class QPushButton;
class QShowEvent;

namespace window {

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
