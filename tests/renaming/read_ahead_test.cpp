// Charts read ahead of the walk: the same report as a walk that reads one chart at a time, a
// chart changed between its read ahead and its turn read again, the window kept, a stop heard.
#include "renaming/read_ahead.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "naming/bms_header.h"
#include "renaming/batch_rename.h"
#include "renaming/dry_run.h"
#include "tests/support/listing.h"
#include "tests/support/posix_only.h"
#include "tests/support/renaming_print.h"
#include "tests/support/temp_folder.h"
#include "tests/support/utf8_path.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using renaming::ChartEntry;
using renaming::Outcome;
using renaming::Reason;

// Long enough for any machine, however loaded, to get a few threads going: only a guard
// against a hang, never a measure of speed.
constexpr auto kHangGuard = std::chrono::seconds(60);

std::string Chart(std::string_view title, std::string_view level = "3") {
    return "#ARTIST A\r\n#GENRE G\r\n#TITLE "s.append(title) + "\r\n#PLAYLEVEL " +
           std::string(level) + "\r\n#BPM 150\r\n";
}

// The system's file system with a say in reading ahead, counting the opens of the walk and of
// the readers, and with a hook at the look the walk takes at a chart read ahead.
class CountingFileSystem : public host::FileSystem {
  public:
    bool readAhead = true;
    bool readersRunOutOfMemory = false;
    std::function<void(const fs::path&)> beforeStamp;  // called on the walk's thread
    std::function<std::unique_ptr<naming::ByteSource>(const fs::path&)>
        source;  // when set and it gives one, the readers read that

    std::atomic<std::size_t> walkOpens{0};
    std::atomic<std::size_t> readerOpens{0};
    std::atomic<std::size_t> readersDone{0};  // charts readers closed, or failed to open

    host::FileTest TestFile(const fs::path& path) override { return System().TestFile(path); }
    bool Exists(const fs::path& path) override { return System().Exists(path); }
    std::optional<host::FolderIdentity> Identify(const fs::path& folder) override {
        return System().Identify(folder);
    }
    std::unique_ptr<naming::ByteSource> OpenChart(const fs::path& path) override {
        ++walkOpens;
        return System().OpenChart(path);
    }
    // Counted as done when the reader closes the chart, which it does once what it read is
    // there for the walk to take, or at once when the open fails.
    host::StampedChart OpenStampedChart(const fs::path& path) override {
        ++readerOpens;
        try {
            if (readersRunOutOfMemory) {
                throw std::bad_alloc();
            }
            host::StampedChart opened;
            if (source) {
                if (auto bytes = source(path)) {
                    opened = {std::move(bytes), host::FileStamp{}};
                }
            }
            if (!opened.source) {
                opened = System().OpenStampedChart(path);
            }
            opened.source = std::make_unique<ClosingSource>(std::move(opened.source), *this);
            return opened;
        } catch (...) {
            ReaderDone();
            throw;
        }
    }
    std::optional<host::FileStamp> StampFile(const fs::path& path) override {
        if (beforeStamp) {
            beforeStamp(path);
        }
        return System().StampFile(path);
    }
    host::RenameResult RenameFolder(const fs::path& from, const fs::path& to) override {
        return System().RenameFolder(from, to);
    }
    host::NameRules Rules(const fs::path& folder) override { return System().Rules(folder); }
    FileSystem* ReadAheadSource() override { return readAhead ? this : nullptr; }
    // The tests wait for the readers before the walk's first entry.
    bool ReadAheadAtOnce() override { return true; }

    // Waits until the readers are done with count charts in all; false after the hang guard.
    bool WaitForReaders(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kHangGuard, [&] { return readersDone.load() >= count; });
    }

  private:
    // A chart a reader opened, which tells when it is closed.
    class ClosingSource final : public naming::ByteSource {
      public:
        ClosingSource(std::unique_ptr<naming::ByteSource> source, CountingFileSystem& fileSystem)
            : source_(std::move(source)), fileSystem_(fileSystem) {}
        ~ClosingSource() override { fileSystem_.ReaderDone(); }
        ClosingSource(const ClosingSource&) = delete;
        ClosingSource& operator=(const ClosingSource&) = delete;
        std::size_t Read(char* buffer, std::size_t size) override {
            return source_->Read(buffer, size);
        }

      private:
        std::unique_ptr<naming::ByteSource> source_;
        CountingFileSystem& fileSystem_;
    };

    void ReaderDone() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++readersDone;
        }
        changed_.notify_all();
    }

    static host::FileSystem& System() { return host::SystemFileSystem(); }

    std::mutex mutex_;
    std::condition_variable changed_;
};

