#include "window/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstddef>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "bfr_version.h"
#include "host/file_system.h"
#include "host/input_file.h"
#include "host/native_path.h"
#include "naming/folder_name.h"
#include "renaming/undo.h"
#include "window/batch_log.h"
#include "window/bevel_label.h"
#include "window/chart_list.h"
#include "window/completion_message.h"
#include "window/failure_message.h"

namespace window {

namespace {

// The parts of the window that keep their size, in pixels at 96 dpi: the client area it opens
// with, the left panel's width, the bottom bar's height and border, the button panel's width.
constexpr int kClientWidth = 418;
constexpr int kClientHeight = 231;
constexpr int kLeftPanelWidth = 113;
constexpr int kBottomBarHeight = 29;
constexpr int kBottomBarBorder = 2;
constexpr int kButtonPanelWidth = 153;
// The least height of a one-line label, and the font's size.
constexpr int kLineHeight = 12;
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

// True when the preview of plan marks the window title: the chart could not be read, is no file
// or names no file, holds no chart header, or its path was cut short (so it names something other
// than what was dropped).
bool IsReadFailure(const renaming::EntryReport& plan) {
    return plan.outcome == renaming::Outcome::ReadFailure ||
           plan.outcome == renaming::Outcome::Skipped ||
           (plan.outcome == renaming::Outcome::Refused &&
            (plan.reason == renaming::Reason::PathCut ||
             plan.reason == renaming::Reason::NoChartHeader));
}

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

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Enter is handled by the window (HandleKeyPress), not by the focused button itself.
    button->setAutoDefault(false);
    return button;
}

// Runs longer than this before their progress shows, in milliseconds.
constexpr int kProgressDelay = 500;
// The least time between two updates of the progress, in milliseconds.
constexpr qint64 kProgressInterval = 40;

// The time a batch starts, as its log is named: "2026-12-11_17-05-03".
std::string LogStamp() {
    return QDateTime::currentDateTime()
        .toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
        .toStdString();
}

}  // namespace

// What a batch run gives back to the window.
struct BatchRun {
    QStringList listed;  // the list's texts when the batch started
    renaming::BatchReport report;
    std::filesystem::path log;  // empty when no log was kept
    bool logFailed = false;
    int renamed = 0;
};

// What an undo gives back to the window.
struct UndoRun {
    renaming::UndoLog log;  // the results point into it
    renaming::UndoReport report;
};

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    CreateWidgets();
    AcceptFileDrops();
    progressTimer_ = new QTimer(this);
    progressTimer_->setObjectName(QStringLiteral("progressTimer"));
    progressTimer_->setSingleShot(true);
    connect(progressTimer_, &QTimer::timeout, this, &MainWindow::ShowProgress);
}

MainWindow::~MainWindow() {
    StopWorkAndWait();
}

