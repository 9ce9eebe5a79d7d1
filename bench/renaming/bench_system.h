// What the process benchmarks ask of the system: a program run as a whole process with its time
// and peak memory, the page cache dropped, the floor of reading the first block of each chart,
// and the rounds' figures summed up. Linux only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

// The fastest and the median round. Other programs on the machine only ever add time, so the
// fastest round is the steadiest figure; the median shows how much they added.
struct Timing {
    double best = 0;
    double median = 0;
};

Timing Summarise(std::vector<double> values);

// One run of a program as a whole process.
struct ProcessRun {
    double seconds = 0;
    long peakKiB = 0;  // its largest resident set (ru_maxrss)
    int status = 0;    // as waitpid gives it
};

// Runs argv[0] with standard input from in (/dev/null when empty) and standard output and error
// to the files out and err, and waits for it.
ProcessRun RunProgram(const std::vector<std::string>& argv, const fs::path& in, const fs::path& out,
                      const fs::path& err);

// Runs `find root -type f (chart names) | program arguments... -`, output to out and err, as a
// script hands a library's charts to the command line; times both until the last one ends.
struct PipelineRun {
    double seconds = 0;
    ProcessRun find;
    ProcessRun program;
};
PipelineRun RunFindPipeline(const fs::path& root, std::vector<std::string> program,
                            const fs::path& out, const fs::path& err);

// The arguments that ask program for a dry run: "--dry-run" when its usage names that option,
// none otherwise (a dry run is what it does without --apply).
std::vector<std::string> DryRunArguments(const std::string& program, const fs::path& scratch);

// The count in "would rename N" of the last line the command line wrote to standard error.
std::optional<std::size_t> WouldRename(const fs::path& err);

// Why the page cache cannot be dropped here (not root, no /proc/sys/vm/drop_caches), or nullopt.
std::optional<std::string> CannotDropCaches();

// Writes out every dirty page and drops the page cache, dentries and inodes, so that the next
// run reads from the disk. Exits with a message when the system refuses.
void DropCaches();

// Why folder is no place to time reading from a disk (a file system in memory), or nullopt.
std::optional<std::string> NotOnDisk(const fs::path& folder);

// The floor of reading charts: the first 4 KiB of each (open, read, close) on threads threads
// taking the next chart from a shared counter. Exits with a message when one cannot be read.
double ReadFirstBlocks(const std::vector<fs::path>& charts, unsigned threads);

// Reads file through once, so that it is in the page cache.
void ReadThrough(const fs::path& file);

// Writes paths to file, one a line.
void WriteList(const fs::path& file, const std::vector<fs::path>& paths);

}  // namespace bench