// Lets the readers read the whole list before the walk plans its first entry, so that every
// chart the walk takes comes from them.
class AfterTheReaders final : public renaming::Reporter {
  public:
    AfterTheReaders(CountingFileSystem& fileSystem, std::size_t reads)
        : fileSystem_(fileSystem), reads_(reads), walk_(std::this_thread::get_id()) {}

    bool StopRequested() override {
        if (std::this_thread::get_id() == walk_ && !waited_) {
            waited_ = true;
            EXPECT_TRUE(fileSystem_.WaitForReaders(reads_)) << "the readers never read ahead";
        }
        return false;
    }
    renaming::RecordFailure EntryDone(std::size_t, std::size_t,
                                      const renaming::EntryReport&) override {
        return std::nullopt;
    }

  private:
    CountingFileSystem& fileSystem_;
    std::size_t reads_;
    std::thread::id walk_;
    bool waited_ = false;
};

// An entry's report with its paths relative to the tree it was made in, so that two walks over
// two copies of one tree can be compared.
std::string Describe(const renaming::EntryReport& entry, const fs::path& root) {
    const auto relative = [&root](const fs::path& path) {
        return path.empty() ? "-"s : GenericUtf8(path.lexically_relative(root));
    };
    std::ostringstream out;
    out << testing::PrintToString(entry.outcome) << " / " << testing::PrintToString(entry.reason)
        << " | " << relative(entry.chart) << " | " << relative(entry.folder) << " | "
        << relative(entry.target) << " | " << entry.systemMessage << " | "
        << (entry.identity ? "identity" : "no identity");
    return out.str();
}

std::vector<std::string> Describe(const renaming::BatchReport& report, const fs::path& root) {
    std::vector<std::string> lines;
    for (const renaming::EntryReport& entry : report.entries) {
        lines.push_back(Describe(entry, root));
    }
    lines.push_back("stop " + std::to_string(static_cast<int>(report.stop)) + " listed " +
                    std::to_string(report.listed) + " visited " + std::to_string(report.visited) +
                    " renamed " + std::to_string(report.renamed) + " unchanged " +
                    std::to_string(report.unchanged) + " skipped " +
                    std::to_string(report.skipped) + " failed " + std::to_string(report.failed));
    return lines;
}

// A tree, the list walked over it and how.
struct SameRow {
    const char* label;
    std::function<void(const TempFolder&)> make;
    std::vector<std::string> list;  // relative to the tree
    bool song = false;
    bool dryRun = false;
};

void PrintTo(const SameRow& row, std::ostream* out) {
    *out << row.label;
}

class SameReport : public testing::TestWithParam<SameRow> {};

// Walked once reading one chart at a time and once with every chart read ahead, two copies of
// one tree give the same report and end the same.
TEST_P(SameReport, AsTheWalkThatReadsInTurn) {
    const SameRow& row = GetParam();
    TempFolder inTurn;
    TempFolder ahead;
    row.make(inTurn);
    if (IsSkipped()) {
        return;
    }
    row.make(ahead);
    renaming::NameTemplate nameTemplate = renaming::MakeNameTemplate("3 (1) 4");
    nameTemplate.song = row.song;
    const auto walk = [&](const TempFolder& root, CountingFileSystem& real,
                          renaming::Reporter* reporter) {
        std::vector<ChartEntry> list;
        for (const std::string& chart : row.list) {
            list.push_back({root / chart});
        }
        renaming::DryRunFileSystem dryRun(real);
        host::FileSystem& fileSystem = row.dryRun ? static_cast<host::FileSystem&>(dryRun)
                                                  : static_cast<host::FileSystem&>(real);
        return renaming::RenameFolders(list, nameTemplate, fileSystem, reporter);
    };

    CountingFileSystem oneAtATime;
    oneAtATime.readAhead = false;
    const renaming::BatchReport expected = walk(inTurn, oneAtATime, nullptr);
    // Every chart is read ahead but one that follows another of its folder, which the walk
    // reads itself when that folder keeps its name.
    std::size_t readAhead = 0;
    for (std::size_t i = 0; i < row.list.size(); ++i) {
        const auto folder = [&row](std::size_t at) { return fs::path(row.list[at]).parent_path(); };
        readAhead += i == 0 || folder(i) != folder(i - 1) ? 1 : 0;
    }
    CountingFileSystem readers;
    AfterTheReaders reporter(readers, readAhead);
    const renaming::BatchReport report = walk(ahead, readers, &reporter);

    EXPECT_EQ(Describe(report, ahead.path()), Describe(expected, inTurn.path()));
    EXPECT_EQ(Tree(ahead.path()), Tree(inTurn.path()));
    EXPECT_EQ(readers.readerOpens.load(), readAhead) << "read ahead other charts than expected";
}

