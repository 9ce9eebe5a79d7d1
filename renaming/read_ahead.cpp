#include "renaming/read_ahead.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "host/native_path.h"
#include "renaming/batch_rename.h"

namespace renaming {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

}  // namespace

ReadAheadSize DefaultReadAheadSize() {
    return {32, 256};
}

ReadAhead::ReadAhead(const std::vector<ChartEntry>& list, naming::ChartEncoding encoding,
                     host::FileSystem* source, StopCheck stop, ReadAheadSize size)
    : list_(list),
      encoding_(encoding),
      source_(source),
      stop_(std::move(stop)),
      window_(std::max<std::size_t>(size.window, 1)) {
    // A list of one chart has nothing to read ahead of: the walk would only wait for it.
    if (source_ == nullptr || size.readers == 0 || list_.size() < 2) {
        return;
    }
    slots_.resize(std::min(window_, list_.size()));
    window_ = slots_.size();
    const std::size_t readers = std::min(size.readers, list_.size());
    readers_.reserve(readers);
    for (std::size_t i = 0; i < readers; ++i) {
        try {
            readers_.emplace_back(&ReadAhead::ReadEntries, this);
        } catch (const std::system_error&) {
            // No more threads to be had: those started read ahead, the walk reads the rest.
            break;
        }
    }
}

ReadAhead::~ReadAhead() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_.store(true);
    }
    room_.notify_all();
    for (std::thread& reader : readers_) {
        reader.join();
    }
}

bool ReadAhead::Stopped() const {
    return quit_.load(std::memory_order_relaxed) || (stop_ && stop_());
}

void ReadAhead::Reach(std::size_t index) {
    if (readers_.empty()) {
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    turn_ = index;
    next_ = std::max(next_, index);
    // Readers that wait for room are woken once half the window is free, not at every entry:
    // a warm run, whose readers are always ahead, would otherwise wake one for each chart.
    if (idle_ != 0 && next_ - turn_ <= window_ / 2) {
        room_.notify_all();
    }
}

std::optional<naming::TBmsScan> ReadAhead::Take(std::size_t index,
                                                const std::filesystem::path& chart,
                                                host::FileSystem& fileSystem) {
    if (readers_.empty() || index >= list_.size() ||
        chart.native() != list_[index].chart.native()) {
        return std::nullopt;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (index >= next_) {
        // No reader has come to it yet: the walk reads it now, and the readers go on after it.
        next_ = index + 1;
        return std::nullopt;
    }
    Slot& slot = slots_[index % window_];
    awaited_ = index;
    read_.wait(lock,
               [&slot, index] { return slot.index != index || slot.state != State::Reading; });
    awaited_ = kNone;
    if (slot.index != index || slot.state != State::Ready) {
        return std::nullopt;
    }
    std::optional<naming::TBmsScan> scan(std::move(slot.scan));
    const host::FileStamp stamp = slot.stamp;
    slot.state = State::Failed;
    lock.unlock();
    // One look at the path the walk would open now: the file read ahead must still be there,
    // unchanged, or the chart is read again.
    if (fileSystem.StampFile(chart) != stamp) {
        return std::nullopt;
    }
    return scan;
}

void ReadAhead::ReadEntries() {
    const StopCheck stop = [this] { return Stopped(); };
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        while (!quit_.load() && next_ < list_.size() && next_ >= turn_ + window_) {
            ++idle_;
            room_.wait(lock);
            --idle_;
        }
        if (quit_.load() || next_ >= list_.size()) {
            return;
        }
        const std::size_t index = next_++;
        const ChartEntry& entry = list_[index];
        // The walk reads no chart of these (see PlanEntry), so neither does a reader.
        if (entry.cut || host::HoldsForbiddenCharacter(entry.chart)) {
            continue;
        }
        Slot& slot = slots_[index % window_];
        slot.index = index;
        slot.state = State::Reading;
        lock.unlock();

        std::optional<naming::TBmsScan> scan;
        std::optional<host::FileStamp> stamp;
        // Whatever goes wrong here (a chart that cannot be read, a stop, no memory) is the
        // walk's to meet again at the entry's turn: nothing leaves this thread.
        try {
            if (!Stopped()) {
                host::StampedChart opened = source_->OpenStampedChart(entry.chart);
                if (opened.stamp) {
                    stamp = opened.stamp;
                    scan = ScanChart(*opened.source, entry.chart, encoding_, stop);
                }
            }
        } catch (...) {
            scan.reset();
        }

        lock.lock();
        // The walk may have passed the entry by meanwhile and the slot gone to a later one.
        if (slot.index == index) {
            if (scan && stamp) {
                slot.scan = std::move(*scan);
                slot.stamp = *stamp;
                slot.state = State::Ready;
            } else {
                slot.state = State::Failed;
            }
        }
        if (awaited_ == index) {
            read_.notify_all();
        }
    }
}

}  // namespace renaming
