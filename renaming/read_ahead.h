// Reading the charts of a batch ahead of its walk, on a bounded pool of threads: a cold disk then
// has many requests in flight, while the walk still plans, records and renames one entry at a
// time, in list order.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/file_system.h"
#include "naming/bms_header.h"
#include "naming/chart_encoding.h"
#include "renaming/chart_reading.h"

namespace renaming {

struct ChartEntry;

// How far charts are read ahead of the walk.
struct ReadAheadSize {
    std::size_t readers = 0;  // threads that read at most; 0 reads nothing ahead
    std::size_t window = 0;   // entries from the walk's turn on that may be read or kept
    std::size_t first = 0;    // readers started with the walk; the others at slow reads
};

// The size the walk uses: 32 readers at most, 256 entries, none started with the walk. On a
// cold page cache, a dry run of 5,000 charts took about as long as reading their first blocks on
// 16 threads with 16 readers or more, a little less with 32; a window of 64 left the disk
// waiting. Warm, the walk reads every chart itself: two readers on a machine of two cores made a
// warm dry run of 20,000 song folders a fifth slower.
ReadAheadSize DefaultReadAheadSize();

// A chart the walk reads itself in at least this long came from the disk, not from memory: a run
// of such reads starts readers.
inline constexpr std::chrono::microseconds kSlowRead{300};

// Reads the charts of a list through a file system that allows it (FileSystem::ReadAheadSource),
// at most a window of entries ahead of the walk's turn, and hands each result to the walk at
// that entry's turn only when the chart is still the file that was read. What a reader could not
// read (an error, a stop, no memory) is simply read again by the walk at its turn, so that every
// report is the one a walk without readers would make.
class ReadAhead {
  public:
    // Starts reading list's charts in encoding through source; nullptr reads nothing ahead.
    // stop is asked before each block from the reader threads. list must outlive this.
    ReadAhead(const std::vector<ChartEntry>& list, naming::ChartEncoding encoding,
              host::FileSystem* source, StopCheck stop,
              ReadAheadSize size = DefaultReadAheadSize());
    // Ends every read at its next block and waits for each reader thread to end.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The walk is at entry index: readers may go on up to index + window. Called for each entry
    // in list order, before Take.
    void Reach(std::size_t index);

    // The header of entry index's chart (the walk's turn) when it was read ahead by the path
    // chart, and the file that fileSystem (the walk's) would open there now has the stamp of the
    // file read; nullopt when the walk must read it itself: not read ahead, failed or stopped,
    // another path (a folder the walk renamed, a path the dry run maps), or a changed file.
    // Never waits: a read still under way is left to the walk too. Throws only std::bad_alloc.
    std::optional<naming::TBmsScan> Take(std::size_t index, const std::filesystem::path& chart,
                                         host::FileSystem& fileSystem);

    // The walk read a chart itself (Take gave nothing) in took: a run of slow reads starts a
    // reader.
    void ReadInTurn(std::chrono::steady_clock::duration took);

  private:
    enum class State { Reading, Ready, Failed };

    // What a reader made of one entry; the slots are a ring, entry i in slots_[i % window].
    struct Slot {
        std::size_t index = static_cast<std::size_t>(-1);
        State state = State::Failed;
        naming::TBmsScan scan;
        host::FileStamp stamp;
    };

    // Starts one more reader thread, up to maxReaders_; called by the walk's thread alone.
    void AddReader();
    void ReadEntries();
    bool Stopped() const;

    const std::vector<ChartEntry>& list_;
    naming::ChartEncoding encoding_;
    host::FileSystem* source_;
    StopCheck stop_;
    std::size_t window_;

    std::mutex mutex_;
    std::condition_variable room_;  // readers wait here for the walk to move on
    std::vector<Slot> slots_;
    std::size_t turn_ = 0;  // the walk's entry
    std::size_t next_ = 0;  // the next entry a reader takes
    std::size_t idle_ = 0;  // readers waiting for room
    std::atomic<bool> quit_{false};
    std::size_t maxReaders_ = 0;
    std::vector<std::thread> readers_;  // touched by the walk's thread alone
    std::size_t slowReads_ = 0;         // the walk's slow reads, less its fast ones (ReadInTurn)
};

}  // namespace renaming