void Songs(const TempFolder& t) {
    t.Write("one/a.bms", Chart("First"));
    t.Write("two/a.bms", Chart("Second"));
    t.Write("three/a.bms", Chart("Third"));
}

INSTANTIATE_TEST_SUITE_P(
    Trees, SameReport,
    testing::Values(
        SameRow{"Plain", Songs, {"one/a.bms", "two/a.bms", "three/a.bms"}},
        // The second chart's folder moved with the first's: it is followed and read there.
        SameRow{"NestedChartFolders",
                [](const TempFolder& t) {
                    t.Write("song/a.bms", Chart("Song"));
                    t.Write("song/sabun/b.bms", Chart("Sabun"));
                },
                {"song/a.bms", "song/sabun/b.bms"}},
        SameRow{"TheSameFolderTwice",
                [](const TempFolder& t) {
                    t.Write("song/a.bms", Chart("Song"));
                    t.Write("song/b.bms", Chart("Other"));
                },
                {"song/a.bms", "song/b.bms", "song/a.bms"}},
        SameRow{"TwoFoldersOneName",
                [](const TempFolder& t) {
                    t.Write("one/a.bms", Chart("Same"));
                    t.Write("two/a.bms", Chart("Same"));
                },
                {"one/a.bms", "two/a.bms"}},
        SameRow{"MissingUnreadableAndNoChart",
                [](const TempFolder& t) {
                    Songs(t);
                    t.Write("notes/readme.bms", "no header here\r\n");
                    t.MakeFolder("folder.bms");
                },
                {"gone/a.bms", "one/a.bms", "folder.bms", "notes/readme.bms", "two/a.bms"}},
        SameRow{"FifoDanglingLinkAndTooLongAPath",
                BFR_POSIX_ONLY([](const TempFolder&) { GTEST_SKIP() << "POSIX entries"; },
                               [](const TempFolder& t) {
                                   Songs(t);
                                   t.MakeFolder("pipe");
                                   EXPECT_EQ(mkfifo((t / "pipe/a.bms").c_str(), 0600), 0);
                                   t.MakeFolder("link");
                                   fs::create_symlink(t / "nowhere.bms", t / "link/a.bms");
                               }),
                {"pipe/a.bms", "one/a.bms", "link/a.bms", std::string(300, 'd') + "/a.bms",
                 "two/a.bms"}},
        SameRow{"DryRun",
                [](const TempFolder& t) {
                    Songs(t);
                    t.Write("song/sabun/b.bms", Chart("Sabun"));
                    t.Write("song/a.bms", Chart("First"));
                },
                // The last entry names the first folder by the name the dry run gave it.
                {"one/a.bms", "song/a.bms", "song/sabun/b.bms", "two/a.bms", "First (A) 3/a.bms"},
                false,
                true},
        SameRow{"Song",
                [](const TempFolder& t) {
                    t.Write("song/a.bms", Chart("Tune [NORMAL]", "3"));
                    t.Write("song/b.bms", Chart("Tune [HYPER]", "7"));
                    t.Write("song/c.bms", Chart("Tune [ANOTHER]", "11"));
                    t.Write("other/a.bms", Chart("Else"));
                },
                {"song/b.bms", "other/a.bms", "song/a.bms", "song/c.bms"},
                true},
        SameRow{"SongDryRun",
                [](const TempFolder& t) {
                    t.Write("song/a.bms", Chart("Tune [NORMAL]", "3"));
                    t.Write("song/b.bms", Chart("Tune [HYPER]", "7"));
                    t.Write("other/a.bms", Chart("Else"));
                },
                {"song/b.bms", "other/a.bms", "song/a.bms"},
                true,
                true}),
    [](const testing::TestParamInfo<SameRow>& info) { return info.param.label; });

// How a chart read ahead is changed before its turn.
struct ChangeRow {
    const char* label;
    std::function<void(const fs::path& chart)> change;  // none: left as it was read
    bool dryRun = false;
};

void PrintTo(const ChangeRow& row, std::ostream* out) {
    *out << row.label;
}

class ChangedBeforeItsTurn : public testing::TestWithParam<ChangeRow> {};

