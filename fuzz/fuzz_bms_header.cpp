// Fuzzes the header scan: fed in any pieces, from memory or from a file, it must give what a plain
// whole-input reading of the line and level rules gives (values, whether a keyword was found, the
// encoding guessed from the lines read, values cut on whole characters), within its size limits,
// and never crash; and a code page 932 chart with CR LF line ends made from the input must read
// exactly as it did before LF line ends, byte-order marks and encodings were known.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "naming/bms_header.h"
#include "naming/bms_scanner.h"
#include "naming/chart_encoding.h"

namespace {

// The reference code below only checks results: its branches must not steer the fuzzer, and
// tracing its comparisons would slow every run many times over.
#define NOT_GUIDING __attribute__((no_sanitize("coverage")))

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

bool operator==(const naming::TBmsHeader& a, const naming::TBmsHeader& b) {
    return a.Artist == b.Artist && a.Genre == b.Genre && a.Title == b.Title && a.Level == b.Level &&
           a.LevelStars == b.LevelStars;
}

// The lines of the input, split as charts are: up to the first 0x1A and after a UTF-8 byte-order
// mark at the very start, CR LF, a lone CR and a lone LF each end a line.
NOT_GUIDING std::vector<std::string> SplitLines(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\x1A'));
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            lines.push_back(line);
            line.clear();
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += bytes[i];
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// The lines as charts were split before LF line ends and byte-order marks were known: up to the
// first 0x1A, only CR or CR LF ends a line.
NOT_GUIDING std::vector<std::string> TodaysLines(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\x1A'));
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            lines.push_back(line);
            line.clear();
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += bytes[i];
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// The level rule read another way round: blanks, then a decimal or a $-hex number, then the end.
NOT_GUIDING std::optional<std::int64_t> PlainLevel(std::string text) {
    text = text.substr(0, text.find('\0'));
    text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size()
                                                                   : text.find_first_not_of(' '));
    if (text.empty()) {
        return std::nullopt;
    }
    if (text[0] == '$') {
        std::string digits = text.substr(1);
        if (digits.empty() ||
            digits.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
            return std::nullopt;
        }
        digits.erase(0, digits.find_first_not_of('0') == std::string::npos
                            ? digits.size()
                            : digits.find_first_not_of('0'));
        if (digits.size() > 8) {
            return std::nullopt;
        }
        std::uint32_t bits = 0;
        if (!digits.empty()) {
            std::from_chars(digits.data(), digits.data() + digits.size(), bits, 16);
        }
        return bits >= 0x80000000u ? static_cast<std::int64_t>(bits) - 0x100000000 : bits;
    }
    const bool negative = text[0] == '-';
    std::string digits = text[0] == '+' || text[0] == '-' ? text.substr(1) : text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    digits.erase(0, digits.find_first_not_of('0') == std::string::npos
                        ? digits.size() - 1
                        : digits.find_first_not_of('0'));
    if (digits.size() > 10) {
        return std::nullopt;
    }
    std::int64_t value = std::stoll(digits);
    if (value > 2147483647) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// The stars of a level, the first 500 of them.
NOT_GUIDING std::string PlainStars(std::int64_t level) {
    std::string stars;
    for (std::int64_t i = 0; i < level && stars.size() < 1000; ++i) {
        stars += "\x81\x9A";
    }
    for (std::int64_t i = 0; i < 6 - level && stars.size() < 1000; ++i) {
        stars += "\x81\x99";
    }
    return stars;
}

struct PlainResult {
    naming::TBmsHeader header;
    bool hasKeyword = false;
    naming::ChartEncoding encoding = naming::ChartEncoding::Cp932;
};

// The scan as described, over lines split beforehand: keywords and values; the encoding guessed
// from every line read (as much of it as a scan keeps, 1011 bytes), UTF-8 after a byte-order
// mark; values cut at 1000 bytes then, outside code page 932, on a whole character.
NOT_GUIDING PlainResult PlainScan(const std::vector<std::string>& lines, bool byteOrderMark) {
    PlainResult result;
    naming::TBmsHeader& header = result.header;
    naming::TEncodingGuess guess;
    bool cut[4] = {};
    for (const std::string& line : lines) {
        guess.FeedLine(std::string_view(line).substr(0, 1011), line.size() > 1011);
        std::string upper = line;
        for (char& c : upper) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 32);
            }
        }
        auto value = [&](std::size_t start, int field) {
            cut[field] = line.size() > start - 1 + 1000;
            result.hasKeyword = true;
            return line.size() < start ? std::string() : line.substr(start - 1, 1000);
        };
        if (upper.rfind("#ARTIST", 0) == 0) {
            header.Artist = value(9, 0);
        }
        if (upper.rfind("#GENRE", 0) == 0) {
            header.Genre = value(8, 1);
        }
        if (upper.rfind("#TITLE", 0) == 0) {
            header.Title = value(8, 2);
        }
        if (upper.rfind("#PLAYLEVEL", 0) == 0) {
            header.Level = value(12, 3);
            if (std::optional<std::int64_t> level = PlainLevel(header.Level)) {
                header.LevelStars = PlainStars(*level);
            } else {
                header.Level = "------";
                header.LevelStars.clear();
            }
        }
        if (!header.Artist.empty() && !header.Genre.empty() && !header.Title.empty() &&
            !header.Level.empty()) {
            break;
        }
    }
    result.encoding = byteOrderMark ? naming::ChartEncoding::Utf8 : guess.Result();
    if (result.encoding != naming::ChartEncoding::Cp932) {
        std::string* fields[4] = {&header.Artist, &header.Genre, &header.Title, &header.Level};
        for (int k = 0; k < 4; ++k) {
            if (cut[k]) {
                fields[k]->resize(naming::WholeCharacterBytes(*fields[k], result.encoding));
            }
        }
    }
    return result;
}

