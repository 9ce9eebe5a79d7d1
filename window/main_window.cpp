#include "window/main_window.h"

#include <QApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QUrl>
#include <cstddef>
#include <string>
#include <vector>

#include "host/cp932.h"
#include "host/file_system.h"
#include "naming/folder_name.h"
#include "renaming/batch_rename.h"
#include "window/bevel_label.h"
#include "window/chart_list.h"
#include "window/completion_message.h"

namespace window {

namespace {

// Client area and the fixed parts of the layout, in pixels at 96 dpi.
constexpr int kClientWidth = 418;
constexpr int kClientHeight = 231;
constexpr int kLeftPanelWidth = 113;
constexpr int kBottomBarHeight = 29;
constexpr int kBottomBarBorder = 2;
constexpr int kButtonPanelWidth = 153;
constexpr int kItemHeight = 12;
constexpr int kFontPixels = 12;

const QString& WindowTitle() {
    static const QString title = QStringLiteral("ZEM'S BMSフォルダ名変更ユーティリティ");
    return title;
}

const QString& ReadFailureTitle() {
    static const QString title = QStringLiteral("変換エラー");
    return title;
}

// The window's font. It does not exist outside Windows: map it to the Japanese UI fonts that
// share its metrics or come close, in order of preference.
QFont WindowFont() {
    const QString family = QStringLiteral("ＭＳ Ｐゴシック");
    QFont::insertSubstitutions(family, {
                                           QStringLiteral("MS PGothic"),
                                           QStringLiteral("IPAPGothic"),
                                           QStringLiteral("Noto Sans CJK JP"),
                                           QStringLiteral("VL PGothic"),
                                           QStringLiteral("TakaoPGothic"),
                                           QStringLiteral("IPAexGothic"),
                                           QStringLiteral("Source Han Sans JP"),
                                           QStringLiteral("Noto Sans JP"),
                                           QStringLiteral("IPAGothic"),
                                           QStringLiteral("Droid Sans Fallback"),
                                       });
    QFont font(family);
    font.setPixelSize(kFontPixels);
    return font;
}

// Marks the window title when an entry of the batch could not be read, as soon as it is done.
class TitleReporter : public renaming::Reporter {
  public:
    explicit TitleReporter(QWidget& form) : form_(form) {}

    void EntryDone(std::size_t /*index*/, std::size_t /*count*/,
                   const renaming::EntryReport& entry) override {
        if (entry.outcome == renaming::Outcome::ReadFailure) {
            form_.setWindowTitle(ReadFailureTitle());
        }
    }

  private:
    QWidget& form_;
};

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Places a label whose size follows its text: at least the given size, and wide and high enough
// for the text in the window's font.
void PlaceLabel(QLabel* label, int x, int y, int width, int height) {
    const QSize hint = label->sizeHint();
    label->setGeometry(x, y, qMax(width, hint.width()), qMax(height, hint.height()));
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    CreateWidgets();
    AcceptFileDrops();
}

void MainWindow::CreateWidgets() {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(WindowTitle());
    setFont(WindowFont());
    resize(kClientWidth, kClientHeight);

    leftPanel = new QWidget(this);
    leftPanel->setObjectName(QStringLiteral("leftPanel"));
    headingLabel = MakeLabel(leftPanel, "headingLabel", QStringLiteral("フォルダ名の付け方"));

    chartList = new ChartList(this);
    chartList->setObjectName(QStringLiteral("chartList"));

    bottomBar = new QWidget(this);
    bottomBar->setObjectName(QStringLiteral("bottomBar"));
    buttonPanel = new QWidget(bottomBar);
    buttonPanel->setObjectName(QStringLiteral("buttonPanel"));
    startButton = new QPushButton(QStringLiteral("変更開始"), buttonPanel);
    startButton->setObjectName(QStringLiteral("startButton"));
    startButton->setGeometry(80, 0, 73, 25);
    startButton->setAutoDefault(false);
    startButton->setDefault(true);

    previewLabel = new BevelLabel(bottomBar);
    previewLabel->setObjectName(QStringLiteral("previewLabel"));

    legendArtistLabel =
        MakeLabel(leftPanel, "legendArtistLabel", QStringLiteral("1:アーティスト名"));
    legendGenreLabel = MakeLabel(leftPanel, "legendGenreLabel", QStringLiteral("2:ジャンル"));
    legendTitleLabel = MakeLabel(leftPanel, "legendTitleLabel", QStringLiteral("3:曲名"));
    legendLevelLabel = MakeLabel(leftPanel, "legendLevelLabel", QStringLiteral("4:難易度（数字）"));
    legendStarsLabel = MakeLabel(leftPanel, "legendStarsLabel", QStringLiteral("5:難易度（★）"));
    formatLabel = MakeLabel(leftPanel, "formatLabel", QStringLiteral("書式"));

    templateEdit = new QLineEdit(leftPanel);
    templateEdit->setObjectName(QStringLiteral("templateEdit"));
    templateEdit->setGeometry(0, 120, 105, 20);
    templateEdit->setText(QStringLiteral("1 [2] 3 - 5"));

    clearButton = new QPushButton(QStringLiteral("リストクリア"), buttonPanel);
    clearButton->setObjectName(QStringLiteral("clearButton"));
    clearButton->setGeometry(4, 0, 73, 25);
    clearButton->setAutoDefault(false);

    previewHeadingLabel =
        MakeLabel(leftPanel, "previewHeadingLabel", QStringLiteral("変更後イメージ"));
    versionLabel = MakeLabel(leftPanel, "versionLabel", QStringLiteral("BFR version " BFR_VERSION));
    webAddressLabel = MakeLabel(leftPanel, "webAddressLabel", QStringLiteral("bfr.example.org"));

    PlaceLabel(headingLabel, 4, 4, 102, 12);
    PlaceLabel(legendArtistLabel, 0, 20, 81, 12);
    PlaceLabel(legendGenreLabel, 0, 36, 51, 12);
    PlaceLabel(legendTitleLabel, 0, 52, 32, 12);
    PlaceLabel(legendLevelLabel, 0, 68, 80, 12);
    PlaceLabel(legendStarsLabel, 0, 84, 68, 12);
    PlaceLabel(formatLabel, 0, 104, 24, 12);
    PlaceLabel(versionLabel, 4, 152, 84, 12);
    PlaceLabel(webAddressLabel, 4, 164, 79, 12);

    // Only the template box, the list and the two buttons take the focus, in this order.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setFocusPolicy(Qt::NoFocus);
    }
    templateEdit->setFocusPolicy(Qt::StrongFocus);
    chartList->setFocusPolicy(Qt::StrongFocus);
    startButton->setFocusPolicy(Qt::StrongFocus);
    clearButton->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(templateEdit, chartList);
    setTabOrder(chartList, startButton);
    setTabOrder(startButton, clearButton);