// The look the walk takes at a chart read ahead finds it changed: the chart is read again, and
// the report names the folder after what the chart says now.
TEST_P(ChangedBeforeItsTurn, IsReadAgain) {
    const ChangeRow& row = GetParam();
    TempFolder root;
    root.Write("one/a.bms", Chart("First"));
    const fs::path chart = root.Write("two/a.bms", Chart("Old"));
    CountingFileSystem real;
    std::size_t changes = 0;
    real.beforeStamp = [&](const fs::path& path) {
        if (path == chart && row.change) {
            row.change(path);
            ++changes;
        }
    };
    renaming::DryRunFileSystem dryRun(real);
    host::FileSystem& fileSystem =
        row.dryRun ? static_cast<host::FileSystem&>(dryRun) : static_cast<host::FileSystem&>(real);
    AfterTheReaders reporter(real, 2);

    const renaming::BatchReport report = renaming::RenameFolders(
        {{root / "one/a.bms"}, {chart}}, renaming::MakeNameTemplate("3"), fileSystem, &reporter);

    ASSERT_EQ(report.entries.size(), 2u);
    EXPECT_EQ(report.entries[1].outcome, Outcome::Renamed);
    const std::string title = row.change ? "New" : "Old";
    EXPECT_EQ(GenericUtf8(report.entries[1].target), GenericUtf8(root / title));
    EXPECT_EQ(changes, row.change ? 1u : 0u);
    // Read ahead, each chart; read again by the walk, only the changed one.
    EXPECT_EQ(real.readerOpens.load(), 2u);
    EXPECT_EQ(real.walkOpens.load(), row.change ? 1u : 0u);
}

void Replace(const fs::path& chart) {
    const fs::path other = chart.parent_path() / "new.tmp";
    std::ofstream(other, std::ios::binary) << Chart("New");
    fs::rename(other, chart);
}

void RewriteLonger(const fs::path& chart) {
    std::ofstream(chart, std::ios::binary | std::ios::trunc) << Chart("New") << "#BPM 180\r\n";
}

// The same length, written in place: only the time of the write tells it from the old one.
void RewriteSameLength(const fs::path& chart) {
    const auto written = fs::last_write_time(chart);
    std::ofstream(chart, std::ios::binary | std::ios::trunc) << Chart("New");
    fs::last_write_time(chart, written + std::chrono::seconds(1));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedBeforeItsTurn,
    testing::Values(ChangeRow{"Unchanged", nullptr}, ChangeRow{"ReplacedByAnotherFile", Replace},
                    ChangeRow{"RewrittenLonger", RewriteLonger},
                    ChangeRow{"RewrittenSameLengthLater", RewriteSameLength},
                    ChangeRow{"UnchangedInADryRun", nullptr, true},
                    ChangeRow{"ReplacedInADryRun", Replace, true},
                    ChangeRow{"RewrittenSameLengthInADryRun", RewriteSameLength, true}),
    [](const testing::TestParamInfo<ChangeRow>& info) { return info.param.label; });

// A reader that runs out of memory leaves its chart to the walk, which reads it in turn.
TEST(ReadAheadFailure, LeavesTheChartToTheWalk) {
    TempFolder root;
    Songs(root);
    CountingFileSystem fileSystem;
    fileSystem.readersRunOutOfMemory = true;
    AfterTheReaders reporter(fileSystem, 3);

    const renaming::BatchReport report = renaming::RenameFolders(
        {{root / "one/a.bms"}, {root / "two/a.bms"}, {root / "three/a.bms"}},
        renaming::MakeNameTemplate("3"), fileSystem, &reporter);

    EXPECT_TRUE(report.completed()) << report.stopMessage;
    EXPECT_EQ(report.renamed, 3u);
    EXPECT_EQ(fileSystem.walkOpens.load(), 3u);
    EXPECT_EQ(Tree(root.path()),
              (std::vector<std::string>{"First/", "First/a.bms", "Second/", "Second/a.bms",
                                        "Third/", "Third/a.bms"}));
}

