// Times the batch rename of 10,000 and 20,000 chart folders against the floor of the same
// system calls made directly (stat, open/read/close of the first block, rename per folder), in
// one run, on fresh trees each round, and prints the figures and their ratios. With --cli PROGRAM
// it also times the command line as a whole process, the way a script runs it: the list on
// standard input, the log to a file; and, beside it, the floor with the write that records each
// rename ahead of it.
//
// With --cold (as root) it times instead the command line's dry run as a whole process on 5,000
// and 20,000 song folders of a generated library (see song_library.h), with the page cache
// dropped before each run, against the floor of reading the first 4 KiB of every listed chart with
// 16 threads, cache dropped too (and, beside it, of only the charts the walk needs); then the same
// runs with the cache kept.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bench_system.h"
#include "renaming/batch_rename.h"
#include "song_library.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const renaming::NameTemplate kTemplate = renaming::MakeNameTemplate("1 [2] 3 - 5");
constexpr std::size_t kBlockBytes = 4096;

// A realistic chart: the four header lines first, then a body of definitions.
std::string ChartText(std::size_t index) {
    std::string text = "*---------------------- HEADER FIELD\r\n#PLAYER 1\r\n";
    text += "#ARTIST Artist\r\n#GENRE Genre\r\n#TITLE Title " + std::to_string(index) + "\r\n";
    text += "#PLAYLEVEL 3\r\n#BPM 150\r\n";
    for (int wav = 1; wav < 100; ++wav) {
        text += "#WAV" + std::to_string(wav) + " sound" + std::to_string(wav) + ".wav\r\n";
    }
    return text;
}

// The name the default template gives ChartText(index), as a native name.
std::string ComposedName(std::size_t index) {
    return "Artist [Genre] Title " + std::to_string(index) + " - ★★★☆☆☆";
}

struct Tree {
    fs::path root;
    std::vector<fs::path> charts;
    std::vector<fs::path> folders;
    std::vector<fs::path> targets;
};

Tree MakeTree(const fs::path& root, std::size_t count) {
    Tree tree;
    tree.root = root;
    fs::create_directories(root);
    for (std::size_t i = 0; i < count; ++i) {
        const fs::path folder = root / ("song" + std::to_string(i));
        fs::create_directory(folder);
        std::ofstream(folder / "chart.bms", std::ios::binary) << ChartText(i);
        tree.folders.push_back(folder);
        tree.charts.push_back(folder / "chart.bms");
        tree.targets.push_back(root / ComposedName(i));
    }
    // Written out before timing, so background write-back does not fall into a timed run.
    sync();
    return tree;
}

double RunBatch(const Tree& tree) {
    std::vector<renaming::ChartEntry> list;
    list.reserve(tree.charts.size());
    for (const fs::path& chart : tree.charts) {
        list.push_back({chart, false});
    }
    // What the runs before left to write goes out before the clock starts, not during it.
    sync();
    const auto start = Clock::now();
    const renaming::BatchReport report =
        renaming::RenameFolders(list, kTemplate, host::SystemFileSystem());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const auto renamed = std::count_if(report.entries.begin(), report.entries.end(),
                                       [](const renaming::EntryReport& entry) {
                                           return entry.outcome == renaming::Outcome::Renamed;
                                       });
    if (static_cast<std::size_t>(renamed) != tree.charts.size()) {
        std::cerr << "the batch renamed " << renamed << " of " << tree.charts.size()
                  << " folders\n";
        std::exit(1);
    }
    return seconds;
}

// The command line renaming the tree as one process: `PROGRAM --apply - <list >log`.
double RunProcess(const Tree& tree, const std::string& program) {
    const fs::path list = tree.root.string() + ".list";
    const fs::path log = tree.root.string() + ".log";
    {
        std::ofstream out(list, std::ios::binary);
        for (const fs::path& chart : tree.charts) {
            out << chart.native() << '\n';
        }
    }
    sync();
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int in = open(list.c_str(), O_RDONLY);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        execl(program.c_str(), program.c_str(), "--apply", "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << program << " failed with status " << status << "\n";
        std::exit(1);
    }
    fs::remove(list);
    fs::remove(log);
    return seconds;
}

