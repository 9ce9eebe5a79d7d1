#include "window/completion_message.h"

#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextLayout>
#include <QVBoxLayout>

#include "window_model/texts.h"

namespace window {

namespace {

// The text broken into lines no wider than width pixels in font, at word boundaries where there
// are any and anywhere else (long paths, Japanese text).
QString WrapText(const QString& text, const QFont& font, int width) {
    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            lines.append(QString());
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.append(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
    }
    return lines.join(QLatin1Char('\n'));
}

// The screen a message for parent opens on.
const QScreen* ScreenOf(const QWidget* parent) {
    if (parent != nullptr && parent->screen() != nullptr) {
        return parent->screen();
    }
    return QGuiApplication::primaryScreen();
}

}  // namespace

CompletionMessage::CompletionMessage(const QString& text, QWidget* parent, bool offerUndo)
    : QDialog(parent) {
    setObjectName(QStringLiteral("completionMessage"));
    setWindowTitle(QString::fromUtf8(window_model::text::kMessageTitle));
    if (parent != nullptr) {
        setFont(parent->font());
    }

    const QScreen* where = ScreenOf(parent);
    const int wrapWidth = where != nullptr ? where->geometry().width() / 2 : 512;
    // Wrapped here, once, so the label shows the lines as they are and never wraps them again.
    messageText = new QLabel(WrapText(text, font(), wrapWidth), this);
    messageText->setObjectName(QStringLiteral("messageText"));
    messageText->setTextFormat(Qt::PlainText);
    messageText->setWordWrap(false);

    okButton = new QPushButton(QString::fromUtf8(window_model::text::kOk), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    // The buttons sit in their own row, at its right end, so another can join OK there.
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setObjectName(QStringLiteral("buttonRow"));
    buttonRow->addStretch();
    buttonRow->addWidget(okButton);
    if (offerUndo) {
        undoButton = new QPushButton(QString::fromUtf8(window_model::text::kUndo), this);
        undoButton->setObjectName(QStringLiteral("undoButton"));
        // Never the default, not even while it has the focus: Enter always means OK.
        undoButton->setAutoDefault(false);
        connect(undoButton, &QPushButton::clicked, this, &CompletionMessage::ChooseUndo);
        buttonRow->addWidget(undoButton);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("messageLayout"));
    // As large as the text and the buttons need, and no larger or smaller.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(messageText);
    layout->addLayout(buttonRow);

    okButton->setFocus();
}

void CompletionMessage::ChooseUndo() {
    done(kUndo);
}

void CompletionMessage::keyPressEvent(QKeyEvent* event) {
    // Escape presses OK, as Enter does, rather than closing the message without an answer.
    if (event->matches(QKeySequence::Cancel)) {
        okButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CompletionMessage::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen rather than over the window.
    if (const QScreen* where = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(where->geometry().center());
        move(frame.topLeft());
    }
}

}  // namespace window
