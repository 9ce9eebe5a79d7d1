// The line-by-line header scan behind ReadBmsHeader, fed with a chart's bytes piece by piece.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "naming/bms_header.h"
#include "naming/chart_encoding.h"

namespace naming {

// Collects the header from a chart's bytes as they arrive, keeping at most one line's usable
// prefix, so any input is scanned in constant memory whatever the length of its lines. CR LF, a
// lone CR and a lone LF each end a line (so LF CR is two); a UTF-8 byte-order mark at the very
// start is no part of the first line; a 0x1A ends the input.
class THeaderScanner {
  public:
    // Takes the next bytes of the chart; false once no further byte can change the header.
    bool Feed(std::string_view bytes);

    // Marks the end of the input; a last line without a line end still counts.
    void Finish();

    // True once the scan has stopped: all four values known, or a 0x1A reached.
    bool Done() const { return done_; }

    // True when the chart began with a UTF-8 byte-order mark (which no line holds).
    bool HasByteOrderMark() const { return hasByteOrderMark_; }

    const TBmsHeader& Header() const { return header_; }

    // True once a line has held one of the four keywords, with a value or without.
    bool HasKeyword() const { return hasKeyword_; }

    // The encoding the lines read so far are in: UTF-8 after a byte-order mark, else the guess
    // from every line the scan ended (see TEncodingGuess).
    ChartEncoding Encoding() const;

    // Drops from each value cut at kMaxValueBytes the bytes of a character that the cut split,
    // as encoding reads them. Code page 932 values keep every byte: their names stay as they are.
    void CutValuesAtCharacters(ChartEncoding encoding);

    TBmsHeader TakeHeader() { return std::move(header_); }

  private:
    // Longest keyword, its separator and a full value: no byte past these can reach a field.
    static constexpr std::size_t kKeptLineBytes = 10 + 1 + kMaxValueBytes;

    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

    // Steps over the byte-order mark at the very start of the input, which may arrive split
    // across pieces; returns where the piece's text begins.
    const char* SkipByteOrderMark(const char* next, const char* end);
    void AppendToLine(std::string_view bytes);
    // Reads one line: line holds at most kKeptLineBytes of it, cut says it went on.
    void EndLine(std::string_view line, bool cut);

    TBmsHeader header_;
    std::array<char, kKeptLineBytes> line_;  // only the first lineBytes_ are ever read
    std::size_t lineBytes_ = 0;  // kept bytes of the unfinished line (all of them, up to the cap)
    bool lineCut_ = false;       // the unfinished line has more bytes than were kept
    bool afterCr_ = false;       // the previous piece ended with a CR: a leading LF is its line end
    std::size_t bomBytes_ = 0;   // bytes of the byte-order mark matched so far at the start
    bool bomSettled_ = false;    // the start of the input is known to hold a mark or not
    bool hasByteOrderMark_ = false;
    bool hasKeyword_ = false;
    std::array<bool, 4> valueCut_{};  // Artist, Genre, Title, Level: cut at kMaxValueBytes
    TEncodingGuess guess_;
    bool done_ = false;
};

}  // namespace naming
