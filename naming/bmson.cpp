// Reads a bmson chart's "info" object with nlohmann-json's SAX parser, stopping right after it.
//
// Why nlohmann-json: bmson files run to megabytes of notes, and only "info" (which writers put
// near the start) names the chart. nlohmann-json (Debian's nlohmann-json3-dev, header only) has
// a SAX interface whose handler can stop the parse, and reads through any input iterator, so the
// parse pulls blocks from the ByteSource and nothing past "info" is ever read: a 50 MB chart with
// "info" first costs one 4 KiB read (bench/naming/bmson_bench). It also checks UTF-8 in strings.
// RapidJSON's SAX reader could stop as well, but Debian carries it only as an old snapshot;
// simdjson wants the whole document in one padded buffer, which means reading all 50 MB.
#include "naming/bmson.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "naming/byte_source.h"
#include "naming/chart_encoding.h"

namespace naming {

namespace {

// The first read is a page, as for BMS charts; later ones are larger, for an "info" that comes
// after a large array.
constexpr std::size_t kFirstBlockBytes = 4096;
constexpr std::size_t kNextBlockBytes = 64 * 1024;

// Pulls a chart's bytes block by block as the parser asks for them one at a time.
class BlockReader {
  public:
    explicit BlockReader(ByteSource& source) : source_(source), block_(kFirstBlockBytes) {}

    // True when every byte has been handed out; reads the next block when the current one is.
    bool AtEnd() {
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
    ByteSource& source_;
    std::vector<char> block_;
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    std::uint64_t bytesRead_ = 0;
    bool ended_ = false;
};

// An input iterator over a BlockReader; the default one is the end.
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

// The SAX handler: follows the nesting, keeps the fields of the top-level "info" object and
// stops the parse when that object ends.
class InfoHandler {
  public:
    bool null() { return Value(std::nullopt); }
    bool boolean(bool) { return Value(std::nullopt); }
    bool number_integer(Json::number_integer_t value) { return Value(std::nullopt, value); }
    bool number_unsigned(Json::number_unsigned_t value) {
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return Value(std::nullopt);
        }
        return Value(std::nullopt, static_cast<std::int64_t>(value));
    }
    bool number_float(Json::number_float_t, const Json::string_t&) { return Value(std::nullopt); }
    bool string(Json::string_t& value) { return Value(std::move(value)); }
    bool binary(Json::binary_t&) { return Value(std::nullopt); }

    bool start_object(std::size_t) {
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
    bool end_object() {
        --depth_;
        if (inInfo_ && depth_ == 1) {
            infoRead_ = true;
            return false;  // everything past "info" is left unread
        }
        return true;
    }
    bool start_array(std::size_t) {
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
    bool key(Json::string_t& name) {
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

    std::string artist, genre, title, subtitle;
    std::optional<std::int64_t> level;  // set when info.level is an integer
    bool anyField = false;              // artist, genre, title or level was there

  private:
    enum class Field { None, Artist, Genre, Title, Subtitle, Level };

    static Field FieldOf(const std::string& name) {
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

    // True when the value about to start is the top-level "info" member (the first one only).
    bool AtInfo() const { return depth_ == 1 && topIsObject_ && topKey_ == "info" && !inInfo_; }

    // A value starting at the current depth: a field's text (a value that is no string reads as
    // empty text) and, for the level, the integer it is.
    bool Value(std::optional<std::string> text, std::optional<std::int64_t> number = {}) {
        if (AtInfo()) {
            // An "info" that is no object: valid JSON, but no info object to name the chart.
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
    std::string topKey_;         // the last key of the top-level object
    Field field_ = Field::None;  // the info field whose value comes next
    bool inInfo_ = false;
    bool infoRead_ = false;
    bool broken_ = false;
};

// text cut to kMaxValueBytes, on a whole UTF-8 character.
std::string CutValue(std::string text) {
    if (text.size() > kMaxValueBytes) {
        text.resize(WholeCharacterBytes(std::string_view(text).substr(0, kMaxValueBytes),
                                        ChartEncoding::Utf8));
    }
    return text;
}

}  // namespace

TBmsScan ScanBmson(ByteSource& source) {
    BlockReader reader(source);
    InfoHandler handler;
    Json::sax_parse(SourceIterator(reader), SourceIterator(), &handler);
    if (!handler.InfoRead()) {
        throw ReadFailure(handler.Broken() ? "the bmson chart is no valid JSON"
                                           : "the bmson chart has no info object");
    }
    TBmsScan scan;
    scan.bytesRead = reader.BytesRead();
    scan.encoding = ChartEncoding::Utf8;
    scan.hasKeyword = handler.anyField;
    scan.header.Artist = CutValue(std::move(handler.artist));
    scan.header.Genre = CutValue(std::move(handler.genre));
    std::string title = std::move(handler.title);
    const std::size_t ownTitleBytes = title.size();
    if (!handler.subtitle.empty()) {
        title += ' ';
        title += handler.subtitle;
    }
    scan.header.Title = CutValue(std::move(title));
    // The cut may leave the subtitle whole, in part (the blank alone, say) or not at all.
    if (scan.header.Title.size() > ownTitleBytes) {
        scan.subtitleBytes = scan.header.Title.size() - ownTitleBytes;
    }
    // The same range as a #PLAYLEVEL in decimal.
    if (handler.level && *handler.level >= -2147483647 && *handler.level <= 2147483647) {
        const auto level = static_cast<std::int32_t>(*handler.level);
        scan.header.Level = std::to_string(level);
        scan.header.LevelStars = DrawLevelStars(level);
    } else {
        scan.header.Level = std::string(kNoLevel);
    }
    return scan;
}

}  // namespace naming
