// Fuzzes the bmson reading: fed in any pieces it must give the same header or the same failure,
// read no further than the input, never crash nor hang, give exactly what the reading through
// nlohmann-json's SAX parser gave before the reading had its own JSON reader (the same header,
// failure reason and bytes read; nesting deeper than the limit now fails with a reason of its
// own), and, for a whole valid JSON document with one "info" key, give what a plain reading of
// the parsed document gives.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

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

// The reading as it was through nlohmann-json's SAX parser (naming/bmson.cpp before it had its own
// JSON reader), with one change: an array or object opened with kMaxDepth already open stops it,
// as the nesting limit stops the reading now.
namespace reference {

constexpr int kMaxDepth = 256;
constexpr std::size_t kFirstBlockBytes = 4096;
constexpr std::size_t kNextBlockBytes = 64 * 1024;

class BlockReader {
  public:
    explicit BlockReader(naming::ByteSource& source) : source_(source), block_(kFirstBlockBytes) {}

    NOT_GUIDING bool AtEnd() {
        if (next_ < filled_) {
            return false;
        }
        if (ended_) {
            return true;
        }
        if (bytesRead_ != 0 && block_.size() < kNextBlockBytes) {
            block_.resize(kNextBlockBytes);
        }
        filled_ = source_.Read(block_.data(), block_.size());
        next_ = 0;
        bytesRead_ += filled_;
        ended_ = filled_ == 0;
        return ended_;
    }

    const char& Current() const { return block_[next_]; }
    void Advance() { ++next_; }
    std::uint64_t BytesRead() const { return bytesRead_; }

  private:
    naming::ByteSource& source_;
    std::vector<char> block_;
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    std::uint64_t bytesRead_ = 0;
    bool ended_ = false;
};

class SourceIterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    SourceIterator() = default;
    explicit SourceIterator(BlockReader& reader) : reader_(&reader) {}

    reference operator*() const { return reader_->Current(); }
    SourceIterator& operator++() {
        reader_->Advance();
        return *this;
    }
    bool operator==(const SourceIterator& other) const { return AtEnd() == other.AtEnd(); }
    bool operator!=(const SourceIterator& other) const { return !(*this == other); }

  private:
    bool AtEnd() const { return reader_ == nullptr || reader_->AtEnd(); }

    BlockReader* reader_ = nullptr;
};

using Json = nlohmann::json;

class InfoHandler {
  public:
    bool null() { return Value(std::nullopt); }
    bool boolean(bool) { return Value(std::nullopt); }
    bool number_integer(Json::number_integer_t value) { return Value(std::nullopt, value); }
    NOT_GUIDING bool number_unsigned(Json::number_unsigned_t value) {
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return Value(std::nullopt);
        }
        return Value(std::nullopt, static_cast<std::int64_t>(value));
    }
    bool number_float(Json::number_float_t, const Json::string_t&) { return Value(std::nullopt); }
    bool string(Json::string_t& value) { return Value(std::move(value)); }
    bool binary(Json::binary_t&) { return Value(std::nullopt); }

    NOT_GUIDING bool start_object(std::size_t) {
        if (depth_ == kMaxDepth) {
            tooDeep_ = true;
            return false;
        }
        if (depth_ == 0) {
            topIsObject_ = true;
        } else if (AtInfo()) {
            inInfo_ = true;
        } else if (!Value(std::nullopt)) {
            return false;
        }
        ++depth_;
        return true;
    }
    NOT_GUIDING bool end_object() {
        --depth_;
        if (inInfo_ && depth_ == 1) {
            infoRead_ = true;
            return false;
        }
        return true;
    }
    NOT_GUIDING bool start_array(std::size_t) {
        if (depth_ == kMaxDepth) {
            tooDeep_ = true;
            return false;
        }
        if (depth_ > 0 && !Value(std::nullopt)) {
            return false;
        }
        ++depth_;
        return true;
    }
    bool end_array() {
        --depth_;
        return true;
    }
    NOT_GUIDING bool key(Json::string_t& name) {
        if (depth_ == 1) {
            topKey_ = std::move(name);
        } else if (inInfo_ && depth_ == 2) {
            field_ = FieldOf(name);
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        broken_ = true;
        return false;
    }

    bool InfoRead() const { return infoRead_; }
    bool Broken() const { return broken_; }
    bool TooDeep() const { return tooDeep_; }

    std::string artist, genre, title, subtitle;
    std::optional<std::int64_t> level;
    bool anyField = false;

  private:
    enum class Field { None, Artist, Genre, Title, Subtitle, Level };

    NOT_GUIDING static Field FieldOf(const std::string& name) {
        if (name == "artist") {
            return Field::Artist;
        }
        if (name == "genre") {
            return Field::Genre;
        }
        if (name == "title") {
            return Field::Title;
        }
        if (name == "subtitle") {
            return Field::Subtitle;
        }
        if (name == "level") {
            return Field::Level;
        }
        return Field::None;
    }

    bool AtInfo() const { return depth_ == 1 && topIsObject_ && topKey_ == "info" && !inInfo_; }

    NOT_GUIDING bool Value(std::optional<std::string> text,
                           std::optional<std::int64_t> number = {}) {
        if (AtInfo()) {
            return false;
        }
        if (!inInfo_ || depth_ != 2 || field_ == Field::None) {
            return true;
        }
        std::string value = text ? std::move(*text) : std::string();
        switch (field_) {
            case Field::Artist:
                artist = std::move(value);
                break;
            case Field::Genre:
                genre = std::move(value);
                break;
            case Field::Title:
                title = std::move(value);
                break;
            case Field::Subtitle:
                subtitle = std::move(value);
                break;
            case Field::Level:
                level = number;
                break;
            case Field::None:
                break;
        }
        anyField = anyField || field_ != Field::Subtitle;
        field_ = Field::None;
        return true;
    }

    int depth_ = 0;
    bool topIsObject_ = false;
    std::string topKey_;
    Field field_ = Field::None;
    bool inInfo_ = false;
    bool infoRead_ = false;
    bool broken_ = false;
    bool tooDeep_ = false;
};

