// Fuzzes the bmson reading: fed in any pieces it must give the same header or the same failure,
// read no further than the input, never crash nor hang, and, for a whole valid JSON document with
// one "info" key, give what a plain reading of the parsed document gives.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "naming/bmson.h"
#include "naming/byte_source.h"
#include "naming/chart_encoding.h"
#include "naming/utf8.h"

namespace {

// The reference code below only checks results: its branches must not steer the fuzzer.
#define NOT_GUIDING __attribute__((no_sanitize("coverage")))

// Stops the run on a failed check, saying which.
void Check(bool ok, int line = __builtin_LINE()) {
    if (!ok) {
        std::fprintf(stderr, "check failed at fuzz_bmson.cpp:%d\n", line);
        std::abort();
    }
}

bool operator==(const naming::TBmsHeader& a, const naming::TBmsHeader& b) {
    return a.Artist == b.Artist && a.Genre == b.Genre && a.Title == b.Title && a.Level == b.Level &&
           a.LevelStars == b.LevelStars;
}

// The input handed out 1 to 16 bytes per read, as the random engine says.
class PieceSource final : public naming::ByteSource {
  public:
    PieceSource(std::string_view bytes, std::uint64_t seed) : rest_(bytes), random_(seed) {}

    std::size_t Read(char* buffer, std::size_t size) override {
        const std::size_t count =
            std::min({size, rest_.size(), static_cast<std::size_t>(1 + random_() % 16)});
        std::memcpy(buffer, rest_.data(), count);
        rest_.remove_prefix(count);
        return count;
    }

  private:
    std::string_view rest_;
    std::mt19937_64 random_;
};

// The scan, or nothing when it failed to read.
std::optional<naming::TBmsScan> TryScan(naming::ByteSource& source) {
    try {
        return naming::ScanBmson(source);
    } catch (const naming::ReadFailure&) {
        return std::nullopt;
    }
}

NOT_GUIDING std::string Text(const nlohmann::json& info, const char* key) {
    const auto found = info.find(key);
    return found != info.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The header as read from the parsed document, cut at 1000 bytes on a whole character.
NOT_GUIDING naming::TBmsHeader PlainHeader(const nlohmann::json& info) {
    auto cut = [](std::string text) {
        text.resize(naming::WholeCharacterBytes(std::string_view(text).substr(0, 1000),
                                                naming::ChartEncoding::Utf8));
        return text;
    };
    naming::TBmsHeader header;
    header.Artist = cut(Text(info, "artist"));
    header.Genre = cut(Text(info, "genre"));
    const std::string subtitle = Text(info, "subtitle");
    header.Title = cut(Text(info, "title") + (subtitle.empty() ? "" : " " + subtitle));
    header.Level = "------";
    const auto level = info.find("level");
    if (level != info.end() && level->is_number_integer()) {
        const bool isSigned = level->is_number_unsigned() ? false : true;
        const std::int64_t value =
            isSigned ? level->get<std::int64_t>()
                     : (level->get<std::uint64_t>() > 2147483647u ? std::int64_t{1} << 40
                                                                  : level->get<std::int64_t>());
        if (value >= -2147483647 && value <= 2147483647) {
            header.Level = std::to_string(value);
            header.LevelStars = naming::DrawLevelStars(static_cast<std::int32_t>(value));
        }
    }
    return header;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view chart(reinterpret_cast<const char*>(data), size);

    naming::MemorySource whole(chart);
    const std::optional<naming::TBmsScan> scan = TryScan(whole);
    std::uint64_t seed = size;
    for (const char c : chart) {
        seed = (seed ^ static_cast<unsigned char>(c)) * 1099511628211u;
    }
    PieceSource pieces(chart, seed);
    const std::optional<naming::TBmsScan> pieceScan = TryScan(pieces);

    Check(scan.has_value() == pieceScan.has_value());
    if (!scan) {
        return 0;
    }
    Check(scan->header == pieceScan->header);
    Check(scan->hasKeyword == pieceScan->hasKeyword);
    Check(scan->bytesRead <= size);
    Check(scan->encoding == naming::ChartEncoding::Utf8);
    // The values are whole UTF-8 characters (the stars are code page 932, as for every chart).
    for (const std::string* value :
         {&scan->header.Artist, &scan->header.Genre, &scan->header.Title, &scan->header.Level}) {
        Check(value->size() <= 1000);
        Check(naming::IsValidUtf8(*value));
    }

    // A whole valid document with a single "info": the parsed document says the same. (With
    // several, the parser keeps the last one, the reading the first.)
    const nlohmann::json document = nlohmann::json::parse(chart, nullptr, false);
    if (!document.is_discarded() && document.is_object() &&
        chart.find("\"info\"") == chart.rfind("\"info\"")) {
        const auto info = document.find("info");
        Check(info != document.end() && info->is_object());
        Check(scan->header == PlainHeader(*info));
    }
    return 0;
}
