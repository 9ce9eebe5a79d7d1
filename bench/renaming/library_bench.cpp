// Measures the command line on a generated library of song folders (see song_library.h), the
// way a player's library is handed to it: the time and peak memory (ru_maxrss) of listing and
// dry-running the whole library as whole processes, with the page cache dropped before each run
// (cold, as root only) and kept (warm). Two ways of handing it over:
//   find ROOT -type f (chart names) | PROGRAM [--dry-run] -    the list on standard input
//   PROGRAM [--dry-run] ROOT                                   a folder argument (with
//                                                              --folder-argument)
// Usage: bench_library --cli PROGRAM [--folder-argument] [--rounds N] [--dir FOLDER] [--songs N]
//                      [--seed N]
//        bench_library --make-only [--dir FOLDER] [--songs N] [--seed N]
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bench_system.h"
#include "song_library.h"

namespace {

namespace fs = std::filesystem;

// The figures of one way of handing the library over, cold or warm.
struct Row {
    std::string way;
    std::string cache;
    bench::Timing time;
    long peakKiB = 0;  // the largest of the rounds
    std::optional<std::size_t> renamed;
    int status = 0;  // the last round's
};

// One run: its time, and the program's peak memory, exit status and count.
struct Run {
    double seconds = 0;
    long peakKiB = 0;
    int status = 0;
    std::optional<std::size_t> renamed;
};

Row Measure(const std::string& way, const std::string& cache, int rounds, bool dropCaches,
            const std::function<Run()>& run) {
    Row row;
    row.way = way;
    row.cache = cache;
    std::vector<double> times;
    if (!dropCaches) {
        run();  // so that the first measured round finds what the others do
    }
    for (int round = 0; round < rounds; ++round) {
        if (dropCaches) {
            bench::DropCaches();
        }
        const Run done = run();
        times.push_back(done.seconds);
        row.peakKiB = std::max(row.peakKiB, done.peakKiB);
        row.renamed = done.renamed;
        row.status = done.status;
    }
    row.time = bench::Summarise(times);
    return row;
}

std::string ExitText(int status) {
    if (WIFEXITED(status)) {
        return std::to_string(WEXITSTATUS(status));
    }
    return "signal " + std::to_string(WTERMSIG(status));
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    fs::path dir = fs::temp_directory_path();
    std::string program;
    bool folderArgument = false;
    bool makeOnly = false;
    bench::LibraryShape shape;
    for (int i = 1; i < argc; ++i) {
        const bool valued = i + 1 < argc;
        if (std::strcmp(argv[i], "--folder-argument") == 0) {
            folderArgument = true;
        } else if (std::strcmp(argv[i], "--make-only") == 0) {
            makeOnly = true;
        } else if (valued && std::strcmp(argv[i], "--cli") == 0) {
            program = fs::absolute(argv[++i]).string();
        } else if (valued && std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (valued && std::strcmp(argv[i], "--dir") == 0) {
            dir = argv[++i];
        } else if (valued && std::strcmp(argv[i], "--songs") == 0) {
            shape.songs = std::max<std::size_t>(1, std::strtoull(argv[++i], nullptr, 10));
        } else if (valued && std::strcmp(argv[i], "--seed") == 0) {
            shape.seed = std::strtoull(argv[++i], nullptr, 10);
        } else {
            program.clear();
            makeOnly = false;
            break;
        }
    }
    if (program.empty() && !makeOnly) {
        std::cerr << "usage: bench_library --cli PROGRAM [--folder-argument] [--rounds N] [--dir "
                     "FOLDER] [--songs N] [--seed N]\n"
                     "       bench_library --make-only [--dir FOLDER] [--songs N] [--seed N]\n";
        return 2;
    }
    const fs::path root = bench::LibraryRoot(dir, shape);
    const bench::LibrarySize size = bench::EnsureLibrary(root, shape);
    if (makeOnly) {
        std::printf("%s: %zu song folders, %zu files, %zu charts in %zu folders, %.2f GB\n",
                    root.c_str(), shape.songs, size.files, size.charts, size.chartFolders,
                    static_cast<double>(size.bytes) / 1e9);
        return 0;
    }

    std::string pattern = (dir / "bfr-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path scratch = pattern;
    const fs::path out = scratch / "dry-run.log";
    const fs::path err = scratch / "dry-run.err";
    std::vector<std::string> command{program};
    for (std::string& argument : bench::DryRunArguments(program, scratch)) {
        command.push_back(std::move(argument));
    }
    std::string shown = fs::path(program).filename().string();
    for (std::size_t i = 1; i < command.size(); ++i) {
        shown += " " + command[i];
    }

    const auto throughFind = [&] {
        const bench::PipelineRun done = bench::RunFindPipeline(root, command, out, err);
        return Run{done.seconds, done.program.peakKiB, done.program.status,
                   bench::WouldRename(err)};
    };
    const auto withFolder = [&] {
        std::vector<std::string> arguments = command;
        arguments.push_back(root.string());
        const bench::ProcessRun done = bench::RunProgram(arguments, {}, out, err);
        return Run{done.seconds, done.peakKiB, done.status, bench::WouldRename(err)};
    };
    struct Way {
        std::string name;
        std::function<Run()> run;
    };
    std::vector<Way> ways{{"find | " + shown + " -", throughFind}};
    if (folderArgument) {
        ways.push_back({shown + " ROOT", withFolder});
    }

    const std::optional<std::string> noCold = [&]() -> std::optional<std::string> {
        if (auto why = bench::CannotDropCaches()) {
            return why;
        }
        return bench::NotOnDisk(dir);
    }();
    std::vector<Row> rows;
    for (const Way& way : ways) {
        if (!noCold) {
            rows.push_back(Measure(way.name, "cold", rounds, true, way.run));
        }
        rows.push_back(Measure(way.name, "warm", rounds, false, way.run));
    }
    fs::remove_all(scratch);

    std::printf("library %s: %zu song folders, %zu charts in %zu folders, %zu files, %.2f GB\n",
                root.c_str(), shape.songs, size.charts, size.chartFolders, size.files,
                static_cast<double>(size.bytes) / 1e9);
    std::printf(
        "%d rounds; time in ms, fastest round (median round); peak RSS of the program, "
        "the largest round's\n",
        rounds);
    std::printf("%-42s %-5s %22s %14s %13s %5s\n", "way", "cache", "time", "peak RSS MiB",
                "would rename", "exit");
    for (const Row& row : rows) {
        std::printf(
            "%-42s %-5s %10.1f (%9.1f) %14.1f %13s %5s\n", row.way.c_str(), row.cache.c_str(),
            row.time.best * 1e3, row.time.median * 1e3, static_cast<double>(row.peakKiB) / 1024.0,
            row.renamed ? std::to_string(*row.renamed).c_str() : "-", ExitText(row.status).c_str());
    }
    if (noCold) {
        std::printf("cold rows not run: %s\n", noCold->c_str());
    }
    std::printf("a whole dry run names each of the %zu folders that hold charts\n",
                size.chartFolders);
    // A program that took only part of the library (or none of it: a folder argument it does not
    // take as a library) gives figures that are not of the whole library.
    for (const Row& row : rows) {
        if (row.renamed != size.chartFolders || !WIFEXITED(row.status) ||
            WEXITSTATUS(row.status) != 0) {
            std::printf(
                "note: `%s` (%s) did not dry-run the whole library: its figures are not "
                "of a whole dry run\n",
                row.way.c_str(), row.cache.c_str());
        }
    }
    return 0;
}