NOT_GUIDING std::string CutValue(std::string text) {
    if (text.size() > naming::kMaxValueBytes) {
        text.resize(naming::WholeCharacterBytes(
            std::string_view(text).substr(0, naming::kMaxValueBytes), naming::ChartEncoding::Utf8));
    }
    return text;
}

// What a reading gave: the scan, or the failure's reason.
struct Outcome {
    std::optional<naming::TBmsScan> scan;
    std::string failure;
};

NOT_GUIDING Outcome Scan(std::string_view chart) {
    naming::MemorySource source(chart);
    BlockReader reader(source);
    InfoHandler handler;
    Json::sax_parse(SourceIterator(reader), SourceIterator(), &handler);
    if (!handler.InfoRead()) {
        return {std::nullopt, handler.TooDeep()
                                  ? "the bmson chart nests arrays and objects more than 256 deep"
                              : handler.Broken() ? "the bmson chart is no valid JSON"
                                                 : "the bmson chart has no info object"};
    }
    naming::TBmsScan scan;
    scan.bytesRead = reader.BytesRead();
    scan.encoding = naming::ChartEncoding::Utf8;
    scan.hasKeyword = handler.anyField;
    scan.header.Artist = CutValue(std::move(handler.artist));
    scan.header.Genre = CutValue(std::move(handler.genre));
    std::string title = std::move(handler.title);
    if (!handler.subtitle.empty()) {
        title += ' ';
        title += handler.subtitle;
    }
    scan.header.Title = CutValue(std::move(title));
    if (handler.level && *handler.level >= -2147483647 && *handler.level <= 2147483647) {
        const auto level = static_cast<std::int32_t>(*handler.level);
        scan.header.Level = std::to_string(level);
        scan.header.LevelStars = naming::DrawLevelStars(level);
    } else {
        scan.header.Level = std::string(naming::kNoLevel);
    }
    return {scan, ""};
}

}  // namespace reference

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

// The scan, or nothing when it failed to read (and then, when asked, why).
std::optional<naming::TBmsScan> TryScan(naming::ByteSource& source,
                                        std::string* failure = nullptr) {
    try {
        return naming::ScanBmson(source);
    } catch (const naming::ReadFailure& error) {
        if (failure != nullptr) {
            *failure = error.what();
        }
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
    std::string failure;
    const std::optional<naming::TBmsScan> scan = TryScan(whole, &failure);
    std::uint64_t seed = size;
    for (const char c : chart) {
        seed = (seed ^ static_cast<unsigned char>(c)) * 1099511628211u;
    }
    PieceSource pieces(chart, seed);
    const std::optional<naming::TBmsScan> pieceScan = TryScan(pieces);

    Check(scan.has_value() == pieceScan.has_value());

    // The same outcome as through nlohmann-json's SAX parser, to the byte read.
    const reference::Outcome before = reference::Scan(chart);
    Check(scan.has_value() == before.scan.has_value());
    if (!scan) {
        Check(failure == before.failure);
        return 0;
    }
    Check(scan->header == before.scan->header);
    Check(scan->hasKeyword == before.scan->hasKeyword);
    Check(scan->bytesRead == before.scan->bytesRead);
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
