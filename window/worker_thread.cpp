#include "window/worker_thread.h"

#include <exception>
#include <utility>

namespace window {

WorkerThread::WorkerThread(Work work, QObject* parent) : QThread(parent), work_(std::move(work)) {}

WorkerThread::~WorkerThread() {
    RequestStop();
    wait();
}

void WorkerThread::RequestStop() {
    stop_.store(true, std::memory_order_relaxed);
}

bool WorkerThread::StopRequested() const {
    return stop_.load(std::memory_order_relaxed);
}

void WorkerThread::Advance(std::size_t done, std::size_t total) {
    total_.store(total);
    done_.store(done);
    if (!progressPending_.exchange(true)) {
        emit Progressed();
    }
}

std::pair<std::size_t, std::size_t> WorkerThread::TakeProgress() {
    // Cleared before the figures are read: an Advance after this tells again, and one before
    // it left figures that are read here.
    progressPending_.store(false);
    return {done_.load(), total_.load()};
}

void WorkerThread::MarkChartUnreadable() {
    if (!markedUnreadable_) {
        markedUnreadable_ = true;
        emit ChartUnreadable();
    }
}

void WorkerThread::run() {
    // Nothing may leave a thread's run: an exception there would end the program.
    try {
        work_(*this);
    } catch (const std::exception& error) {
        error_ = error.what();
    } catch (...) {
        error_ = "unknown error";
    }
}

}  // namespace window
