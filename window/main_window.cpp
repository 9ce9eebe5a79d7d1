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
#include "window/completion_message.h"
#include "window/list_entries.h"

namespace window {

namespace {

// Item data roles: the mark of an entry cut to the path length limit, and the entry's native path.
constexpr int kCutRole = Qt::UserRole + 1;
constexpr int kNativeRole = Qt::UserRole + 2;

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

// List rows of a fixed height: the list's item height, or the font's line height where a
// substitute font needs a pixel more, so no descender is cut off. The width hint is minimal so
// the list never grows wider than its view: rows span the view and long paths are cut at its
// right edge.
class FixedHeightDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option,
                   const QModelIndex& /*index*/) const override {
        return {1, qMax(kItemHeight, option.fontMetrics.height())};
    }
};

// The completion message, centred on the screen rather than over the window.
class CompletionBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (const QScreen* where = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(where->geometry().center());
            move(frame.topLeft());
        }
    }
};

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

// Local files named by a drop, in native form; other URLs are no files of this machine.
std::vector<std::filesystem::path> LocalPaths(const QMimeData* mime) {
    std::vector<std::filesystem::path> paths;
    if (mime == nullptr || !mime->hasUrls()) {
        return paths;
    }
    const QList<QUrl> urls = mime->urls();
    paths.reserve(static_cast<std::size_t>(urls.size()));
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            continue;
        }
        std::filesystem::path path = NativePathOfUrl(url);
        if (!path.empty()) {
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

// An entry's native path, kept beside its text: the text shows it, but only the native form is
// sure to name the file when its name is no valid text.
QVariant NativeData(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QByteArray::fromStdString(path.native());
#endif
}

std::filesystem::path NativeOf(const QListWidgetItem& item) {
#ifdef _WIN32
    return std::filesystem::path(item.data(kNativeRole).toString().toStdWString());
#else
    return std::filesystem::path(item.data(kNativeRole).toByteArray().toStdString());
#endif
}

// Copy where the source allows it, so no file manager ever takes a drop here as a move.
void AcceptAsCopy(QDropEvent* event) {
    if (event->possibleActions() & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
    } else if (event->possibleActions() & Qt::LinkAction) {
        event->setDropAction(Qt::LinkAction);
    }
    event->accept();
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
                          Qt::WindowCloseButtonHint),
      collator_(QLocale()) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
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

    chartList = new QListWidget(this);
    chartList->setObjectName(QStringLiteral("chartList"));
    chartList->setSelectionMode(QAbstractItemView::SingleSelection);
    chartList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    chartList->setDragEnabled(false);
    chartList->setDragDropMode(QAbstractItemView::NoDragDrop);
    chartList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chartList->setTextElideMode(Qt::ElideNone);
    chartList->setWordWrap(false);
    chartList->setUniformItemSizes(true);
    chartList->setItemDelegate(new FixedHeightDelegate(chartList));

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
    connect(clearButton, &QPushButton::clicked, this, &MainWindow::ClearList);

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
            return HandleDragEvent(event);
        case QEvent::KeyPress:
            return HandleKeyPress(watched, event);
        default:
            return QWidget::eventFilter(watched, event);
    }
}