// The system calls the batch cannot avoid, made directly. With a log file, each rename is first
// recorded in it with a write of its own, as the command line's write-ahead log does.
double RunFloor(const Tree& tree, const fs::path& log = {}) {
    char block[kBlockBytes];
    const int logFile = log.empty() ? -1 : open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string line;
    sync();
    const auto start = Clock::now();
    for (std::size_t i = 0; i < tree.charts.size(); ++i) {
        struct stat status;
        if (stat(tree.charts[i].c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
            std::exit(1);
        }
        const int file = open(tree.charts[i].c_str(), O_RDONLY);
        if (file < 0 || read(file, block, sizeof block) <= 0) {
            std::exit(1);
        }
        close(file);
        // The folder's identity, which the line records so that an undo can tell the folder
        // from another that takes its new name later, and the type of its file system (an
        // identity on FAT or exFAT does not last).
        struct stat folder;
        struct statfs volume;
        if (lstat(tree.folders[i].c_str(), &folder) != 0 ||
            statfs(tree.folders[i].c_str(), &volume) != 0) {
            std::exit(1);
        }
        if (logFile >= 0) {
            line.assign("renamed\t").append(tree.charts[i]).append("\t").append(tree.folders[i]);
            line.append("\t").append(tree.targets[i]).append("\t\t");
            line.append(std::to_string(folder.st_dev)).append(":");
            line.append(std::to_string(folder.st_ino)).append("\n");
            if (write(logFile, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
                std::exit(1);
            }
        }
        if (renameat2(AT_FDCWD, tree.folders[i].c_str(), AT_FDCWD, tree.targets[i].c_str(),
                      RENAME_NOREPLACE) != 0) {
            std::perror("renameat2");
            std::exit(1);
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (logFile >= 0) {
        close(logFile);
        fs::remove(log);
    }
    return seconds;
}

using bench::Summarise;
using bench::Timing;

struct Figures {
    Timing batch;
    Timing floor;
    Timing process;       // only with a program
    Timing floorWithLog;  // only with a program: the floor with a write for each rename
};

// Rounds alternate which side runs first, so neither gains from the other's warm caches.
Figures Measure(const fs::path& base, std::size_t count, int rounds, const std::string& program) {
    std::vector<double> batch, floor, process, floorWithLog;
    for (int round = 0; round < rounds; ++round) {
        const Tree forBatch = MakeTree(base / "batch", count);
        const Tree forFloor = MakeTree(base / "floor", count);
        const Tree forProcess = program.empty() ? Tree{} : MakeTree(base / "process", count);
        const Tree forFloorWithLog = program.empty() ? Tree{} : MakeTree(base / "floorlog", count);
        const auto runProcess = [&] {
            if (program.empty()) {
                return;
            }
            if (round % 2 == 0) {
                process.push_back(RunProcess(forProcess, program));
                floorWithLog.push_back(RunFloor(forFloorWithLog, base / "floor.log"));
            } else {
                floorWithLog.push_back(RunFloor(forFloorWithLog, base / "floor.log"));
                process.push_back(RunProcess(forProcess, program));
            }
        };
        if (round % 2 == 0) {
            batch.push_back(RunBatch(forBatch));
            floor.push_back(RunFloor(forFloor));
            runProcess();
        } else {
            runProcess();
            floor.push_back(RunFloor(forFloor));
            batch.push_back(RunBatch(forBatch));
        }
        for (const Tree* tree : {&forBatch, &forFloor, &forProcess, &forFloorWithLog}) {
            if (!tree->root.empty()) {
                fs::remove_all(tree->root);
            }
        }
    }
    return {Summarise(batch), Summarise(floor), process.empty() ? Timing{0, 0} : Summarise(process),
            floorWithLog.empty() ? Timing{0, 0} : Summarise(floorWithLog)};
}

// The cold figures of one library size: the dry run as a whole process and its floor.
struct ColdFigures {
    std::size_t songs = 0;
    std::size_t listed = 0;  // charts on the list
    std::size_t read = 0;    // charts the dry run needs: the first of each folder
    // The floors: the first block of every listed chart, and of each chart the walk needs (a
    // chart whose folder an earlier chart named is passed over unread by the walk, but its read
    // ahead cannot know that before the earlier chart's turn).
    Timing coldProgram, coldFloor, warmProgram, warmFloor, coldNeeded, warmNeeded;
};

constexpr unsigned kFloorThreads = 16;

// The dry run of the first songs song folders of the library at root (every chart listed, as
// `find` would list them, sorted) against the floor of reading each chart it reads, rounds
// times with the page cache dropped before each run, then rounds times with it kept. A dry run
// changes nothing, so every round runs on the same tree.
ColdFigures MeasureCold(const fs::path& scratch, const fs::path& root,
                        const bench::LibraryShape& shape, std::size_t songs, int rounds,
                        std::vector<std::string> command) {
    ColdFigures figures;
    figures.songs = songs;
    const std::vector<fs::path> charts = bench::LibraryCharts(root, shape, songs);
    const std::vector<fs::path> read = bench::FirstChartOfEachFolder(charts);
    figures.listed = charts.size();
    figures.read = read.size();
    const fs::path list = scratch / ("charts-" + std::to_string(songs) + ".list");
    bench::WriteList(list, charts);
    command.push_back("-");
    const fs::path out = scratch / "dry-run.log";
    const fs::path err = scratch / "dry-run.err";

    const auto program = [&] {
        const bench::ProcessRun run = bench::RunProgram(command, list, out, err);
        const std::optional<std::size_t> renamed = bench::WouldRename(err);
        if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0 || renamed != read.size()) {
            std::cerr << command[0] << " exited with status " << run.status << " and would rename "
                      << (renamed ? std::to_string(*renamed) : "nothing") << " of " << read.size()
                      << " folders (see " << err << ")\n";
            std::exit(1);
        }
        return run.seconds;
    };
    const auto floor = [&] { return bench::ReadFirstBlocks(charts, kFloorThreads); };
    const auto needed = [&] { return bench::ReadFirstBlocks(read, kFloorThreads); };
    // The list is the program's input, not the library: it comes from a pipe or a file just
    // written, so it is in memory when the cold run starts.
    const auto coldProgram = [&] {
        bench::DropCaches();
        bench::ReadThrough(list);
        return program();
    };
    const auto coldFloor = [&] {
        bench::DropCaches();
        return floor();
    };
    const auto coldNeeded = [&] {
        bench::DropCaches();
        return needed();
    };

    std::vector<double> coldPrograms, coldFloors, warmPrograms, warmFloors, coldNeededs,
        warmNeededs;
    // Rounds alternate which side runs first, so that neither gains from what the other left.
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            coldFloors.push_back(coldFloor());
            coldNeededs.push_back(coldNeeded());
            coldPrograms.push_back(coldProgram());
        } else {
            coldPrograms.push_back(coldProgram());
            coldNeededs.push_back(coldNeeded());
            coldFloors.push_back(coldFloor());
        }
    }
    program();
    floor();
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            warmFloors.push_back(floor());
            warmNeededs.push_back(needed());
            warmPrograms.push_back(program());
        } else {
            warmPrograms.push_back(program());
            warmNeededs.push_back(needed());
            warmFloors.push_back(floor());
        }
    }
    fs::remove(list);
    fs::remove(out);
    fs::remove(err);
    figures.coldProgram = Summarise(coldPrograms);
    figures.coldFloor = Summarise(coldFloors);
    figures.warmProgram = Summarise(warmPrograms);
    figures.warmFloor = Summarise(warmFloors);
    figures.coldNeeded = Summarise(coldNeededs);
    figures.warmNeeded = Summarise(warmNeededs);
    return figures;
}

