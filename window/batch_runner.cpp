#include "window/batch_runner.h"

#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <exception>

#include "window/completion_message.h"
#include "window/failure_message.h"

namespace window {

namespace {

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

BatchRunner::BatchRunner(window_model::WindowModel& model, QWidget* window)
    : QObject(window), model_(model), window_(window) {
    setObjectName(QStringLiteral("batchRunner"));
    progressTimer_ = new QTimer(this);
    progressTimer_->setObjectName(QStringLiteral("progressTimer"));
    progressTimer_->setSingleShot(true);
    connect(progressTimer_, &QTimer::timeout, this, &BatchRunner::TakeProgress);
}

std::function<void()> BatchRunner::Wake() {
    return [this] { QMetaObject::invokeMethod(this, &BatchRunner::TakeProgress); };
}

bool BatchRunner::Drop(const std::vector<std::filesystem::path>& paths) {
    switch (model_.Drop(paths, Wake())) {
        case window_model::DropStart::Refused:
            return false;
        case window_model::DropStart::Added:
            emit listChanged();
            return true;
        case window_model::DropStart::Walking:
            break;
    }
    BeginWork(true);
    return true;
}

void BatchRunner::StartBatch() {
    try {
        if (!model_.StartBatch(Wake())) {
            return;
        }
    } catch (const std::exception& error) {
        ShowFailure(window_, Text(window_model::text::kStartFailed),
                    QString::fromUtf8(error.what()));
        return;
    }
    BeginWork(true);
}

void BatchRunner::StartUndo() {
    if (!model_.StartUndo(Wake())) {
        return;
    }
    BeginWork(false);
}

void BatchRunner::BeginWork(bool cancellable) {
    // Shown only when the work lasts; window modal, so the window waits behind it.
    cancelled_ = false;
    progressShown_.invalidate();
    progressDialog_ = new QProgressDialog(window_);
    progressDialog_->setObjectName(QStringLiteral("progressDialog"));
    progressDialog_->setWindowTitle(Text(window_model::text::kMessageTitle));
    progressDialog_->setWindowModality(Qt::WindowModal);
    progressDialog_->setAutoClose(false);
    progressDialog_->setAutoReset(false);
    auto* text = new QLabel(progressDialog_);
    text->setObjectName(QStringLiteral("progressText"));
    text->setTextFormat(Qt::PlainText);
    progressDialog_->setLabel(text);
    progressBar_ = new QProgressBar(progressDialog_);
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    progressDialog_->setBar(progressBar_);
    if (cancellable) {
        auto* cancel = new QPushButton(Text(window_model::text::kCancel), progressDialog_);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        progressDialog_->setCancelButton(cancel);
        connect(progressDialog_, &QProgressDialog::canceled, this, &BatchRunner::Cancel);
    } else {
        progressDialog_->setCancelButton(nullptr);
    }
    const window_model::Progress progress = model_.TakeProgress();
    progressDialog_->setRange(0, static_cast<int>(std::min<std::size_t>(progress.total, INT_MAX)));
    progressDialog_->setLabelText(QString::fromStdString(progress.text));
    progressDialog_->setMinimumDuration(window_model::kProgressDelayMs);
    // Starts the dialog's clock: it shows once the delay is over. Later progress goes to the bar.
    progressDialog_->setValue(0);
    emit workStarted();
    // The progress taken above may have cleared a wake the work sent before it: look again,
    // once the handler that started the work is done.
    QMetaObject::invokeMethod(this, &BatchRunner::TakeProgress, Qt::QueuedConnection);
}

void BatchRunner::TakeProgress() {
    if (progressDialog_ == nullptr) {
        return;
    }
    // At most one update per interval: a fast walk would otherwise spend a core on laying out
    // the label. The figures are taken when the update is made, so they are never stale.
    if (progressShown_.isValid() && progressShown_.elapsed() < window_model::kProgressIntervalMs) {
        if (!progressTimer_->isActive()) {
            progressTimer_->start(
                static_cast<int>(window_model::kProgressIntervalMs - progressShown_.elapsed()));
        }
        return;
    }
    progressShown_.start();
    // Taken before the end is asked for: an end after this wakes the window again.
    const window_model::Progress progress = model_.TakeProgress();
    if (progress.chartUnreadable) {
        emit chartUnreadable();
    }
    if (model_.WorkEnded()) {
        Finish();
        return;
    }
    if (cancelled_) {
        return;
    }
    // The bar and the label are set directly: the dialog's own setValue lets events in while a
    // modal dialog shows, and the next progress could then arrive inside it, over and over.
    progressDialog_->setLabelText(QString::fromStdString(progress.text));
    progressBar_->setMaximum(static_cast<int>(std::min<std::size_t>(progress.total, INT_MAX)));
    progressBar_->setValue(static_cast<int>(std::min<std::size_t>(progress.done, INT_MAX)));
}

void BatchRunner::Cancel() {
    model_.Cancel();
    cancelled_ = true;
    // The entry under way is finished first, which on a slow disk can be seen.
    if (progressDialog_ != nullptr) {
        progressDialog_->setLabelText(Text(window_model::text::kStopping));
    }
}

void BatchRunner::EndProgress() {
    progressTimer_->stop();
    if (progressDialog_ != nullptr) {
        // Deleted later: this may run inside one of the dialog's own signals.
        progressDialog_->disconnect(this);
        // cancel() also stops the dialog's own timer, which would otherwise show it once the
        // delay is over, over the completion message of a batch done sooner (the dialog is
        // only deleted once that message is closed). Its signal no longer reaches the runner.
        progressDialog_->cancel();
        progressDialog_->hide();
        progressDialog_->deleteLater();
        progressDialog_ = nullptr;
        progressBar_ = nullptr;
    }
}

void BatchRunner::Finish() {
    const window_model::Completion completion = model_.Finish();
    EndProgress();
    emit workEnded();
    if (completion.listChanged) {
        emit listChanged();
    }
    if (completion.failure) {
        ShowFailure(window_, QString::fromStdString(completion.failure->what),
                    QString::fromStdString(completion.failure->reason));
        return;
    }
    if (completion.kind == window_model::WorkKind::Walk) {
        // A walk that found every folder's charts, or was cancelled, has nothing to tell.
        if (!completion.text.empty()) {
            CompletionMessage message(QString::fromStdString(completion.text), window_);
            message.setObjectName(QStringLiteral("walkMessage"));
            message.exec();
        }
        return;
    }
    CompletionMessage message(QString::fromStdString(completion.text), window_,
                              completion.offerUndo);
    if (completion.kind == window_model::WorkKind::Undo) {
        message.setObjectName(QStringLiteral("undoMessage"));
    }
    if (message.exec() == CompletionMessage::kUndo && completion.offerUndo) {
        StartUndo();
    }
}

}  // namespace window