bool MainWindow::HandleDragEvent(QEvent* event) {
    try {
        if (event->type() == QEvent::DragLeave) {
            return true;
        }
        auto* drop = static_cast<QDropEvent*>(event);
        if (event->type() == QEvent::Drop) {
            const std::vector<std::filesystem::path> paths = LocalPaths(drop->mimeData());
            if (paths.empty()) {
                drop->ignore();
                return true;
            }
            AcceptAsCopy(drop);
            AddDroppedPaths(paths);
            return true;
        }
        // Enter and move: take the drag when it names at least one local file.
        const QMimeData* mime = drop->mimeData();
        bool local = false;
        if (mime != nullptr && mime->hasUrls()) {
            for (const QUrl& url : mime->urls()) {
                if (url.isLocalFile()) {
                    local = true;
                    break;
                }
            }
        }
        if (local) {
            AcceptAsCopy(drop);
        } else {
            drop->ignore();
        }
    } catch (...) {
        event->ignore();
    }
    return true;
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
    // With nothing selected, the first arrow key selects the entry under the list's cursor
    // instead of moving past it.
    if (watched == chartList && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) &&
        key->modifiers() == Qt::NoModifier && chartList->count() > 0 &&
        chartList->selectedItems().isEmpty()) {
        chartList->setCurrentRow(qMax(0, chartList->currentRow()));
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

void MainWindow::SetSortLocale(const QLocale& locale) {
    collator_ = QCollator(locale);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

bool MainWindow::IsCutEntry(int row) const {
    const QListWidgetItem* item = chartList->item(row);
    return item != nullptr && item->data(kCutRole).toBool();
}

void MainWindow::AddDroppedPaths(const std::vector<std::filesystem::path>& paths) {
    try {
        const int oldCount = chartList->count();
        const std::size_t total = static_cast<std::size_t>(oldCount) + paths.size();
        std::vector<QString> texts;
        std::vector<QVariant> natives;
        std::vector<char> cut;
        texts.reserve(total);
        natives.reserve(total);
        cut.reserve(total);
        for (int row = 0; row < oldCount; ++row) {
            const QListWidgetItem* item = chartList->item(row);
            texts.push_back(item->text());
            natives.push_back(item->data(kNativeRole));
            cut.push_back(item->data(kCutRole).toBool() ? 1 : 0);
        }
        for (const std::filesystem::path& path : paths) {
            ListedPath listed = LimitToCp932Bytes(FromNativePath(path));
            texts.push_back(std::move(listed.path));
            natives.push_back(NativeData(path));
            cut.push_back(listed.cut ? 1 : 0);
        }

        const QList<QListWidgetItem*> selection = chartList->selectedItems();
        const int selectedRow = selection.isEmpty() ? -1 : chartList->row(selection.first());

        const std::vector<std::size_t> order = SortedOrder(texts, collator_);
        QStringList sorted;
        sorted.reserve(static_cast<qsizetype>(order.size()));
        for (std::size_t index : order) {
            sorted.append(texts[index]);
        }

        // The list is rebuilt in one go; its own signals stay quiet, so no preview is made.
        const QSignalBlocker blocker(chartList);
        chartList->clear();
        chartList->addItems(sorted);
        for (std::size_t row = 0; row < order.size(); ++row) {
            const std::size_t index = order[row];
            QListWidgetItem* item = chartList->item(static_cast<int>(row));
            item->setData(kNativeRole, natives[index]);
            if (cut[index] != 0) {
                item->setData(kCutRole, true);
            }
            if (static_cast<int>(index) == selectedRow) {
                chartList->setCurrentItem(item);
                chartList->scrollToItem(item);
            }
        }
    } catch (...) {
        // The list stays as far as it got; the window stays usable.
    }
}

void MainWindow::UpdatePreview() {
    try {
        const QList<QListWidgetItem*> selection = chartList->selectedItems();
        if (selection.isEmpty()) {
            return;
        }
        const QListWidgetItem* item = selection.first();
        // A cut path names something other than what was dropped: it is never read.
        if (item->data(kCutRole).toBool()) {
            SetReadFailureTitle();
            previewLabel->clear();
            return;
        }
        const std::string nameTemplate = host::Utf8ToCp932(templateEdit->text().toStdString());
        const naming::FolderName name = naming::MakeFolderName(NativeOf(*item), nameTemplate);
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

void MainWindow::ClearList() {
    try {
        const QSignalBlocker blocker(chartList);
        chartList->clear();
    } catch (...) {
        // Nothing was removed that could be lost.
    }
}

void MainWindow::StartRename() {
    try {
        const int count = chartList->count();
        QStringList listed;
        std::vector<renaming::ChartEntry> list;
        listed.reserve(count);
        list.reserve(static_cast<std::size_t>(count));
        for (int row = 0; row < count; ++row) {
            const QListWidgetItem* item = chartList->item(row);
            listed.append(item->text());
            list.push_back({NativeOf(*item), item->data(kCutRole).toBool()});
        }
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
    CompletionBox box(this);
    box.setObjectName(QStringLiteral("CompletionMessage"));
    box.setFont(font());
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(QStringLiteral("BMS Folder Renamer"));
    box.setTextFormat(Qt::PlainText);
    const QScreen* where = screen();
    const int wrapWidth = where != nullptr ? where->geometry().width() / 2 : 512;
    const QString wrapped = WrapText(text, box.font(), wrapWidth);
    box.setText(wrapped);
    // The box would wrap the text again at its own, narrower limit on wide screens: make room for
    // the longest line, with a character to spare for rounding.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        const QFontMetrics metrics(box.font());
        int widest = 0;
        for (const QString& line : wrapped.split(QLatin1Char('\n'))) {
            widest = qMax(widest, metrics.horizontalAdvance(line));
        }
        const QMargins margins = label->contentsMargins();
        label->setMinimumWidth(widest + margins.left() + margins.right() +
                               2 * (label->margin() + qMax(0, label->indent())) +
                               metrics.averageCharWidth());
    }
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

}  // namespace window
