// Reads a bmson chart's "info" object with a small JSON reader of its own, stopping right after
// it, in memory bounded whatever the file holds.
//
// Why not a JSON library: bmson files run to megabytes of notes, and only "info" (which writers
// put near the start) names the chart, so the reading must stop where info ends and must keep
// nothing of what comes before it. nlohmann-json's SAX parser, used here before, can stop, but
// its lexer builds every string and number token whole (twice: the decoded value, and the raw
// text kept for error messages), and it also keeps every structural byte and blank between two
// strings or numbers, before the handler sees anything. Measured with nlohmann-json 3.11.2
// (bench/naming/bmson_memory, peak resident memory): a 1 GiB string before info took 2.9 GB, a
// 1 GiB number 3.2 GB, a 1 GiB title inside info 2.9 GB, 200 MB of nested "[" 510 MB; and it has
// no limit on nesting. Handing it only the bytes of info would still build a huge string inside
// info whole. RapidJSON's SAX reader also gathers a whole string before its handler sees it;
// simdjson wants the whole document in memory.
//
// So this reader validates the JSON it reads exactly as nlohmann-json did (the same strings with
// their escapes and UTF-8, numbers with the same overflow rule, literals, blanks, byte-order mark,
// and a NUL byte or the end after the top-level value) while keeping of it only: one block of the
// file, one bit per open array or object (at most kMaxDepth), the first bytes of a key (enough to
// tell the keys it looks for), the first kMaxValueBytes + 1 bytes of each info text (all that the
// cut at kMaxValueBytes needs) and the digits of a number that decide its overflow (309 at most).
// Every result a chart gave with nlohmann-json is unchanged, except for nesting deeper than
// kMaxDepth, now a read error of its own (fuzz/fuzz_bmson.cpp compares the two readings).
#include "naming/bmson.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "naming/byte_source.h"
#include "naming/chart_encoding.h"

namespace naming {

namespace {

// The first read is a page, as for BMS charts; later ones are larger, for an "info" that comes
// after a large array.
constexpr std::size_t kFirstBlockBytes = 4096;
constexpr std::size_t kNextBlockBytes = 64 * 1024;

// How many arrays and objects may be open at once, the chart's own object and info counted. A
// bmson chart nests five deep (the chart, its "sound_channels" array, a channel, its "notes"
// array, a note), and its other members and the extensions writers add go no deeper; 256 is
// fifty times that, room for any writer's own data, while the state it takes stays one bit per
// level, 32 bytes in all. Deeper is no chart but a file made to cost memory: a read error.
constexpr int kMaxDepth = 256;

// An info text keeps this many bytes: one past the cut, so that the cut knows the text went on.
constexpr std::size_t kKeptTextBytes = kMaxValueBytes + 1;

// A key keeps this many bytes: one past the longest key looked for ("subtitle").
constexpr std::size_t kKeptKeyBytes = 9;

// 2^1024 - 2^970, the least number that reads as infinity as a double (halfway between the
// greatest double and 2^1024, which rounds to even, upwards). nlohmann-json read every number that
// is no 64-bit integer with strtod and refused one that came out infinite.
constexpr std::string_view kInfinityDigits =
    "1797693134862315807937289714053034150799341327100378269361737789804449682927647509466490179775"
    "8720709633028641669288791094655554785194040263065748867150582068190890200070838367627385484581"
    "7711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699"
    "508093042880177904174497792";
static_assert(kInfinityDigits.size() == 309);

constexpr int kEnd = -1;  // what the reader gives past the last byte

const char* const kBroken = "the bmson chart is no valid JSON";
const char* const kNoInfo = "the bmson chart has no info object";

// Pulls a chart's bytes block by block as they are asked for, one at a time; a block is read only
// when a byte past the one before is needed, so that nothing past info's end is read.
class BlockReader {
  public:
    explicit BlockReader(ByteSource& source) : source_(source), block_(kFirstBlockBytes) {}

    // The next byte (0 to 255) without taking it, or kEnd past the last.
    int Peek() {
        if (next_ == filled_ && !Fill()) {
            return kEnd;
        }
        return static_cast<unsigned char>(block_[next_]);
    }

    // Takes the next byte: 0 to 255, or kEnd past the last.
    int Get() {
        const int byte = Peek();
        next_ += byte != kEnd ? 1 : 0;
        return byte;
    }

