// Peak memory of the bmson reading over charts made to cost memory: a 1 GiB string before info, a
// 1 GiB number before info, a 1 GiB title inside info, 200 MB of nested "[" (a read error), and
// the 50 MB chart of bmson_bench with its info first and last. The charts are made as they are
// read (bench/naming/bmson_charts.h), never whole in memory nor on disk. Each chart is read in a
// process of its own, so that each peak (the process's peak resident memory) is that chart's
// alone; the reading must end as expected (named, or a read error) with the process under 16 MB.
//
// Run: build/bench/naming/bmson_memory [CHART]
// Without CHART it runs itself once for each chart. Exits 1 when a chart reads otherwise than
// expected or over the bar.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/naming/bmson_charts.h"
#include "bench/naming/peak_memory.h"
#include "naming/bms_header.h"
#include "naming/bmson.h"
#include "naming/byte_source.h"

namespace {

constexpr long kBarKiB = 16 * 1024;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr std::uint64_t kNestedBytes = 200 * 1000 * 1000;
constexpr std::uint64_t kChartBytes = 50 * 1000 * 1000;

using bench_bmson::kInfoObject;
using bench_bmson::RepeatSource;

// Text in a JSON string: ASCII, escapes and characters of two to four bytes.
const std::string kStringChunk = R"(hoshizora \"\u661F\" \uD83C\uDFB5 )"
                                 "\xE6\x98\x9F\xE7\xA9\xBA \xC3\xAB \xF0\x9F\x8E\xB5 ";

struct Chart {
    const char* name;
    const char* what;
    std::unique_ptr<naming::ByteSource> (*make)();
    bool named;  // expected to name the chart (else to be a read error)
};

const Chart kCharts[] = {
    {"string-before", "1 GiB string before info",
     [] {
         return std::unique_ptr<naming::ByteSource>(new RepeatSource(
             R"({"bga": {"bga_events": [], "bga_header": []}, "comment": ")", kStringChunk, kGiB,
             "\", \"info\": " + std::string(kInfoObject) + R"(, "lines": []})"));
     },
     true},
    {"number-before", "1 GiB number before info",
     [] {
         return std::unique_ptr<naming::ByteSource>(
             new RepeatSource(R"({"bpm_events": [{"bpm": 1.)", "0", kGiB,
                              "5, \"y\": 0}], \"info\": " + std::string(kInfoObject) + "}"));
     },
     true},
    {"string-in-info", "1 GiB title inside info",
     [] {
         return std::unique_ptr<naming::ByteSource>(
             new RepeatSource(R"({"info": {"artist": "nanashi", "title": ")", kStringChunk, kGiB,
                              R"(", "level": 5}, "lines": []})"));
     },
     true},
    {"nested", "200 MB of nested \"[\"",
     [] {
         return std::unique_ptr<naming::ByteSource>(
             new RepeatSource(R"({"lines": )", "[", kNestedBytes, ""));
     },
     false},
    {"chart-first", "50 MB chart, info first",
     [] {
         return std::unique_ptr<naming::ByteSource>(
             new bench_bmson::ChartSource(kChartBytes, true));
     },
     true},
    {"chart-last", "50 MB chart, info last",
     [] {
         return std::unique_ptr<naming::ByteSource>(
             new bench_bmson::ChartSource(kChartBytes, false));
     },
     true},
};

// Counts the bytes a reading takes, for the readings that fail.
class CountingSource final : public naming::ByteSource {
  public:
    explicit CountingSource(naming::ByteSource& source) : source_(source) {}
    std::size_t Read(char* buffer, std::size_t size) override {
        const std::size_t count = source_.Read(buffer, size);
        bytes_ += count;
        return count;
    }
    std::uint64_t Bytes() const { return bytes_; }

  private:
    naming::ByteSource& source_;
    std::uint64_t bytes_ = 0;
};

// Reads one chart and prints how it went; 0 when as expected and under the bar.
int ReadChart(const Chart& chart) {
    const std::unique_ptr<naming::ByteSource> source = chart.make();
    CountingSource counting(*source);
    const auto start = std::chrono::steady_clock::now();
    std::string outcome;
    bool named = false;
    try {
        const naming::TBmsScan scan = naming::ScanBmson(counting);
        named = true;
        outcome = "title of " + std::to_string(scan.header.Title.size()) + " bytes \"" +
                  scan.header.Title.substr(0, 20) + "\", level " + scan.header.Level;
    } catch (const naming::ReadFailure& failure) {
        outcome = std::string("read error: ") + failure.what();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = PeakKiB();
    const bool ok = named == chart.named && peak < kBarKiB;
    std::printf("%-26s %11ju bytes read in %6.2f s, peak %8ld KiB  %s%s\n", chart.what,
                static_cast<std::uintmax_t>(counting.Bytes()), seconds, peak, outcome.c_str(),
                ok                     ? ""
                : named != chart.named ? "  (UNEXPECTED)"
                                       : "  (OVER THE BAR)");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        for (const Chart& chart : kCharts) {
            if (std::strcmp(argv[1], chart.name) == 0) {
                return ReadChart(chart);
            }
        }
        std::fprintf(stderr, "usage: %s [CHART]; CHART is one of:", argv[0]);
        for (const Chart& chart : kCharts) {
            std::fprintf(stderr, " %s", chart.name);
        }
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::printf("peak resident memory of a process reading one chart (bar: under %ld KiB)\n",
                kBarKiB);
    std::fflush(stdout);
    int status = 0;
    for (const Chart& chart : kCharts) {
        const std::string command = std::string("\"") + argv[0] + "\" " + chart.name;
        if (std::system(command.c_str()) != 0) {
            status = 1;
        }
    }
    return status;
}
