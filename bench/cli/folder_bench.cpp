// Times the command line's dry run over a library of song folders of three charts each (20,000
// folders, 60,000 charts by default), given as one folder argument, against the same charts
// given as a list on standard input plus the find(1) that makes such a list, and a library of
// one chart for the program's own footprint; prints each run's time and peak memory, and the
// memory each chart takes.
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench_system.h"

namespace {

namespace fs = std::filesystem;

// A chart of a song's difficulty: the four header lines, then a body of definitions.
std::string ChartText(std::size_t song, const char* difficulty) {
    std::string text = "#PLAYER 1\r\n#ARTIST Artist " + std::to_string(song % 97) +
                       "\r\n#GENRE Genre\r\n#TITLE Song " + std::to_string(song) + " [" +
                       difficulty + "]\r\n#PLAYLEVEL 7\r\n#BPM 150\r\n";
    for (int wav = 1; wav < 50; ++wav) {
        text += "#WAV" + std::to_string(wav) + " sound" + std::to_string(wav) + ".wav\r\n";
    }
    return text;
}

// A library as players keep one: song folders with a chart per difficulty and a sound beside.
// Returns the chart paths.
std::vector<fs::path> MakeLibrary(const fs::path& root, std::size_t songs) {
    static const char* const kDifficulties[] = {"NORMAL", "HYPER", "ANOTHER"};
    std::vector<fs::path> charts;
    for (std::size_t song = 0; song < songs; ++song) {
        const fs::path folder = root / ("Artist " + std::to_string(song % 97)) /
                                ("[Genre] Song " + std::to_string(song) + " (BMS Event 2026)");
        fs::create_directories(folder);
        for (const char* difficulty : kDifficulties) {
            charts.push_back(folder / ("song_" + std::string(difficulty) + ".bms"));
            std::ofstream(charts.back(), std::ios::binary) << ChartText(song, difficulty);
        }
        std::ofstream(folder / "bgm.ogg", std::ios::binary) << "OggS";
    }
    return charts;
}

struct Run {
    double seconds = 0;
    long peakKiB = 0;
};

// The program's dry run: `PROGRAM ARGUMENT <input >/dev/null`, its time and peak memory.
Run RunProgram(const std::string& program, const std::string& argument, const fs::path& input) {
    const bench::ProcessRun run =
        bench::RunProgram({program, argument}, input, "/dev/null", "/dev/null");
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
        std::cerr << program << " " << argument << " failed with status " << run.status << "\n";
        std::exit(1);
    }
    return {run.seconds, run.peakKiB};
}

// The fastest of rounds runs: other programs on the machine only ever add time.
Run Best(int rounds, const std::string& program, const std::string& argument,
         const fs::path& input = {}) {
    Run best{1e9, 0};
    for (int round = 0; round < rounds; ++round) {
        const Run run = RunProgram(program, argument, input);
        best.seconds = std::min(best.seconds, run.seconds);
        best.peakKiB = std::max(best.peakKiB, run.peakKiB);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: bench_folder PROGRAM [--folders N] [--rounds N] [--dir FOLDER]\n";
        return 2;
    }
    const std::string program = fs::absolute(argv[1]).string();
    std::size_t songs = 20000;
    int rounds = 3;
    fs::path dir = fs::temp_directory_path();
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--folders") == 0) {
            songs = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--dir") == 0) {
            dir = argv[i + 1];
        }
    }
    std::string pattern = (dir / "bfr-folder-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path base = pattern;
    const fs::path list = base / "list";
    // Made by a child that then exits: a forked program's peak memory counts what it inherited
    // until it runs the program, so this process keeps no list of 60,000 paths.
    const pid_t maker = fork();
    if (maker == 0) {
        const std::vector<fs::path> charts = MakeLibrary(base / "library", songs);
        MakeLibrary(base / "one", 1);
        std::ofstream out(list, std::ios::binary);
        for (const fs::path& chart : charts) {
            out << chart.native() << '\n';
        }
        out.close();
        _exit(out ? 0 : 1);
    }
    int made = 0;
    waitpid(maker, &made, 0);
    if (!WIFEXITED(made) || WEXITSTATUS(made) != 0) {
        std::cerr << "cannot make the library in " << base << "\n";
        return 1;
    }
    const std::size_t chartCount = songs * 3;
    sync();

    // A first run warms the caches for every figure alike.
    RunProgram(program, (base / "library").string(), {});
    const Run one = Best(rounds, program, (base / "one").string());
    const Run folder = Best(rounds, program, (base / "library").string());
    const Run listed = Best(rounds, program, "-", list);
    // What a script does to make the list: walk the library for its charts' names.
    const Run walk = Best(rounds, "/usr/bin/find", (base / "library").string());
    fs::remove_all(base);

    std::printf("%zu song folders, %zu charts, dry run, fastest of %d rounds\n", songs, chartCount,
                rounds);
    std::printf("%-28s %10s %12s\n", "given as", "time ms", "peak KiB");
    std::printf("%-28s %10.1f %12ld\n", "one folder of one song", one.seconds * 1e3, one.peakKiB);
    std::printf("%-28s %10.1f %12ld\n", "the library's folder", folder.seconds * 1e3,
                folder.peakKiB);
    std::printf("%-28s %10.1f %12ld\n", "a list of its charts", listed.seconds * 1e3,
                listed.peakKiB);
    std::printf("%-28s %10.1f %12ld\n", "find over the library", walk.seconds * 1e3, walk.peakKiB);
    std::printf("folder / (list + find): time %.2f; folder / list: memory %.2f\n",
                folder.seconds / (listed.seconds + walk.seconds),
                static_cast<double>(folder.peakKiB) / static_cast<double>(listed.peakKiB));
    std::printf("memory for each chart beyond the program's own: folder %.0f bytes, list %.0f\n",
                static_cast<double>(folder.peakKiB - one.peakKiB) * 1024.0 /
                    static_cast<double>(chartCount),
                static_cast<double>(listed.peakKiB - one.peakKiB) * 1024.0 /
                    static_cast<double>(chartCount));
    std::printf(
        "bars: folder / (list + find) at most 1.1 in time, folder / list at most 1.2 in "
        "memory\n");
    return 0;
}