void MainWindow::CreateWidgets() {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(WindowTitle());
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
    headingLabel = MakeLabel(leftPanel, "headingLabel", QStringLiteral("フォルダ名の付け方"));
    legendArtistLabel =
        MakeLabel(leftPanel, "legendArtistLabel", QStringLiteral("1:アーティスト名"));
    legendGenreLabel = MakeLabel(leftPanel, "legendGenreLabel", QStringLiteral("2:ジャンル"));
    legendTitleLabel = MakeLabel(leftPanel, "legendTitleLabel", QStringLiteral("3:曲名"));
    legendLevelLabel = MakeLabel(leftPanel, "legendLevelLabel", QStringLiteral("4:難易度（数字）"));
    legendStarsLabel = MakeLabel(leftPanel, "legendStarsLabel", QStringLiteral("5:難易度（★）"));
    formatLabel = MakeLabel(leftPanel, "formatLabel", QStringLiteral("書式"));
    templateEdit = new QLineEdit(leftPanel);
    templateEdit->setObjectName(QStringLiteral("templateEdit"));
    templateEdit->setText(QString::fromUtf8(
        naming::kDefaultTemplate.data(), static_cast<qsizetype>(naming::kDefaultTemplate.size())));
    previewHeadingLabel =
        MakeLabel(leftPanel, "previewHeadingLabel", QStringLiteral("変更後イメージ"));
    versionLabel = MakeLabel(leftPanel, "versionLabel", QStringLiteral("BFR version " BFR_VERSION));
    webAddressLabel = MakeLabel(leftPanel, "webAddressLabel", QStringLiteral("bfr.example.org"));

    // Fixed points rather than a layout: the gaps between them are uneven, and no box layout
    // gives these exact places.
    PlaceLabel(headingLabel, 4, 4, 102, kLineHeight);
    PlaceLabel(legendArtistLabel, 0, 20, 81, kLineHeight);
    PlaceLabel(legendGenreLabel, 0, 36, 51, kLineHeight);
    PlaceLabel(legendTitleLabel, 0, 52, 32, kLineHeight);
    PlaceLabel(legendLevelLabel, 0, 68, 80, kLineHeight);
    PlaceLabel(legendStarsLabel, 0, 84, 68, kLineHeight);
    PlaceLabel(formatLabel, 0, 104, 24, kLineHeight);
    templateEdit->setGeometry(0, 120, 105, 20);
    PlaceLabel(versionLabel, 4, 152, 84, kLineHeight);
    PlaceLabel(webAddressLabel, 4, 164, 79, kLineHeight);

    // The bottom bar: the preview, then the button panel at the right end.
    buttonPanel = new QWidget(bottomBar);
    buttonPanel->setObjectName(QStringLiteral("buttonPanel"));
    previewLabel = new BevelLabel(bottomBar);
    previewLabel->setObjectName(QStringLiteral("previewLabel"));
    startButton = MakeButton(buttonPanel, "startButton", QStringLiteral("変更開始"));
    startButton->setDefault(true);
    clearButton = MakeButton(buttonPanel, "clearButton", QStringLiteral("リストクリア"));
    // Fixed points rather than a layout: a narrow window cuts the panel off at the left, and the
    // buttons must stay where they are inside it.
    clearButton->setGeometry(4, 0, 73, 25);
    startButton->setGeometry(80, 0, 73, 25);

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

    ArrangeWidgets();

    connect(chartList, &ChartList::itemSelectionChanged, this, &MainWindow::UpdatePreview);
    // Connected after the default template is in place: setting it up is no edit.
    connect(templateEdit, &QLineEdit::textChanged, this, &MainWindow::UpdatePreview);
    connect(startButton, &QPushButton::clicked, this, &MainWindow::StartRename);
    connect(clearButton, &QPushButton::clicked, chartList, &ChartList::ClearList);

    templateEdit->selectAll();
    templateEdit->setFocus();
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
    if (worker_ != nullptr) {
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
            // While a batch or an undo runs the list stays as it is: no drop is taken.
            if (worker_ != nullptr) {
                if (event->type() != QEvent::DragLeave) {
                    static_cast<QDropEvent*>(event)->ignore();
                }
                return true;
            }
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

void MainWindow::UpdatePreview() {
    const std::optional<renaming::ChartEntry> entry = chartList->SelectedEntry();
    if (!entry) {
        return;
    }
    renaming::EntryReport plan;
    try {
        plan = PlanFor(*entry, templateEdit->text());
    } catch (const std::exception& error) {
        previewLabel->clear();
        previewLabel->setToolTip(QString());
        ShowFailure(this, QStringLiteral("変更後のフォルダ名を作れませんでした"),
                    QString::fromUtf8(error.what()));
        return;
    }
    previewLabel->setToolTip(QString());
    if (!plan.target.empty()) {
        // Renamed, unchanged, or a name another folder already has: the name is shown all the
        // same, as the folder would be named.
        previewLabel->setText(QString::fromStdString(host::PathBytes(plan.target.filename())));
        return;
    }
    previewLabel->clear();
    if (IsReadFailure(plan)) {
        SetReadFailureTitle();
    } else if (plan.outcome == renaming::Outcome::Refused) {
        // A name the batch would refuse is never shown; the reason is, on the empty preview.
        previewLabel->setToolTip(ReasonText(plan.reason, plan.systemMessage));
    }
}

void MainWindow::StartRename() {
    if (worker_ != nullptr) {
        return;
    }
    auto run = std::make_shared<BatchRun>();
    try {
        run->listed = chartList->Texts();
        std::vector<renaming::ChartEntry> entries = chartList->Entries();
        const qint64 total = static_cast<qint64>(entries.size());
        auto work = [this, run, entries = std::move(entries), nameTemplate = templateEdit->text(),
                     stamp = LogStamp()](WorkerThread& thread) {
            BatchLog log(stamp);
            BatchReporter reporter(log, thread);
            try {
                run->report = RenameChartFolders(entries, nameTemplate, reporter);
            } catch (...) {
                // Whatever was recorded stays: it may hold renames that happened.
                log.Finish(true);
                run->log = log.Path();
                throw;
            }
            // The walk's own count of the folders it renamed.
            run->renamed = static_cast<int>(run->report.renamed);
            log.Finish(run->renamed > 0);
            run->log = log.Path();
            run->logFailed = log.Failed();
        };
        batchRun_ = run;
        StartWork(std::move(work), &MainWindow::FinishRename,
                  QStringLiteral("フォルダ名を変更しています（%1 / %2）"), total, true);
    } catch (const std::exception& error) {
        batchRun_.reset();
        ShowFailure(this, QStringLiteral("フォルダ名の変更を実行できませんでした"),
                    QString::fromUtf8(error.what()));
    }
}

void MainWindow::FinishRename() {
    const std::unique_ptr<WorkerThread> worker = EndWork();
    const std::shared_ptr<BatchRun> run = std::move(batchRun_);
    if (worker == nullptr || run == nullptr) {
        return;
    }
    if (worker->Error()) {
        ShowFailure(this, QStringLiteral("フォルダ名の変更を実行できませんでした"),
                    QString::fromStdString(*worker->Error()));
        return;
    }
    const bool offerUndo = run->renamed > 0 && !run->log.empty();
    CompletionMessage message(CompletionText(run->report, run->listed, run->logFailed), this,
                              offerUndo);
    if (message.exec() == CompletionMessage::kUndo && offerUndo) {
        StartUndo(run->log);
    }
}

void MainWindow::StartUndo(const std::filesystem::path& log) {
    auto run = std::make_shared<UndoRun>();
    auto work = [run, log](WorkerThread& thread) {
        const std::string name = host::PathBytes(log);
        std::unique_ptr<host::InputFile> file;
        try {
            file = host::InputFile::Open(log);
        } catch (const std::system_error& error) {
            throw std::runtime_error("cannot read the log " + name + ": " + error.code().message());
        }
        std::istream in(file.get());
        run->log = renaming::ReadUndoLog(in, name);
        const std::size_t total = run->log.renames.size();
        std::size_t done = 0;
        run->report =
            renaming::UndoRenames(run->log, host::SystemFileSystem(),
                                  [&thread, &done, total](const renaming::UndoResult& /*result*/) {
                                      thread.Advance(++done, total);
                                  });
    };
    try {
        undoRun_ = run;
        StartWork(std::move(work), &MainWindow::FinishUndo,
                  QStringLiteral("フォルダ名を元に戻しています（%1 / %2）"), 0, false);
    } catch (const std::exception& error) {
        undoRun_.reset();
        ShowFailure(this, QStringLiteral("フォルダ名を元に戻せませんでした"),
                    QString::fromUtf8(error.what()));
    }
}

void MainWindow::FinishUndo() {
    const std::unique_ptr<WorkerThread> worker = EndWork();
    const std::shared_ptr<UndoRun> run = std::move(undoRun_);
    if (worker == nullptr || run == nullptr) {
        return;
    }
    if (worker->Error()) {
        ShowFailure(this, QStringLiteral("フォルダ名を元に戻せませんでした"),
                    QString::fromStdString(*worker->Error()));
        return;
    }
    CompletionMessage message(UndoText(run->report), this);
    message.setObjectName(QStringLiteral("undoMessage"));
    message.exec();
}

void MainWindow::StartWork(WorkerThread::Work work, void (MainWindow::*finish)(),
                           const QString& label, qint64 total, bool cancellable) {
    auto worker = std::make_unique<WorkerThread>(std::move(work), this);
    worker->setObjectName(QStringLiteral("workerThread"));
    connect(worker.get(), &WorkerThread::Progressed, this, &MainWindow::ShowProgress);
    connect(worker.get(), &WorkerThread::ChartUnreadable, this, &MainWindow::SetReadFailureTitle);
    connect(worker.get(), &QThread::finished, this, finish);

    // Shown only when the work lasts; window modal, so the window waits behind it.
    progressLabel_ = label;
    progressShown_.invalidate();
    progressDialog = new QProgressDialog(this);
    progressDialog->setObjectName(QStringLiteral("progressDialog"));
    progressDialog->setWindowTitle(QStringLiteral("BMS Folder Renamer"));
    progressDialog->setWindowModality(Qt::WindowModal);
    progressDialog->setAutoClose(false);
    progressDialog->setAutoReset(false);
    auto* text = new QLabel(progressDialog);
    text->setObjectName(QStringLiteral("progressText"));
    text->setTextFormat(Qt::PlainText);
    progressDialog->setLabel(text);
    progressBar = new QProgressBar(progressDialog);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressDialog->setBar(progressBar);
    if (cancellable) {
        auto* cancel = new QPushButton(QStringLiteral("キャンセル"), progressDialog);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        progressDialog->setCancelButton(cancel);
        connect(progressDialog, &QProgressDialog::canceled, this, &MainWindow::CancelWork);
    } else {
        progressDialog->setCancelButton(nullptr);
    }
    progressDialog->setRange(0, static_cast<int>(std::clamp<qint64>(total, 0, INT_MAX)));
    progressDialog->setLabelText(label.arg(0).arg(total));
    progressDialog->setMinimumDuration(kProgressDelay);
    // Starts the dialog's clock: it shows once the delay is over. Later progress goes to the bar.
    progressDialog->setValue(0);

    // The buttons wait; the focus comes back where it was once the work is done.
    focusBeforeWork_ = QApplication::focusWidget();
    startButton->setEnabled(false);
    clearButton->setEnabled(false);
    worker_ = worker.release();
    worker_->start();
}

std::unique_ptr<WorkerThread> MainWindow::EndWork() {
    std::unique_ptr<WorkerThread> worker(worker_);
    worker_ = nullptr;
    if (worker != nullptr) {
        worker->wait();
    }
    progressTimer_->stop();
    if (progressDialog != nullptr) {
        // Deleted later: this may run inside one of the dialog's own signals.
        progressDialog->disconnect(this);
        // cancel() also stops the dialog's own timer, which would otherwise show it once the
        // delay is over, over the completion message of a batch done sooner (the dialog is
        // only deleted once that message is closed). Its signal no longer reaches the window.
        progressDialog->cancel();
        progressDialog->hide();
        progressDialog->deleteLater();
        progressDialog = nullptr;
        progressBar = nullptr;
    }
    startButton->setEnabled(true);
    clearButton->setEnabled(true);
    if (focusBeforeWork_ != nullptr && focusBeforeWork_->isEnabled()) {
        focusBeforeWork_->setFocus();
    }
    focusBeforeWork_ = nullptr;
    return worker;
}

void MainWindow::ShowProgress() {
    if (worker_ == nullptr || progressDialog == nullptr || progressDialog->wasCanceled()) {
        return;
    }
    // At most one update per interval: a fast walk would otherwise spend a core on laying out
    // the label. The figures are taken when the update is made, so they are never stale.
    if (progressShown_.isValid() && progressShown_.elapsed() < kProgressInterval) {
        if (!progressTimer_->isActive()) {
            progressTimer_->start(static_cast<int>(kProgressInterval - progressShown_.elapsed()));
        }
        return;
    }
    progressShown_.start();
    const auto [done, total] = worker_->TakeProgress();
    // The bar and the label are set directly: the dialog's own setValue lets events in while a
    // modal dialog shows, and the next progress could then arrive inside it, over and over.
    progressDialog->setLabelText(progressLabel_.arg(done).arg(total));
    progressBar->setMaximum(static_cast<int>(std::min<std::size_t>(total, INT_MAX)));
    progressBar->setValue(static_cast<int>(std::min<std::size_t>(done, INT_MAX)));
}

void MainWindow::CancelWork() {
    if (worker_ != nullptr) {
        worker_->RequestStop();
    }
    // The entry under way is finished first, which on a slow disk can be seen.
    if (progressDialog != nullptr) {
        progressDialog->setLabelText(QStringLiteral("中止しています…"));
    }
}

void MainWindow::StopWorkAndWait() {
    if (worker_ != nullptr) {
        worker_->RequestStop();
        worker_->wait();
    }
}

renaming::EntryReport MainWindow::PlanFor(const renaming::ChartEntry& entry,
                                          const QString& nameTemplate) const {
    return renaming::PlanEntry(entry, renaming::MakeNameTemplate(nameTemplate.toStdString()),
                               host::SystemFileSystem());
}

renaming::BatchReport MainWindow::RenameChartFolders(
    const std::vector<renaming::ChartEntry>& charts, const QString& nameTemplate,
    renaming::Reporter& reporter) const {
    return renaming::RenameFolders(charts, renaming::MakeNameTemplate(nameTemplate.toStdString()),
                                   host::SystemFileSystem(), &reporter);
}

void MainWindow::SetReadFailureTitle() {
    setWindowTitle(ReadFailureTitle());
}

}  // namespace window
