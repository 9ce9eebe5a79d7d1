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
#include <cstddef>

#include "window/chart_list.h"

namespace window {

namespace {

// Failed entries named one by one before the rest are only counted.
constexpr int kNamedFailures = 10;

// Why a folder could not be given its old name, in the window's language.
QString RenameErrorText(const host::RenameResult& result) {
    switch (result.error) {
        case host::RenameError::None:
            break;
        case host::RenameError::TargetExists:
            return window::ReasonText(renaming::Reason::TargetExists);
        case host::RenameError::SourceMissing:
            return window::ReasonText(renaming::Reason::SourceMissing);
        case host::RenameError::System:
            break;
    }
    return window::ReasonText(renaming::Reason::SystemError, result.systemMessage);
}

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

QString CompletionLine() {
    return QStringLiteral("フォルダ名の変更を終了しました");
}

QString ReasonText(renaming::Reason reason, const std::string& systemMessage) {
    using renaming::Reason;
    switch (reason) {
        case Reason::None:
            break;
        case Reason::NoSuchFile:
            return QStringLiteral("ファイルがありません");
        case Reason::IsFolder:
            return QStringLiteral("ファイルではありません");
        case Reason::ChartUnreadable:
            return QStringLiteral("読み込めません");
        case Reason::PathCut:
            return QStringLiteral("パスが長すぎます");
        case Reason::NoParentFolder:
            return QStringLiteral("親フォルダがありません");
        case Reason::NameEmpty:
            return QStringLiteral("新しい名前が空です");
        case Reason::NameDot:
            return QStringLiteral("新しい名前が「.」か「..」です");
        case Reason::NameInvalidEncoding:
            return QStringLiteral("新しい名前の文字コードが正しくありません");
        case Reason::NamePathSeparator:
            return QStringLiteral("新しい名前にパスの区切り文字が含まれます");
        case Reason::NameControlCharacter:
            return QStringLiteral("新しい名前に制御文字が含まれます");
        case Reason::NameTooLong:
            return QStringLiteral("新しい名前が長すぎます");
        case Reason::NameIsDevice:
            return QStringLiteral("新しい名前はデバイス名として予約されています");
        case Reason::NoChartHeader:
            return QStringLiteral("譜面のヘッダがありません");
        case Reason::TargetExists:
            return QStringLiteral("同じ名前のフォルダが既にあります");
        case Reason::SourceMissing:
            return QStringLiteral("フォルダが見つかりません");
        case Reason::SystemError:
            if (systemMessage.empty()) {
                return QStringLiteral("システムエラー");
            }
            return QStringLiteral("システムエラー（%1）")
                .arg(QString::fromStdString(systemMessage));
    }
    return QStringLiteral("不明なエラー");
}

QString CompletionText(const renaming::BatchReport& report, const QStringList& listed,
                       bool logFailed) {
    if (!report.HasFailures()) {
        return CompletionLine();
    }
    int renamed = 0;
    int notRenamed = 0;
    QStringList failures;
    for (std::size_t i = 0; i < report.entries.size(); ++i) {
        const renaming::EntryReport& entry = report.entries[i];
        if (entry.outcome == renaming::Outcome::Renamed) {
            ++renamed;
        }
        if (!renaming::IsFailure(entry.outcome)) {
            continue;
        }
        ++notRenamed;
        if (failures.size() < kNamedFailures) {
            const QString name = i < static_cast<std::size_t>(listed.size())
                                     ? listed.at(static_cast<qsizetype>(i))
                                     : FromNativePath(entry.chart);
            failures.append(
                QStringLiteral("%1: %2").arg(name, ReasonText(entry.reason, entry.systemMessage)));
        }
    }

    // A walk that stopped did not finish: it must not say it did.
    QStringList lines;
    const QString why = QString::fromStdString(report.stopMessage);
    switch (report.stop) {
        case renaming::Stop::None:
            lines << CompletionLine() << QString();
            break;
        case renaming::Stop::Requested:
            lines.append(QStringLiteral("途中で中止しました"));
            break;
        case renaming::Stop::Error:
            if (logFailed) {
                lines.append(
                    QStringLiteral("ログを書き込めないため途中で中止しました（%1）").arg(why));
            } else if (why.isEmpty()) {
                lines.append(QStringLiteral("予期しないエラーのため途中で中止しました"));
            } else {
                lines.append(
                    QStringLiteral("予期しないエラーのため途中で中止しました（%1）").arg(why));
            }
            break;
    }
    if (!report.completed()) {
        const qsizetype untouched = listed.size() - static_cast<qsizetype>(report.entries.size());
        if (untouched > 0) {
            lines.append(QStringLiteral("残りの%1件は処理していません").arg(untouched));
        }
    }
    lines.append(QStringLiteral("変更したフォルダ: %1件").arg(renamed));
    lines.append(QStringLiteral("変更できなかったフォルダ: %1件").arg(notRenamed));
    lines.append(failures);
    if (notRenamed > kNamedFailures) {
        lines.append(QStringLiteral("ほか%1件").arg(notRenamed - kNamedFailures));
    }
    return lines.join(QLatin1Char('\n'));
}

QString UndoText(const renaming::UndoReport& report) {
    int restored = 0;
    int failed = 0;
    QStringList failures;
    for (const renaming::UndoResult& result : report.results) {
        if (result.outcome == renaming::UndoOutcome::Restored) {
            ++restored;
        }
        if (result.outcome != renaming::UndoOutcome::Failed) {
            continue;
        }
        ++failed;
        if (failures.size() < kNamedFailures) {
            failures.append(QStringLiteral("%1: %2").arg(FromNativePath(result.rename->target),
                                                         RenameErrorText(result.renameResult)));
        }
    }
    QStringList lines;
    lines << (failed == 0 ? QStringLiteral("フォルダ名を元に戻しました")
                          : QStringLiteral("元に戻せなかったフォルダがあります"))
          << QString();
    lines.append(QStringLiteral("元に戻したフォルダ: %1件").arg(restored));
    lines.append(QStringLiteral("元に戻せなかったフォルダ: %1件").arg(failed));
    lines.append(failures);
    if (failed > kNamedFailures) {
        lines.append(QStringLiteral("ほか%1件").arg(failed - kNamedFailures));
    }
    return lines.join(QLatin1Char('\n'));
}

CompletionMessage::CompletionMessage(const QString& text, QWidget* parent, bool offerUndo)
    : QDialog(parent) {
    setObjectName(QStringLiteral("completionMessage"));
    setWindowTitle(QStringLiteral("BMS Folder Renamer"));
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

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    // The buttons sit in their own row, at its right end, so another can join OK there.
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setObjectName(QStringLiteral("buttonRow"));
    buttonRow->addStretch();
    buttonRow->addWidget(okButton);
    if (offerUndo) {
        undoButton = new QPushButton(QStringLiteral("元に戻す"), this);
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
