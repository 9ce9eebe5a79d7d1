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
    return {32, 256, 0};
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
    maxReaders_ = std::min(size.readers, list_.size());
    readers_.reserve(maxReaders_);
    // A warm run needs no readers: they are started as the walk finds its charts slow to read
    // (ReadInTurn) or not read yet by the readers there are, which on a cold disk is at once.
    for (std::size_t i = 0; i < std::min(size.first, maxReaders_); ++i) {
        AddReader();
    }
}

void ReadAhead::AddReader() {
    if (readers_.size() >= maxReaders_) {
        return;
    }
    try {
        readers_.emplace_back(&ReadAhead::ReadEntries, this);
    } catch (const std::system_error&) {
        // No more threads to be had: those started read ahead, the walk reads the rest.
        maxReaders_ = readers_.size();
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
        // No other thread looks at these yet; a reader started later begins at the walk's turn.
        turn_ = index;
        next_ = std::max(next_, index);
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    turn_ = index;
    next_ = std::max(next_, index);
    // A reader waiting for room is woken once half the window is free, not at every entry, and
    // only one: warm, one reader keeps well ahead of the walk, and waking them all would cost
    // more than it reads. More are woken as the walk finds its charts not read yet (Take).
    if (idle_ != 0 && next_ - turn_ <= window_ / 2) {
        room_.notify_one();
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
        // No reader has come to it yet: the walk reads it now, the readers go on after it, and
        // one more of them is woken, as the ones awake do not keep ahead. Whether to start
        // another is for the walk's read to tell (ReadInTurn): slow, the disk wants more.
        next_ = index + 1;
        if (idle_ != 0) {
            room_.notify_one();
        }
        return std::nullopt;
    }
    Slot& slot = slots_[index % window_];
    if (slot.index != index || slot.state != State::Ready) {
        if (idle_ != 0) {
            room_.notify_one();
        }
        // A read still under way is not waited for: the walk reads the chart itself, which on
        // a cold disk waits for the same blocks, and warm spares it the wait for a reader
        // that the system has put aside. The reader's result is dropped.
        if (slot.index == index) {
            slot.index = kNone;
        }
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

void ReadAhead::ReadInTurn(std::chrono::steady_clock::duration took) {
    // A warm walk meets a slow read now and then (the scheduler, a page fault): only a run of
    // them, where they outweigh the fast ones four to one, starts a reader. Cold, every read is
    // slow, and a reader starts at every other one.
    if (took >= kSlowRead) {
        slowReads_ += 4;
    } else if (slowReads_ != 0) {
        --slowReads_;
    }
    if (slowReads_ >= 8) {
        slowReads_ = 0;
        AddReader();
    }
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
        // Nor, most often, a chart in the folder of the entry before it: once that entry has
        // named the folder, the walk passes its other charts over unread. A library lists a
        // song's charts together, and reading them all ahead would read two or three times what
        // the walk needs; when the folder keeps its name, the walk reads the chart at its turn.
        if (index > 0 && host::ChartFolderOf(list_[index - 1].chart.native()) ==
                             host::ChartFolderOf(entry.chart.native())) {
            continue;
        }
        Slot& slot = slots_[index % window_];
        slot.index = index;
        slot.state = State::Reading;
        lock.unlock();

        std::optional<naming::TBmsScan> scan;
        host::StampedChart opened;
        // Whatever goes wrong here (a chart that cannot be read, a stop, no memory) is the
        // walk's to meet again at the entry's turn: nothing leaves this thread.
        try {
            if (!Stopped()) {
                opened = source_->OpenStampedChart(entry.chart);
                if (opened.stamp) {
                    scan = ScanChart(*opened.source, entry.chart, encoding_, stop);
                }
            }
        } catch (...) {
            scan.reset();
        }

        lock.lock();
        // The walk may have passed the entry by meanwhile and the slot gone to a later one.
        if (slot.index == index) {
            if (scan) {
                slot.scan = std::move(*scan);
                slot.stamp = *opened.stamp;
                slot.state = State::Ready;
            } else {
                slot.state = State::Failed;
            }
        }
        // The chart is closed once its result is there for the walk to take, outside the lock.
        lock.unlock();
        opened.source.reset();
        lock.lock();
    }
}

}  // namespace renaming