    ArrangeAlignedWidgets();

    connect(chartList, &QListWidget::itemSelectionChanged, this, &MainWindow::UpdatePreview);
    // Connected after the default template is in place: setting it up is no edit.
    connect(templateEdit, &QLineEdit::textChanged, this, &MainWindow::UpdatePreview);
    connect(startButton, &QPushButton::clicked, this, &MainWindow::StartRename);
    connect(clearButton, &QPushButton::clicked, chartList, &ChartList::ClearList);

    templateEdit->selectAll();
    templateEdit->setFocus();
}

void MainWindow::AcceptFileDrops() {
    // A drop on any child lands here: every widget accepts drags and hands them to the window,
    // which also sees the keys pressed in the focusable ones.
    setAcceptDrops(true);
    installEventFilter(this);
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* child : children) {
        child->setAcceptDrops(true);
        child->installEventFilter(this);
    }
}

void MainWindow::ArrangeAlignedWidgets() {
    const int width = this->width();
    const int height = this->height();
    const int top = qMax(0, height - kBottomBarHeight);

    bottomBar->setGeometry(0, top, width, kBottomBarHeight);
    const int innerWidth = qMax(0, width - 2 * kBottomBarBorder);
    const int innerHeight = kBottomBarHeight - 2 * kBottomBarBorder;
    const int buttonsWidth = qMin(kButtonPanelWidth, innerWidth);
    buttonPanel->setGeometry(kBottomBarBorder + innerWidth - buttonsWidth, kBottomBarBorder,
                             buttonsWidth, innerHeight);
    previewLabel->setGeometry(kBottomBarBorder, kBottomBarBorder, innerWidth - buttonsWidth,
                              innerHeight);

    const int leftWidth = qMin(kLeftPanelWidth, width);
    leftPanel->setGeometry(0, 0, leftWidth, top);
    const int labelHeight = qMax(kItemHeight, previewHeadingLabel->sizeHint().height());
    previewHeadingLabel->setGeometry(0, top - labelHeight, leftWidth, labelHeight);

    chartList->setGeometry(leftWidth, 0, width - leftWidth, top);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ArrangeAlignedWidgets();
}

void MainWindow::showEvent(QShowEvent* event) {
    if (!shownOnce_ && !event->spontaneous()) {
        shownOnce_ = true;
        if (const QScreen* where = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(where->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            chartList->TakeDragEvent(event);
            return true;
        case QEvent::KeyPress:
            return HandleKeyPress(watched, event);
        default:
            return QWidget::eventFilter(watched, event);
    }
}

bool MainWindow::HandleKeyPress(QObject* watched, QEvent* event) {
    if (watched != templateEdit && watched != chartList && watched != startButton &&
        watched != clearButton) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        return true;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) {
        return false;
    }
    if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        return true;
    }
    // Enter presses the focused button; in the template box or the list, the start button.
    if (watched == clearButton) {
        clearButton->click();
    } else {
        startButton->click();
    }
    return true;
}

void MainWindow::SetReadFailureTitle() {
    setWindowTitle(ReadFailureTitle());
}

void MainWindow::UpdatePreview() {
    try {
        const std::optional<renaming::ChartEntry> entry = chartList->SelectedEntry();
        if (!entry) {
            return;
        }
        // A cut path names something other than what was dropped: it is never read.
        if (entry->cut) {
            SetReadFailureTitle();
            previewLabel->clear();
            return;
        }
        const std::string nameTemplate = host::Utf8ToCp932(templateEdit->text().toStdString());
        const naming::FolderName name = naming::MakeFolderName(entry->chart, nameTemplate);
        if (name.readFailed) {
            SetReadFailureTitle();
            previewLabel->clear();
            return;
        }
        previewLabel->setText(QString::fromStdString(host::Cp932ToUtf8(name.name)));
    } catch (...) {
        // The preview keeps what it showed.
    }
}

void MainWindow::StartRename() {
    try {
        const QStringList listed = chartList->Texts();
        const std::vector<renaming::ChartEntry> list = chartList->Entries();
        const std::string nameTemplate = host::Utf8ToCp932(templateEdit->text().toStdString());

        TitleReporter reporter(*this);
        const renaming::BatchReport report =
            renaming::RenameFolders(list, nameTemplate, host::SystemFileSystem(), &reporter);
        ShowCompletionMessage(CompletionText(report, listed));
    } catch (...) {
        // The walk ends where it failed; the window stays usable.
    }
}

void MainWindow::ShowCompletionMessage(const QString& text) {
    CompletionMessage message(text, this);
    message.exec();
}

}  // namespace window
