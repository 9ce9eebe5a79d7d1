// Reads the four header values of a BMS chart and draws its level as stars.
#include "naming/bms_header.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "naming/bms_scanner.h"
#include "naming/byte_source.h"
#include "naming/utf8.h"

namespace naming {

namespace {

constexpr char kCr = '\x0D';
constexpr char kLf = '\x0A';
constexpr char kEndOfInput = '\x1A';

// True when one of the eight bytes of word is byte.
bool HoldsByte(std::uint64_t word, unsigned char byte) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    const std::uint64_t x = word ^ (kOnes * byte);
    return ((x - kOnes) & ~x & (kOnes * 0x80)) != 0;
}

// The first of CR, LF and the end-of-input mark in [from, end), or end. Eight bytes are tested
// at a time: header lines are short, and a memchr call for each of the three bytes on each line
// would cost more than it saves (as would searching a whole block for the mark, when the header
// ends a few lines in).
const char* FindLineEnd(const char* from, const char* end) {
    while (end - from >= 8) {
        std::uint64_t word;
        std::memcpy(&word, from, sizeof word);
        if (HoldsByte(word, kCr) || HoldsByte(word, kLf) || HoldsByte(word, kEndOfInput)) {
            break;
        }
        from += 8;
    }
    for (; from != end; ++from) {
        if (*from == kCr || *from == kLf || *from == kEndOfInput) {
            return from;
        }
    }
    return end;
}

constexpr std::string_view kBlackStar = "\x81\x9A";  // ★
constexpr std::string_view kWhiteStar = "\x81\x99";  // ☆

// Most charts have their header in the first few hundred bytes: the first read stays as small
// as a single page so that such a chart costs one page of copying, later reads are larger so a
// chart without a header (or with one long line) is crossed in few calls.
constexpr std::size_t kFirstBlockBytes = kFirstReadBytes;
constexpr std::size_t kNextBlockBytes = 64 * 1024;

struct TKeyword {
    std::string_view word;
    std::string TBmsHeader::*field;
};

constexpr std::array<TKeyword, 4> kKeywords{{
    {"#ARTIST", &TBmsHeader::Artist},
    {"#GENRE", &TBmsHeader::Genre},
    {"#TITLE", &TBmsHeader::Title},
    {"#PLAYLEVEL", &TBmsHeader::Level},
}};

// True when line begins with keyword, only a-z folded to upper case.
bool StartsWithKeyword(std::string_view line, std::string_view keyword) {
    if (line.size() < keyword.size()) {
        return false;
    }
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        char c = line[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c != keyword[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool THeaderScanner::Feed(std::string_view bytes) {
    if (done_ || bytes.empty()) {
        return !done_;
    }
    const char* next = bytes.data();
    const char* const end = next + bytes.size();
    next = SkipByteOrderMark(next, end);
    if (afterCr_ && next != end) {
        afterCr_ = false;
        if (*next == kLf) {
            ++next;
        }
    }
    while (next != end) {
        const char* lineEnd = FindLineEnd(next, end);
        if (lineEnd == end) {
            AppendToLine({next, static_cast<std::size_t>(end - next)});
            break;
        }
        std::string_view piece(next, static_cast<std::size_t>(lineEnd - next));
        if (*lineEnd == kEndOfInput) {
            // The chart ends at the mark: what stands before it is its last line.
            AppendToLine(piece);
            Finish();
            done_ = true;
            return false;
        }
        if (lineBytes_ == 0) {
            EndLine(piece.substr(0, kKeptLineBytes), piece.size() > kKeptLineBytes);
        } else {
            AppendToLine(piece);
            EndLine({line_.data(), lineBytes_}, lineCut_);
            lineBytes_ = 0;
            lineCut_ = false;
        }
        if (done_) {
            return false;
        }
        next = lineEnd + 1;
        if (*lineEnd == kCr) {
            // CR LF is one line end; a CR at the end of the piece leaves the LF to the next one.
            if (next == end) {
                afterCr_ = true;
            } else if (*next == kLf) {
                ++next;
            }
        }
    }
    return !done_;
}

void THeaderScanner::Finish() {
    if (done_) {
        return;
    }
    if (bomBytes_ != 0 && !bomSettled_) {
        // The input ended inside what could have been a byte-order mark: its bytes are text.
        bomSettled_ = true;
        AppendToLine(kByteOrderMark.substr(0, bomBytes_));
    }
    if (lineBytes_ != 0) {
        EndLine({line_.data(), lineBytes_}, lineCut_);
        lineBytes_ = 0;
        lineCut_ = false;
    }
}

const char* THeaderScanner::SkipByteOrderMark(const char* next, const char* end) {
    while (!bomSettled_ && next != end) {
        if (*next != kByteOrderMark[bomBytes_]) {
            // No mark after all: the bytes taken for one are the first line's.
            bomSettled_ = true;
            AppendToLine(kByteOrderMark.substr(0, bomBytes_));
            break;
        }
        ++next;
        if (++bomBytes_ == kByteOrderMark.size()) {
            bomSettled_ = true;
            hasByteOrderMark_ = true;
        }
    }
    return next;
}

void THeaderScanner::AppendToLine(std::string_view bytes) {
    std::size_t room = kKeptLineBytes - lineBytes_;
    std::size_t count = std::min(room, bytes.size());
    std::memcpy(line_.data() + lineBytes_, bytes.data(), count);
    lineBytes_ += count;
    lineCut_ = lineCut_ || count < bytes.size();
}

void THeaderScanner::EndLine(std::string_view line, bool cut) {
    guess_.FeedLine(line, cut);
    // Every keyword begins with "#" and a letter of its own: a line is compared in full with
    // one keyword at most.
    if (line.size() < 2 || line.front() != '#') {
        return;
    }
    const char letter =
        line[1] >= 'a' && line[1] <= 'z' ? static_cast<char>(line[1] - 'a' + 'A') : line[1];
    for (std::size_t k = 0; k < kKeywords.size(); ++k) {
        const TKeyword& keyword = kKeywords[k];
        if (keyword.word[1] != letter || !StartsWithKeyword(line, keyword.word)) {
            continue;
        }
        hasKeyword_ = true;
        // The one byte after the keyword is its separator, whatever it is.
        std::size_t start = keyword.word.size() + 1;
        std::string& field = header_.*keyword.field;
        if (line.size() > start) {
            field.assign(line.substr(start, kMaxValueBytes));
        } else {
            field.clear();
        }
        valueCut_[k] = cut || line.size() > start + kMaxValueBytes;
        if (keyword.field == &TBmsHeader::Level) {
            if (std::optional<std::int32_t> level = ConvertLevel(field)) {
                header_.LevelStars = DrawLevelStars(*level);
            } else {
                field.assign(kNoLevel);
                header_.LevelStars.clear();
            }
        }
    }
    if (!header_.Artist.empty() && !header_.Genre.empty() && !header_.Title.empty() &&
        !header_.Level.empty()) {
        done_ = true;
    }
}

ChartEncoding THeaderScanner::Encoding() const {
    return hasByteOrderMark_ ? ChartEncoding::Utf8 : guess_.Result();
}

void THeaderScanner::CutValuesAtCharacters(ChartEncoding encoding) {
    for (std::size_t k = 0; k < kKeywords.size(); ++k) {
        if (valueCut_[k]) {
            std::string& field = header_.*kKeywords[k].field;
            field.resize(WholeCharacterBytes(field, encoding));
        }
    }
}

std::optional<std::int32_t> ConvertLevel(std::string_view levelText) {
    std::string_view text = levelText.substr(0, levelText.find('\0'));
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) {
        return std::nullopt;
    }
    if (text[i] == '$') {
        ++i;
        if (i == text.size()) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        int significant = 0;
        for (; i < text.size(); ++i) {
            int digit = HexValue(text[i]);
            if (digit < 0) {
                return std::nullopt;
            }
            if (value == 0 && digit == 0) {
                continue;
            }
            if (++significant > 8) {
                return std::nullopt;
            }
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        // The 32 bits are a two's complement number: $FFFFFFFF is -1.
        return static_cast<std::int32_t>(value);
    }
    bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') {
        ++i;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        if (value > 2147483647) {
            return std::nullopt;
        }
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::string DrawLevelStars(std::int32_t level) {
    const std::int64_t cap = static_cast<std::int64_t>(kMaxLevelStars);
    const std::int64_t n = level;
    const std::int64_t black = std::clamp<std::int64_t>(n, 0, cap);
    const std::int64_t white = n < 6 ? std::min(6 - n, cap - black) : 0;
    std::string stars;
    stars.reserve(static_cast<std::size_t>(black + white) * kBlackStar.size());
    for (std::int64_t i = 0; i < black; ++i) {
        stars.append(kBlackStar);
    }
    for (std::int64_t i = 0; i < white; ++i) {
        stars.append(kWhiteStar);
    }
    return stars;
}

std::size_t MemorySource::Read(char* buffer, std::size_t size) {
    const std::size_t count = std::min(size, rest_.size());
    std::memcpy(buffer, rest_.data(), count);
    rest_.remove_prefix(count);
    return count;
}

TBmsScan ScanBmsHeader(ByteSource& source, ChartEncoding encoding) {
    THeaderScanner scanner;
    std::uint64_t bytesRead = 0;
    std::array<char, kFirstBlockBytes> firstBlock;
    std::vector<char> nextBlock;
    char* block = firstBlock.data();
    std::size_t blockBytes = firstBlock.size();
    for (;;) {
        const std::size_t got = source.Read(block, blockBytes);
        if (got == 0) {
            break;
        }
        bytesRead += got;
        if (!scanner.Feed({block, got})) {
            break;
        }
        if (nextBlock.empty()) {
            nextBlock.resize(kNextBlockBytes);
            block = nextBlock.data();
            blockBytes = nextBlock.size();
        }
    }
    scanner.Finish();
    TBmsScan scan;
    scan.encoding = encoding == ChartEncoding::Auto ? scanner.Encoding() : encoding;
    scanner.CutValuesAtCharacters(scan.encoding);
    scan.hasKeyword = scanner.HasKeyword();
    scan.header = scanner.TakeHeader();
    scan.bytesRead = bytesRead;
    return scan;
}

TBmsScan ScanBmsHeaderBytes(std::string_view chartBytes, ChartEncoding encoding) {
    MemorySource source(chartBytes);
    return ScanBmsHeader(source, encoding);
}

}  // namespace naming
