// Which encoding a chart's text is in, guessed from the bytes of its header lines.
#pragma once

#include <cstddef>
#include <string_view>

namespace naming {

// The text encodings charts are read in. Auto asks for the guess; the others force one.
enum class ChartEncoding {
    Auto,
    Cp932,  // Shift_JIS as Windows has it: most charts, and the default
    Utf8,
    Cp949,  // EUC-KR and its Windows extension: Korean charts
};

// Guesses a chart's encoding from its lines, fed one at a time as the header scan reads them, so
// the guess reads no byte the scan would not. Code page 932 is what charts are written in and
// wins every doubt:
//  - UTF-8 when every line is strictly valid UTF-8 without a C1 control (U+0080-U+009F), some
//    character takes more than one byte, and the text does not read just as well as code page 932
//    (see Result);
//  - code page 949 when every byte above 0x7F pairs into a KS X 1001 character (both bytes
//    0xA1-0xFE, a cell code page 949 assigns) and either code page 932 cannot read the bytes at
//    all, or the text is mostly hangul, with more evidence asked when the bytes also read as
//    half-width katakana (see Result);
//  - code page 932 otherwise, ASCII-only text included.
// A byte-order mark is no business of this guess: the scan settles it before.
class TEncodingGuess {
  public:
    // Takes one line without its line end. cut says the line went on past these bytes: a
    // character cut in two at its end then counts for nothing.
    void FeedLine(std::string_view line, bool cut = false);

    // Cp932, Utf8 or Cp949, for the lines fed so far.
    ChartEncoding Result() const;

  private:
    void ReadUtf8(std::string_view line, bool cut);
    void ReadCp949(std::string_view line, bool cut);

    bool utf8Valid_ = true;
    bool utf8MultiByte_ = false;  // some character takes more than one byte
    bool utf8Plausible_ = false;  // some such character does not read better as code page 932
    bool cp932Valid_ = true;
    bool katakanaOnly_ = true;  // every byte above 0x7F is a half-width katakana (0xA1-0xDF)
    bool cp949Valid_ = true;
    std::size_t cp949Pairs_ = 0;    // double-byte characters read as code page 949
    std::size_t hangul_ = 0;        // of these, hangul syllables
    std::size_t commonHangul_ = 0;  // of these, common ones
};

// The guess for text given whole, its lines split at CR and LF: for tests and tools.
ChartEncoding GuessEncoding(std::string_view text);

// How many bytes of text hold whole characters as encoding reads them: a character cut off at
// the end is left out. UTF-8 and code page 949 only; for the others every byte counts.
std::size_t WholeCharacterBytes(std::string_view text, ChartEncoding encoding);

// True when every byte of text above 0x7F pairs into a KS X 1001 cell code page 949 assigns
// (both bytes 0xA1-0xFE; the user-defined rows 0xC9 and 0xFE left out).
bool IsKsX1001Text(std::string_view text);

// True when text is valid code page 932: single bytes 0x00-0x7F and 0xA1-0xDF, each double-byte
// character an assigned cell, user-defined cells included (iconv's CP932 table exactly; Windows
// also reads 0x80, 0xA0 and 0xFD-0xFF alone).
bool IsValidCp932(std::string_view text);

}  // namespace naming