    // The bytes of the current block not yet taken (reading the next block when there are none);
    // empty only past the last byte. Take(count) takes the first count of them.
    std::string_view Available() {
        if (next_ == filled_ && !Fill()) {
            return {};
        }
        return std::string_view(block_.data() + next_, filled_ - next_);
    }
    void Take(std::size_t count) { next_ += count; }

    std::uint64_t BytesRead() const { return bytesRead_; }

  private:
    // Reads the next block; false at the end of the chart, after which nothing is read again.
    bool Fill() {
        if (ended_) {
            return false;
        }
        if (bytesRead_ != 0 && block_.size() < kNextBlockBytes) {
            block_.resize(kNextBlockBytes);
        }
        filled_ = source_.Read(block_.data(), block_.size());
        next_ = 0;
        bytesRead_ += filled_;
        ended_ = filled_ == 0;
        return !ended_;
    }

    ByteSource& source_;
    std::vector<char> block_;
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    std::uint64_t bytesRead_ = 0;
    bool ended_ = false;
};

bool IsBlank(int byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

bool IsDigit(int byte) {
    return byte >= '0' && byte <= '9';
}

// A byte that stands for itself in a JSON string: no control character, quote, backslash or
// byte of a multi-byte UTF-8 character.
bool IsPlainStringByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
}

// What info says, its texts cut to kKeptTextBytes.
struct Info {
    std::string artist, genre, title, subtitle;
    std::optional<std::int32_t> level;  // set when info.level is an integer within +-(2^31-1)
    bool anyField = false;              // artist, genre, title or level was there
};

// Reads the chart's JSON up to the end of its top-level "info" object. Each function that reads
// a value is given the value's first byte, already taken.
class InfoReader {
  public:
    explicit InfoReader(ByteSource& source) : in_(source) {
        key_.reserve(kKeptKeyBytes);
        for (std::string* text : {&info_.artist, &info_.genre, &info_.title, &info_.subtitle}) {
            text->reserve(kKeptTextBytes);
        }
    }

    // Reads up to the end of info; throws ReadFailure when the chart is no valid JSON up to
    // there, when its top-level value is no object with an "info" object, or when it nests
    // deeper than kMaxDepth before info ends.
    Info Read() {
        if (in_.Peek() == 0xEF) {
            // A UTF-8 byte-order mark, which must be whole.
            in_.Get();
            if (in_.Get() != 0xBB || in_.Get() != 0xBF) {
                Broken();
            }
        }
        const int first = NextSignificant();
        if (first == '{' && ReadTopObject()) {
            return std::move(info_);
        }
        if (first != '{') {
            SkipValue(first, 0);
        }
        // The whole document, without info: nothing but blanks may follow it, up to the end or
        // a NUL byte (which nlohmann-json took for the end).
        const int after = NextSignificant();
        if (after != kEnd && after != 0) {
            Broken();
        }
        throw ReadFailure(kNoInfo);
    }

    std::uint64_t BytesRead() const { return in_.BytesRead(); }

  private:
    enum class Field { None, Artist, Genre, Title, Subtitle, Level };

    [[noreturn]] static void Broken() { throw ReadFailure(kBroken); }

    [[noreturn]] static void TooDeep() {
        throw ReadFailure("the bmson chart nests arrays and objects more than " +
                          std::to_string(kMaxDepth) + " deep");
    }

    // Takes the blanks and then the byte after them.
    int NextSignificant() {
        int byte = in_.Get();
        while (IsBlank(byte)) {
            byte = in_.Get();
        }
        return byte;
    }

    // The top-level object, its "{" taken: true when its "info" object was read, false when the
    // object ended without one. Its first "info" member decides.
    bool ReadTopObject() {
        int byte = NextSignificant();
        if (byte == '}') {
            return false;
        }
        while (true) {
            const bool isInfo = ReadKey(byte) == "info";
            byte = NextSignificant();
            if (byte == '{' && isInfo) {
                ReadInfo();
                return true;
            }
            if (isInfo) {
                // No object: the chart has no info object, once a text, number or literal is
                // found valid (an array is no object from its "[" on).
                if (byte != '[') {
                    SkipValue(byte, 1);
                }
                throw ReadFailure(kNoInfo);
            }
            SkipValue(byte, 1);
            byte = NextSignificant();
            if (byte == '}') {
                return false;
            }
            if (byte != ',') {
                Broken();
            }
            byte = NextSignificant();
        }
    }

    // The info object, its "{" taken, up to its "}".
    void ReadInfo() {
        int byte = NextSignificant();
        if (byte == '}') {
            return;
        }
        while (true) {
            const Field field = FieldOf(ReadKey(byte));
            ReadField(field, NextSignificant());
            byte = NextSignificant();
            if (byte == '}') {
                return;
            }
            if (byte != ',') {
                Broken();
            }
            byte = NextSignificant();
        }
    }

