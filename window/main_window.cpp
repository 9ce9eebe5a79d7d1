#include "window/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <exception>
#include <optional>
#include <utility>

#include "naming/folder_name.h"
#include "window/batch_runner.h"
#include "window/bevel_label.h"
#include "window/chart_list.h"
#include "window/failure_message.h"
#include "window_model/layout.h"

namespace window {

namespace {

using namespace window_model::layout;

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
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

QLabel* MakeLabel(QWidget* parent, const char* name, std::string_view text) {
    auto* label = new QLabel(Text(text), parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Places a label whose size follows its text: at least the given size, and wide and high enough
// for the text in the window's font.
void PlaceLabel(QLabel* label, const Place& place) {
    const QSize hint = label->sizeHint();
    label->setGeometry(place.x, place.y, qMax(place.width, hint.width()),
                       qMax(place.height, hint.height()));
}

// Puts a widget at its place.
void Put(QWidget* widget, const Place& place) {
    widget->setGeometry(place.x, place.y, place.width, place.height);
}

QPushButton* MakeButton(QWidget* parent, const char* name, std::string_view text) {
    auto* button = new QPushButton(Text(text), parent);
    button->setObjectName(QLatin1String(name));
    // Enter is handled by the window (HandleKeyPress), not by the focused button itself.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

MainWindow::MainWindow(host::FileSystem& fileSystem, window_model::LogFolder logFolder,
                       QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    CreateWidgets();
    model_ = std::make_unique<window_model::WindowModel>(fileSystem, std::move(logFolder),
                                                         chartList->Order());
    runner_ = new BatchRunner(*model_, this);
    connect(runner_, &BatchRunner::workStarted, this, &MainWindow::WorkStarted);
    connect(runner_, &BatchRunner::workEnded, this, &MainWindow::WorkEnded);
    connect(runner_, &BatchRunner::chartUnreadable, this, &MainWindow::SetReadFailureTitle);
    connect(runner_, &BatchRunner::listChanged, this, &MainWindow::ShowList);
    ConnectWidgets();
    AcceptFileDrops();
}

MainWindow::~MainWindow() {
    // The work is stopped and waited for while the runner it reports to still exists.
    model_.reset();
}

void MainWindow::CreateWidgets() {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(Text(window_model::text::kWindowTitle));
    setFont(WindowFont());
    resize(kClientWidth, kClientHeight);

    // The window's parts, in the stacking order they have always had (later ones on top).
    leftPanel = new QWidget(this);
    leftPanel->setObjectName(QStringLiteral("leftPanel"));
    chartList = new ChartList(this);
    chartList->setObjectName(QStringLiteral("chartList"));
    bottomBar = new QWidget(this);
    bottomBar->setObjectName(QStringLiteral("bottomBar"));

    // The left panel: the legend of the template's digits, the template box, the version and the
    // web address at fixed points, and the preview heading at the panel's foot.
    headingLabel = MakeLabel(leftPanel, "headingLabel", window_model::text::kHeading);
    legendArtistLabel =
        MakeLabel(leftPanel, "legendArtistLabel", window_model::text::kLegendArtist);
    legendGenreLabel = MakeLabel(leftPanel, "legendGenreLabel", window_model::text::kLegendGenre);
    legendTitleLabel = MakeLabel(leftPanel, "legendTitleLabel", window_model::text::kLegendTitle);
    legendLevelLabel = MakeLabel(leftPanel, "legendLevelLabel", window_model::text::kLegendLevel);
    legendStarsLabel = MakeLabel(leftPanel, "legendStarsLabel", window_model::text::kLegendStars);
    formatLabel = MakeLabel(leftPanel, "formatLabel", window_model::text::kFormat);
    templateEdit = new QLineEdit(leftPanel);
    templateEdit->setObjectName(QStringLiteral("templateEdit"));
    templateEdit->setText(QString::fromUtf8(
        naming::kDefaultTemplate.data(), static_cast<qsizetype>(naming::kDefaultTemplate.size())));
    previewHeadingLabel =
        MakeLabel(leftPanel, "previewHeadingLabel", window_model::text::kPreviewHeading);
    versionLabel = MakeLabel(leftPanel, "versionLabel", window_model::VersionText());
    webAddressLabel = MakeLabel(leftPanel, "webAddressLabel", window_model::text::kWebAddress);
    songCheckBox = new QCheckBox(Text(window_model::text::kSongNaming), leftPanel);
    songCheckBox->setObjectName(QStringLiteral("songCheckBox"));
    songCheckBox->setToolTip(Text(window_model::text::kSongNamingTip));

    // Fixed points rather than a layout: the gaps between them are uneven, and no box layout
    // gives these exact places.
    PlaceLabel(headingLabel, kHeading);
    PlaceLabel(legendArtistLabel, kLegendArtist);
    PlaceLabel(legendGenreLabel, kLegendGenre);
    PlaceLabel(legendTitleLabel, kLegendTitle);
    PlaceLabel(legendLevelLabel, kLegendLevel);
    PlaceLabel(legendStarsLabel, kLegendStars);
    PlaceLabel(formatLabel, kFormat);
    Put(templateEdit, kTemplateEdit);
    PlaceLabel(versionLabel, kVersion);
    PlaceLabel(webAddressLabel, kWebAddress);
    Put(songCheckBox, kSongCheckBox);

    // The bottom bar: the preview, then the button panel at the right end.
    buttonPanel = new QWidget(bottomBar);
    buttonPanel->setObjectName(QStringLiteral("buttonPanel"));
    previewLabel = new BevelLabel(bottomBar);
    previewLabel->setObjectName(QStringLiteral("previewLabel"));
    startButton = MakeButton(buttonPanel, "startButton", window_model::text::kStart);
    startButton->setDefault(true);
    clearButton = MakeButton(buttonPanel, "clearButton", window_model::text::kClear);
    // Fixed points rather than a layout: a narrow window cuts the panel off at the left, and the
    // buttons must stay where they are inside it.
    Put(clearButton, kClearButton);
    Put(startButton, kStartButton);

    // Only the template box, the list, the two buttons and the song check box take the focus,
    // in this order.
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
    songCheckBox->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(clearButton, songCheckBox);

    ArrangeWidgets();
    templateEdit->selectAll();
    templateEdit->setFocus();
}

void MainWindow::ConnectWidgets() {
    connect(chartList, &ChartList::itemSelectionChanged, this, &MainWindow::UpdatePreview);
    // Connected after the default template is in place: setting it up is no edit.
    connect(templateEdit, &QLineEdit::textChanged, this, &MainWindow::UpdatePreview);
    connect(startButton, &QPushButton::clicked, runner_, &BatchRunner::StartBatch);
    connect(clearButton, &QPushButton::clicked, this, &MainWindow::ClearList);
    connect(songCheckBox, &QCheckBox::toggled, this, [this](bool song) {
        model_->SetSongNaming(song);
        UpdatePreview();
    });
}

void MainWindow::ArrangeWidgets() {
    // Placed by hand rather than by layouts: a window made smaller than the fixed parts cuts the
    // left panel, the button panel and the bottom bar short, which layouts (that keep a widget at
    // its minimum size) would not.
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
    const int headingHeight = qMax(kLineHeight, previewHeadingLabel->sizeHint().height());
    previewHeadingLabel->setGeometry(0, top - headingHeight, leftWidth, headingHeight);

    chartList->setGeometry(leftWidth, 0, width - leftWidth, top);
}

void MainWindow::AcceptFileDrops() {
    // A drop on any child lands here: every widget accepts drags and hands them to the window,
    // which passes them to the list. The window also sees the keys pressed in the focusable ones.
    setAcceptDrops(true);
    installEventFilter(this);
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* child : children) {
        child->setAcceptDrops(true);
        child->installEventFilter(this);
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ArrangeWidgets();
}

void MainWindow::showEvent(QShowEvent* event) {
    // The window opens centred on the screen's free area, once; it stays where the user moves it.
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

void MainWindow::closeEvent(QCloseEvent* event) {
    // A walk loses nothing when it stops: it is cancelled and the window closes at once. A batch
    // or an undo is stopped only by its own キャンセル, between two entries.
    if (model_->Running() == window_model::WorkKind::Walk) {
        model_->Cancel();
    } else if (model_->Busy()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            TakeDragEvent(event);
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
    // Escape does nothing: the window has nothing to cancel, and it never closes on a key.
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

void MainWindow::TakeDragEvent(QEvent* event) {
    if (event->type() == QEvent::DragLeave) {
        return;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    // While a batch, an undo or the walk of a drop runs the list stays as it is: no drop is
    // taken.
    if (model_->Busy()) {
        drop->ignore();
        return;
    }
    if (event->type() != QEvent::Drop) {
        // Enter and move: take the drag when it names at least one local file.
        if (NamesLocalFile(drop->mimeData())) {
            AcceptAsCopy(drop);
        } else {
            drop->ignore();
        }
        return;
    }
    const std::vector<std::filesystem::path> paths = LocalPaths(drop->mimeData());
    if (paths.empty()) {
        drop->ignore();
        return;
    }
    try {
        AddPaths(paths);
        AcceptAsCopy(drop);
    } catch (const std::exception& error) {
        drop->ignore();
        // Told once the drop is over: a message box inside it would keep the file manager that
        // started the drag waiting until the box is closed.
        const QString reason = QString::fromUtf8(error.what());
        QMetaObject::invokeMethod(
            this,
            [this, reason] { ShowFailure(this, Text(window_model::text::kDropFailed), reason); },
            Qt::QueuedConnection);
    }
}

void MainWindow::AddPaths(const std::vector<std::filesystem::path>& paths) {
    runner_->Drop(paths);
}

void MainWindow::ShowList() {
    chartList->Show(model_->List().Entries(), model_->List().Selected());
}

void MainWindow::ClearList() {
    if (model_->Clear()) {
        ShowList();
    }
}

void MainWindow::UpdatePreview() {
    model_->Select(chartList->SelectedRow());
    model_->SetTemplate(templateEdit->text().toStdString());
    // Read on the model's preview thread: a huge chart or a slow disk never holds the window.
    model_->RequestPreview([this] { QMetaObject::invokeMethod(this, &MainWindow::ShowPreview); });
}

void MainWindow::ShowPreview() {
    std::optional<window_model::Preview> preview;
    try {
        preview = model_->TakePreview();
    } catch (const std::exception& error) {
        previewLabel->clear();
        previewLabel->setToolTip(QString());
        ShowFailure(this, Text(window_model::text::kPreviewFailed),
                    QString::fromUtf8(error.what()));
        return;
    }
    if (!preview) {
        return;
    }
    previewLabel->setText(QString::fromStdString(preview->name));
    previewLabel->setToolTip(QString::fromStdString(preview->refusal));
    if (preview->readFailure) {
        SetReadFailureTitle();
    }
}

void MainWindow::WorkStarted() {
    focusBeforeWork_ = QApplication::focusWidget();
    startButton->setEnabled(false);
    clearButton->setEnabled(false);
}

void MainWindow::WorkEnded() {
    startButton->setEnabled(true);
    clearButton->setEnabled(true);
    if (focusBeforeWork_ != nullptr && focusBeforeWork_->isEnabled()) {
        focusBeforeWork_->setFocus();
    }
    focusBeforeWork_ = nullptr;
}

void MainWindow::SetReadFailureTitle() {
    setWindowTitle(Text(window_model::text::kReadFailureTitle));
}

}  // namespace window