// A code page 932 chart with CR LF line ends made from the input: its lines as today's split
// finds them, printable ASCII kept, NUL and the other bytes turned into kanji (leads 0x89-0x98,
// which neither UTF-8 nor code page 949 can start a character with).
NOT_GUIDING std::string Cp932CrLfChart(std::string_view bytes) {
    std::string chart;
    for (const std::string& line : TodaysLines(bytes)) {
        for (const char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 && byte < 0x7F) {
                chart += c;
            } else {
                chart += static_cast<char>(0x89 + (byte & 0x0F));
                chart += static_cast<char>(0xA0 + ((byte >> 4) & 0x07));
            }
        }
        chart += "\r\n";
    }
    return chart;
}

NOT_GUIDING std::uint64_t Fingerprint(std::string_view bytes) {
    std::uint64_t hash = 1469598103934665603u;
    for (char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    }
    return hash;
}

const std::filesystem::path& ChartFile() {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("bfr-fuzz-chart-" + std::to_string(std::random_device()()) + ".bms");
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view chart(reinterpret_cast<const char*>(data), size);
    const bool byteOrderMark =
        chart.substr(0, std::min(chart.find('\x1A'), chart.size())).substr(0, 3) == "\xEF\xBB\xBF";
    const PlainResult expected = PlainScan(SplitLines(chart), byteOrderMark);

    naming::TBmsScan fromBytes = naming::ScanBmsHeaderBytes(chart);
    Check(fromBytes.header == expected.header);
    Check(fromBytes.hasKeyword == expected.hasKeyword);
    Check(fromBytes.encoding == expected.encoding);
    Check(fromBytes.bytesRead <= size);
    for (const std::string* value :
         {&expected.header.Artist, &expected.header.Genre, &expected.header.Title,
          &expected.header.Level, &expected.header.LevelStars}) {
        Check(value->size() <= 1000);
    }

    // Pieces of every size, cut where the input's fingerprint says: line ends, keywords and the
    // byte-order mark land on piece edges.
    const std::uint64_t fingerprint = Fingerprint(chart);
    std::mt19937_64 random(fingerprint);
    naming::THeaderScanner scanner;
    std::size_t offset = 0;
    while (offset < size) {
        std::size_t piece = std::min<std::size_t>(size - offset, 1 + random() % 16);
        bool more = scanner.Feed(chart.substr(offset, piece));
        Check(more == !scanner.Done());
        offset += piece;
        if (!more) {
            break;
        }
    }
    scanner.Finish();
    Check(scanner.HasKeyword() == expected.hasKeyword);
    Check(scanner.Encoding() == expected.encoding);
    scanner.CutValuesAtCharacters(scanner.Encoding());
    Check(scanner.Header() == expected.header);

    // A code page 932 chart with CR LF line ends reads exactly as before, as code page 932.
    const std::string cp932Chart = Cp932CrLfChart(chart);
    const naming::TBmsScan cp932Scan = naming::ScanBmsHeaderBytes(cp932Chart);
    Check(cp932Scan.header == PlainScan(TodaysLines(cp932Chart), false).header);
    Check(cp932Scan.encoding == naming::ChartEncoding::Cp932);

    // The file path now and then: writing a file is slow next to the scan.
    if (fingerprint % 8 == 0) {
        {
            std::ofstream out(ChartFile(), std::ios::binary | std::ios::trunc);
            out.write(chart.data(), static_cast<std::streamsize>(size));
        }
        Check(naming::ReadBmsHeader(ChartFile()) == expected.header);
        std::error_code ignored;
        std::filesystem::remove(ChartFile(), ignored);
    }
    return 0;
}