    static Field FieldOf(std::string_view name) {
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

    // The value of an info member: a field's text (a value that is no string reads as empty
    // text) and, for the level, the integer it is. A later member of the same name wins.
    void ReadField(Field field, int first) {
        std::string* text = nullptr;
        switch (field) {
            case Field::Artist:
                text = &info_.artist;
                break;
            case Field::Genre:
                text = &info_.genre;
                break;
            case Field::Title:
                text = &info_.title;
                break;
            case Field::Subtitle:
                text = &info_.subtitle;
                break;
            case Field::Level:
            case Field::None:
                break;
        }
        if (text != nullptr) {
            text->clear();
        }
        std::optional<std::int32_t> number;
        if (first == '"') {
            ReadString(text, kKeptTextBytes);
        } else if (first == '-' || IsDigit(first)) {
            number = ReadNumber(first);
        } else {
            SkipValue(first, 2);
        }
        if (field == Field::Level) {
            info_.level = number;
        }
        info_.anyField = info_.anyField || (field != Field::None && field != Field::Subtitle);
    }

    // A member's name and its ":", the opening quote given: the name's first kKeptKeyBytes
    // bytes, which tell every key looked for from any other.
    std::string_view ReadKey(int first) {
        if (first != '"') {
            Broken();
        }
        key_.clear();
        ReadString(&key_, kKeptKeyBytes);
        if (NextSignificant() != ':') {
            Broken();
        }
        return key_;
    }

    // Any value, its first byte given, with what it holds, depth arrays and objects being open
    // around it. The arrays and objects it opens are followed one bit each.
    void SkipValue(int first, int depth) {
        const int outer = depth;
        int byte = first;
        while (true) {
            // byte starts a value.
            if (byte == '[' || byte == '{') {
                if (depth == kMaxDepth) {
                    TooDeep();
                }
                const bool array = byte == '[';
                isArray_[static_cast<std::size_t>(depth)] = array;
                ++depth;
                byte = NextSignificant();
                if (byte != (array ? ']' : '}')) {
                    if (!array) {
                        ReadKey(byte);
                        byte = NextSignificant();
                    }
                    continue;
                }
                --depth;
            } else {
                SkipScalar(byte);
            }
            // A value ended: close what ends with it, up to the next value.
            while (true) {
                if (depth == outer) {
                    return;
                }
                const bool array = isArray_[static_cast<std::size_t>(depth - 1)];
                byte = NextSignificant();
                if (byte == (array ? ']' : '}')) {
                    --depth;
                    continue;
                }
                if (byte != ',') {
                    Broken();
                }
                byte = NextSignificant();
                if (!array) {
                    ReadKey(byte);
                    byte = NextSignificant();
                }
                break;
            }
        }
    }

    // A string, number or literal, its first byte given.
    void SkipScalar(int first) {
        switch (first) {
            case '"':
                ReadString(nullptr, 0);
                return;
            case 't':
                ExpectLiteral("rue");
                return;
            case 'f':
                ExpectLiteral("alse");
                return;
            case 'n':
                ExpectLiteral("ull");
                return;
            default:
                if (first == '-' || IsDigit(first)) {
                    ReadNumber(first);
                    return;
                }
                Broken();
        }
    }

    void ExpectLiteral(std::string_view rest) {
        for (const char c : rest) {
            if (in_.Get() != c) {
                Broken();
            }
        }
    }

    // A string, its opening quote taken, up to its closing quote. Its text, decoded, is added to
    // keep (when given) up to keepBytes bytes; the rest is checked and dropped. Refuses what
    // nlohmann-json refused: a control character, an unknown escape, a \u without four hex
    // digits or with a lone surrogate, and a byte that is no well-formed UTF-8 (RFC 3629).
    void ReadString(std::string* keep, std::size_t keepBytes) {
        auto add = [&](std::string_view bytes) {
            if (keep != nullptr && keep->size() < keepBytes) {
                keep->append(bytes.substr(0, keepBytes - keep->size()));
            }
        };
        auto addByte = [&](int byte) {
            const char c = static_cast<char>(byte);
            add(std::string_view(&c, 1));
        };
        while (true) {
            // The bytes that stand for themselves, a block's worth at a time.
            const std::string_view available = in_.Available();
            std::size_t plain = 0;
            while (plain < available.size() && IsPlainStringByte(available[plain])) {
                ++plain;
            }
            if (plain > 0) {
                add(available.substr(0, plain));
                in_.Take(plain);
                continue;
            }
            const int byte = in_.Get();
            if (byte == '"') {
                return;
            }
            if (byte == '\\') {
                ReadEscape(addByte);
                continue;
            }
            // A byte above 0x7F leads a multi-byte character: the ranges its next bytes must be
            // in, the first of them narrower after E0, ED, F0 and F4.
            int length = 0;
            int low = 0x80, high = 0xBF;
            if (byte >= 0xC2 && byte <= 0xDF) {
                length = 2;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                length = 3;
                low = byte == 0xE0 ? 0xA0 : 0x80;
                high = byte == 0xED ? 0x9F : 0xBF;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                length = 4;
                low = byte == 0xF0 ? 0x90 : 0x80;
                high = byte == 0xF4 ? 0x8F : 0xBF;
            } else {
                // The end, a control character, or 80-C1, F5-FF.
                Broken();
            }
            addByte(byte);
            for (int i = 1; i < length; ++i) {
                const int next = in_.Get();
                if (next < low || next > high) {
                    Broken();
                }
                addByte(next);
                low = 0x80;
                high = 0xBF;
            }
        }
    }

    // An escape, its backslash taken: adds the bytes it stands for.
    template <typename AddByte>
    void ReadEscape(AddByte& addByte) {
        const int byte = in_.Get();
        switch (byte) {
            case '"':
            case '\\':
            case '/':
                addByte(byte);
                return;
            case 'b':
                addByte('\b');
                return;
            case 'f':
                addByte('\f');
                return;
            case 'n':
                addByte('\n');
                return;
            case 'r':
                addByte('\r');
                return;
            case 't':
                addByte('\t');
                return;
            case 'u':
                break;
            default:
                Broken();
        }
        std::uint32_t codePoint = ReadHex4();
        if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) {
            Broken();
        }
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
            if (in_.Get() != '\\' || in_.Get() != 'u') {
                Broken();
            }
            const std::uint32_t low = ReadHex4();
            if (low < 0xDC00 || low > 0xDFFF) {
                Broken();
            }
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
        }
        if (codePoint < 0x80) {
            addByte(static_cast<int>(codePoint));
        } else if (codePoint < 0x800) {
            addByte(static_cast<int>(0xC0 | (codePoint >> 6)));
            addByte(static_cast<int>(0x80 | (codePoint & 0x3F)));
        } else if (codePoint < 0x10000) {
            addByte(static_cast<int>(0xE0 | (codePoint >> 12)));
            addByte(static_cast<int>(0x80 | ((codePoint >> 6) & 0x3F)));
            addByte(static_cast<int>(0x80 | (codePoint & 0x3F)));
        } else {
            addByte(static_cast<int>(0xF0 | (codePoint >> 18)));
            addByte(static_cast<int>(0x80 | ((codePoint >> 12) & 0x3F)));
            addByte(static_cast<int>(0x80 | ((codePoint >> 6) & 0x3F)));
            addByte(static_cast<int>(0x80 | (codePoint & 0x3F)));
        }
    }

