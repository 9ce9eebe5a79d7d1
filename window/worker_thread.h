// Long work (a batch rename, its undo) run off the GUI thread, so the window stays responsive:
// the work tells how far it has got and learns when the user asks it to stop.
#pragma once

#include <QThread>
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace window {

class WorkerThread : public QThread {
    Q_OBJECT

  public:
    // The work, run once on the thread. Whatever it throws ends it and is kept in Error().
    using Work = std::function<void(WorkerThread&)>;

    explicit WorkerThread(Work work, QObject* parent = nullptr);
    // Asks the work to stop and waits for it.
    ~WorkerThread() override;

    // From the GUI thread: asks the work to stop at its next chance.
    void RequestStop();

    // From the work: true once a stop was asked for.
    bool StopRequested() const;

    // From the work: done of total items are done. The window is told with Progressed, of
    // which at most one waits at a time, so a fast walk never floods it with events.
    void Advance(std::size_t done, std::size_t total);

    // From the GUI thread, on Progressed: how far the work has got. The next Advance tells
    // again.
    std::pair<std::size_t, std::size_t> TakeProgress();

    // From the work: a chart could not be read. Told on once.
    void MarkChartUnreadable();

    // After finished(): why the work ended early by throwing; nullopt when it did not.
    const std::optional<std::string>& Error() const { return error_; }

  signals:
    void Progressed();
    void ChartUnreadable();

  protected:
    void run() override;

  private:
    Work work_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> progressPending_{false};
    std::atomic<std::size_t> done_{0};
    std::atomic<std::size_t> total_{0};
    bool markedUnreadable_ = false;
    std::optional<std::string> error_;
};

}  // namespace window