// The readers never go further than the window from the walk's turn, however far behind the
// walk is.
TEST(ReadAheadWindow, IsNeverExceeded) {
    constexpr std::size_t kCharts = 40;
    constexpr renaming::ReadAheadSize kSize{4, 8, 4};
    TempFolder root;
    std::vector<ChartEntry> list;
    for (std::size_t i = 0; i < kCharts; ++i) {
        list.push_back({root.Write("song" + std::to_string(i) + "/a.bms",
                                   Chart("Title " + std::to_string(i)))});
    }
    std::atomic<std::size_t> turn{0};
    std::atomic<std::size_t> furthest{0};  // the most entries ahead of the turn a reader opened
    CountingFileSystem fileSystem;
    fileSystem.source = [&](const fs::path& path) -> std::unique_ptr<naming::ByteSource> {
        const std::string folder = path.parent_path().filename().string();
        const std::size_t index = std::stoul(folder.substr(4));
        // A reader may come to an entry the walk has passed already: that is no way ahead.
        const std::size_t now = turn.load();
        const std::size_t ahead = index > now ? index - now : 0;
        std::size_t seen = furthest.load();
        while (ahead > seen && !furthest.compare_exchange_weak(seen, ahead)) {
        }
        return nullptr;
    };

    std::vector<std::string> mixedUp;  // entries handed another entry's chart
    std::size_t taken = 0;
    {
        renaming::ReadAhead readAhead(list, naming::ChartEncoding::Auto, &fileSystem, {}, kSize);
        for (std::size_t i = 0; i < kCharts; ++i) {
            turn.store(i);
            readAhead.Reach(i);
            if (i == 0) {
                // The walk stays at its first entry until the readers have filled the window.
                ASSERT_TRUE(fileSystem.WaitForReaders(kSize.window));
            }
            if (auto scan = readAhead.Take(i, list[i].chart, fileSystem)) {
                ++taken;
                if (scan->header.Title != "Title " + std::to_string(i)) {
                    mixedUp.push_back(std::to_string(i) + ": " + scan->header.Title);
                }
            }
        }
    }

    EXPECT_EQ(furthest.load(), kSize.window - 1);
    EXPECT_GE(taken, kSize.window) << "the window read ahead was not handed over";
    EXPECT_EQ(mixedUp, std::vector<std::string>{});
}

// An endless chart, as a sparse file of a terabyte reads.
class EndlessSource final : public naming::ByteSource {
  public:
    explicit EndlessSource(std::atomic<std::size_t>& blocks) : blocks_(blocks) {}

    std::size_t Read(char* buffer, std::size_t size) override {
        ++blocks_;
        std::fill(buffer, buffer + size, '\0');
        return size;
    }

  private:
    std::atomic<std::size_t>& blocks_;
};

// A stop asked while readers are deep in huge charts ends their reads at the next block; the
// walk ends as stopped, and nothing after the stop is reported.
TEST(ReadAheadStop, EndsTheReadsAndTheWalk) {
    TempFolder root;
    root.Write("first/a.bms", Chart("First"));
    std::vector<ChartEntry> list = {{root / "first/a.bms"}};
    for (int i = 0; i < 6; ++i) {
        list.push_back({root / ("huge" + std::to_string(i)) / "a.bms"});
    }
    std::atomic<std::size_t> blocks{0};
    CountingFileSystem fileSystem;
    fileSystem.source = [&](const fs::path& path) -> std::unique_ptr<naming::ByteSource> {
        if (path.parent_path().filename().string().rfind("huge", 0) == 0) {
            return std::make_unique<EndlessSource>(blocks);
        }
        return nullptr;
    };
    struct StopWhileReading final : renaming::Reporter {
        std::atomic<std::size_t>* blocks = nullptr;
        std::atomic<bool> stop{false};
        std::size_t blocksAtStop = 0;
        std::vector<std::size_t> done;
        bool StopRequested() override { return stop.load(); }
        renaming::RecordFailure EntryDone(std::size_t index, std::size_t,
                                          const renaming::EntryReport&) override {
            done.push_back(index);
            // Stops once the readers are well into the huge charts (a hang guard aside).
            const auto until = std::chrono::steady_clock::now() + kHangGuard;
            while (blocks->load() < 1000 && std::chrono::steady_clock::now() < until) {
                std::this_thread::yield();
            }
            blocksAtStop = blocks->load();
            stop.store(true);
            return std::nullopt;
        }
    } reporter;
    reporter.blocks = &blocks;

    const renaming::BatchReport report =
        renaming::RenameFolders(list, renaming::MakeNameTemplate("3"), fileSystem, &reporter);

    EXPECT_EQ(report.stop, renaming::Stop::Requested);
    EXPECT_EQ(report.visited, 1u);
    EXPECT_EQ(reporter.done, (std::vector<std::size_t>{0}));
    ASSERT_EQ(report.entries.size(), 1u);
    EXPECT_EQ(report.entries[0].outcome, Outcome::Renamed);
    EXPECT_GE(reporter.blocksAtStop, 1000u);
    // Each reader may have been inside one block when the stop came, no more.
    EXPECT_LE(blocks.load() - reporter.blocksAtStop, renaming::DefaultReadAheadSize().readers);
    EXPECT_TRUE(fs::exists(root / "First"));
}

}  // namespace
