// Reads the "info" of a 50 MB bmson chart whose info comes first, the way the batch reads it
// (host's OpenChart, then the bmson reading), warm in the page cache: the time of one reading
// (median and slowest of 50) and the process's peak memory. Bars: under 5 ms, under 16 MB. Then
// the same chart with its info after all the notes, which must be read to the end (no bar).
//
// Run: build/bench/naming/bmson_bench [megabytes] [--whole]
// --whole parses the whole chart into nlohmann-json's document instead, to compare (run it on
// its own: the peak memory is the process's). The charts go to a temporary folder that is
// removed at the end. Exits 1 when over a bar. The peak memory of charts made to cost memory
// (gigabyte strings, deep nesting) is bmson_memory's.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/naming/bmson_charts.h"
#include "bench/naming/peak_memory.h"
#include "host/file_system.h"
#include "naming/bmson.h"
#include "naming/byte_source.h"

namespace {

constexpr double kBarMilliseconds = 5.0;
constexpr long kBarKiB = 16 * 1024;

// Writes a bmson chart of about size bytes (see bench_bmson::ChartSource) a block at a time,
// never whole in memory.
void WriteChart(const std::filesystem::path& path, std::size_t size, bool infoFirst) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(2);
    }
    bench_bmson::ChartSource chart(size, infoFirst);
    std::vector<char> block(64 * 1024);
    while (const std::size_t count = chart.Read(block.data(), block.size())) {
        std::fwrite(block.data(), 1, count, file);
    }
    if (std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(2);
    }
}

// The VmHWM line of /proc/self/status in KiB, or -1 where there is none.
long HighWaterKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

// Milliseconds one reading of the chart takes, the way the batch reads it.
double ReadOnce(const std::filesystem::path& path, naming::TBmsScan& scan) {
    const auto start = std::chrono::steady_clock::now();
    const auto source = host::SystemFileSystem().OpenChart(path);
    scan = naming::ScanBmson(*source);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t megabytes = 50;
    bool whole = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--whole") == 0) {
            whole = true;
        } else {
            megabytes = std::strtoul(argv[i], nullptr, 10);
        }
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("bfr-bmson-bench-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path first = folder / "info_first.bmson";
    const std::filesystem::path last = folder / "info_last.bmson";
    WriteChart(first, megabytes * 1000 * 1000, true);
    WriteChart(last, megabytes * 1000 * 1000, false);
    std::printf("charts of %ju bytes; before reading: peak %ld KiB\n",
                static_cast<std::uintmax_t>(std::filesystem::file_size(first)), PeakKiB());

    int status = 0;
    if (whole) {
        const auto start = std::chrono::steady_clock::now();
        std::ifstream in(first, std::ios::binary);
        const nlohmann::json document = nlohmann::json::parse(in);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        std::printf("whole document: %.1f ms, title %s, peak %ld KiB (VmHWM %ld KiB)\n", ms,
                    document["info"]["title"].get<std::string>().c_str(), PeakKiB(),
                    HighWaterKiB());
    } else {
        naming::TBmsScan scan;
        ReadOnce(first, scan);  // into the page cache
        std::vector<double> times;
        for (int run = 0; run < 50; ++run) {
            times.push_back(ReadOnce(first, scan));
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::printf("info first: %.3f ms median, %.3f ms slowest, %ju bytes read, title %s\n",
                    median, times.back(), static_cast<std::uintmax_t>(scan.bytesRead),
                    scan.header.Title.c_str());
        ReadOnce(last, scan);
        const double lastMs = ReadOnce(last, scan);
        std::printf("info last:  %.1f ms, %ju bytes read, title %s\n", lastMs,
                    static_cast<std::uintmax_t>(scan.bytesRead), scan.header.Title.c_str());
        const long peak = PeakKiB();
        std::printf("peak memory of the process: %ld KiB, VmHWM %ld KiB (bar: under %ld KiB)\n",
                    peak, HighWaterKiB(), kBarKiB);
        std::printf("median reading with info first: %.3f ms (bar: under %.1f ms)\n", median,
                    kBarMilliseconds);
        status = median < kBarMilliseconds && peak < kBarKiB ? 0 : 1;
    }
    std::filesystem::remove_all(folder);
    return status;
}