void PrintCold(const char* title, const std::vector<ColdFigures>& sizes, bool cold) {
    std::printf("%s\n", title);
    std::printf("%-7s %7s %7s %22s %22s %16s %22s %16s\n", "songs", "listed", "needed",
                "dry run (process)", "floor: every chart", "dry run / floor", "needed charts only",
                "dry run / that");
    for (const ColdFigures& figures : sizes) {
        const Timing& program = cold ? figures.coldProgram : figures.warmProgram;
        const Timing& floor = cold ? figures.coldFloor : figures.warmFloor;
        const Timing& needed = cold ? figures.coldNeeded : figures.warmNeeded;
        std::printf(
            "%-7zu %7zu %7zu %10.1f (%9.1f) %10.1f (%9.1f) %6.2f (%6.2f) %10.1f (%9.1f) %6.2f "
            "(%6.2f)\n",
            figures.songs, figures.listed, figures.read, program.best * 1e3, program.median * 1e3,
            floor.best * 1e3, floor.median * 1e3, program.best / floor.best,
            program.median / floor.median, needed.best * 1e3, needed.median * 1e3,
            program.best / needed.best, program.median / needed.median);
    }
}

// The cold mode: see the top of this file.
int RunCold(const fs::path& dir, int rounds, const std::string& program,
            const bench::LibraryShape& shape) {
    if (program.empty()) {
        std::cerr << "bench_rename: --cold times the command line: give it with --cli PROGRAM\n";
        return 2;
    }
    if (const std::optional<std::string> why = bench::CannotDropCaches()) {
        std::cerr << "bench_rename: --cold not run: " << *why << "\n";
        return 2;
    }
    if (const std::optional<std::string> why = bench::NotOnDisk(dir)) {
        std::cerr << "bench_rename: --cold not run: " << *why
                  << "; give a folder on a disk with --dir\n";
        return 2;
    }
    const fs::path root = bench::LibraryRoot(dir, shape);
    const bench::LibrarySize size = bench::EnsureLibrary(root, shape);
    std::string pattern = (dir / "bfr-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path scratch = pattern;
    const std::vector<std::string> command = [&] {
        std::vector<std::string> arguments{program};
        for (std::string& argument : bench::DryRunArguments(program, scratch)) {
            arguments.push_back(std::move(argument));
        }
        return arguments;
    }();
    std::vector<ColdFigures> sizes;
    for (const std::size_t songs : {std::size_t{5000}, shape.songs}) {
        sizes.push_back(MeasureCold(scratch, root, shape, songs, rounds, command));
    }
    fs::remove_all(scratch);

    std::string shown;
    for (const std::string& argument : command) {
        shown += (shown.empty() ? "" : " ") + argument;
    }
    std::printf("`%s - <list >log` on the library %s (%zu charts, %.1f GB), %d rounds\n",
                shown.c_str(), root.c_str(), size.charts, static_cast<double>(size.bytes) / 1e9,
                rounds);
    std::printf(
        "times in ms, fastest round (median round); the floor reads the first 4 KiB of "
        "every listed chart with %u threads, beside it those of the charts the walk needs\n",
        kFloorThreads);
    PrintCold("cold: page cache dropped before each run (sync; echo 3 > /proc/sys/vm/drop_caches)",
              sizes, true);
    PrintCold("warm: the same runs, cache kept", sizes, false);
    std::printf("bar: the cold dry run at most 1.5 times its floor\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    fs::path dir = fs::temp_directory_path();
    std::string program;
    bool cold = false;
    bench::LibraryShape shape;
    for (int i = 1; i < argc; ++i) {
        const bool valued = i + 1 < argc;
        if (std::strcmp(argv[i], "--cold") == 0) {
            cold = true;
        } else if (valued && std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (valued && std::strcmp(argv[i], "--dir") == 0) {
            dir = argv[++i];
        } else if (valued && std::strcmp(argv[i], "--cli") == 0) {
            program = fs::absolute(argv[++i]).string();
        } else if (valued && std::strcmp(argv[i], "--seed") == 0) {
            shape.seed = std::strtoull(argv[++i], nullptr, 10);
        } else {
            std::cerr << "usage: bench_rename [--rounds N] [--dir FOLDER] [--cli PROGRAM]\n"
                         "       bench_rename --cold --cli PROGRAM [--rounds N] [--dir FOLDER] "
                         "[--seed N]\n";
            return 2;
        }
    }
    if (cold) {
        return RunCold(dir, rounds, program, shape);
    }
    std::string pattern = (dir / "bfr-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path base = pattern;

    const Figures small = Measure(base, 10000, rounds, program);
    const Figures large = Measure(base, 20000, rounds, program);
    fs::remove_all(base);

    std::printf("%d rounds in %s; times in ms, fastest round (median round)\n", rounds,
                dir.c_str());
    std::printf("%-8s %20s %20s %16s\n", "folders", "batch", "floor", "batch / floor");
    for (const auto& [count, figures] : {std::pair{10000, small}, std::pair{20000, large}}) {
        std::printf("%-8d %9.1f (%8.1f) %9.1f (%8.1f) %6.2f (%6.2f)\n", count,
                    figures.batch.best * 1e3, figures.batch.median * 1e3, figures.floor.best * 1e3,
                    figures.floor.median * 1e3, figures.batch.best / figures.floor.best,
                    figures.batch.median / figures.floor.median);
    }
    std::printf("20,000 / 10,000: batch %.2f (%.2f), floor %.2f (%.2f)\n",
                large.batch.best / small.batch.best, large.batch.median / small.batch.median,
                large.floor.best / small.floor.best, large.floor.median / small.floor.median);
    if (!program.empty()) {
        // The second floor adds the write that records each rename before it is made: the
        // command line's log must make it, where the batch alone need not.
        std::printf("%-8s %20s %16s %20s %16s\n", "folders", "whole process", "process / floor",
                    "floor + log writes", "process / that");
        for (const auto& [count, figures] : {std::pair{10000, small}, std::pair{20000, large}}) {
            std::printf("%-8d %9.1f (%8.1f) %6.2f (%6.2f) %9.1f (%8.1f) %6.2f (%6.2f)\n", count,
                        figures.process.best * 1e3, figures.process.median * 1e3,
                        figures.process.best / figures.floor.best,
                        figures.process.median / figures.floor.median,
                        figures.floorWithLog.best * 1e3, figures.floorWithLog.median * 1e3,
                        figures.process.best / figures.floorWithLog.best,
                        figures.process.median / figures.floorWithLog.median);
        }
        std::printf("20,000 / 10,000: whole process %.2f (%.2f)\n",
                    large.process.best / small.process.best,
                    large.process.median / small.process.median);
    }
    std::printf(
        "bars: batch (and whole process) / floor at most 1.3 at 10,000; 20,000 / 10,000 "
        "at most 2.2\n");
    return 0;
}