    // The four hex digits of a \u escape.
    std::uint32_t ReadHex4() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const int byte = in_.Get();
            std::uint32_t digit = 0;
            if (IsDigit(byte)) {
                digit = static_cast<std::uint32_t>(byte - '0');
            } else if (byte >= 'A' && byte <= 'F') {
                digit = static_cast<std::uint32_t>(byte - 'A' + 10);
            } else if (byte >= 'a' && byte <= 'f') {
                digit = static_cast<std::uint32_t>(byte - 'a' + 10);
            } else {
                Broken();
            }
            value = value << 4 | digit;
        }
        return value;
    }

    // A number, its first byte given; the byte after it is looked at, not taken. Refuses what
    // nlohmann-json refused: no number by JSON's grammar, or one whose magnitude reads as
    // infinity as a double. Gives the integer it is when it has no fraction nor exponent and is
    // within +-(2^31-1) (nlohmann-json read any 64-bit integer; the level takes no more).
    std::optional<std::int32_t> ReadNumber(int first) {
        constexpr std::int64_t kCountCap = std::int64_t{1} << 60;
        const bool negative = first == '-';
        int byte = negative ? in_.Get() : first;

        // The significant digits (from the first that is not 0) as far as they can decide
        // between finite and infinite, and where the decimal point falls among them: the number
        // is 0.d1d2d3... times 10 to the power point + exponent.
        std::array<char, kInfinityDigits.size()> digits{};
        std::size_t kept = 0;
        std::int64_t point = 0;
        std::uint64_t integer = 0;  // the integer part, while within the level's range
        bool inFraction = false;
        auto digit = [&](int d) {
            if (kept == 0 && d == '0') {
                point -= inFraction && point > -kCountCap ? 1 : 0;
                return;
            }
            if (kept < digits.size()) {
                digits[kept++] = static_cast<char>(d);
            }
            point += !inFraction && point < kCountCap ? 1 : 0;
        };

        if (!IsDigit(byte)) {
            Broken();
        }
        integer = static_cast<std::uint64_t>(byte - '0');
        digit(byte);
        if (byte != '0') {
            while (IsDigit(in_.Peek())) {
                byte = in_.Get();
                integer = integer * 10 + static_cast<std::uint64_t>(byte - '0');
                integer = integer > 0xFFFFFFFFu ? 0xFFFFFFFFu + std::uint64_t{1} : integer;
                digit(byte);
            }
        }
        bool isInteger = true;
        if (in_.Peek() == '.') {
            in_.Get();
            isInteger = false;
            inFraction = true;
            if (!IsDigit(in_.Peek())) {
                Broken();
            }
            while (IsDigit(in_.Peek())) {
                digit(in_.Get());
            }
        }
        std::int64_t exponent = 0;
        if (in_.Peek() == 'e' || in_.Peek() == 'E') {
            in_.Get();
            isInteger = false;
            bool negativeExponent = false;
            if (in_.Peek() == '+' || in_.Peek() == '-') {
                negativeExponent = in_.Get() == '-';
            }
            if (!IsDigit(in_.Peek())) {
                Broken();
            }
            while (IsDigit(in_.Peek())) {
                const int digitValue = in_.Get() - '0';
                exponent = exponent < kCountCap / 10 ? exponent * 10 + digitValue : kCountCap;
            }
            exponent = negativeExponent ? -exponent : exponent;
        }

        // 10^308 <= kInfinityDigits < 10^309: a number of magnitude 0.d1d2... times 10^309 reads
        // as infinity when its digits are no less than those; at a smaller power it is finite,
        // at a greater one infinite.
        const std::int64_t magnitude = point + exponent;
        const auto digitCount = static_cast<std::int64_t>(kInfinityDigits.size());
        if (kept > 0 && magnitude >= digitCount) {
            if (magnitude > digitCount) {
                Broken();
            }
            std::size_t i = 0;
            while (i < kInfinityDigits.size() &&
                   (i < kept ? digits[i] : '0') == kInfinityDigits[i]) {
                ++i;
            }
            if (i == kInfinityDigits.size() || (i < kept ? digits[i] : '0') > kInfinityDigits[i]) {
                Broken();
            }
        }
        if (!isInteger || integer > 2147483647) {
            return std::nullopt;
        }
        const auto value = static_cast<std::int32_t>(integer);
        return negative ? -value : value;
    }

    BlockReader in_;
    Info info_;
    std::string key_;                 // the current key's first kKeptKeyBytes bytes
    std::bitset<kMaxDepth> isArray_;  // for each open array or object, whether it is an array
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
    InfoReader reader(source);
    Info info = reader.Read();
    TBmsScan scan;
    scan.bytesRead = reader.BytesRead();
    scan.encoding = ChartEncoding::Utf8;
    scan.hasKeyword = info.anyField;
    // Each text holds its first kKeptTextBytes bytes, one past the cut: joined and cut, they
    // give what the whole texts gave.
    scan.header.Artist = CutValue(std::move(info.artist));
    scan.header.Genre = CutValue(std::move(info.genre));
    std::string title = std::move(info.title);
    const std::size_t ownTitleBytes = title.size();
    if (!info.subtitle.empty()) {
        title += ' ';
        title += info.subtitle;
    }
    scan.header.Title = CutValue(std::move(title));
    // The cut may leave the subtitle whole, in part (the blank alone, say) or not at all.
    if (scan.header.Title.size() > ownTitleBytes) {
        scan.subtitleBytes = scan.header.Title.size() - ownTitleBytes;
    }
    // The same range as a #PLAYLEVEL in decimal.
    if (info.level) {
        scan.header.Level = std::to_string(*info.level);
        scan.header.LevelStars = DrawLevelStars(*info.level);
    } else {
        scan.header.Level = std::string(kNoLevel);
    }
    return scan;
}

}  // namespace naming
