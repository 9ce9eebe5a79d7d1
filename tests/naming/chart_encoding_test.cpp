// The chart encoding guess over header texts written byte for byte: what stays code page 932
// (the default, whatever else the bytes could be), what is UTF-8 and what is code page 949.
#include "naming/chart_encoding.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/naming/chart_files.h"

namespace {

using naming::ChartEncoding;
using naming_test::EncodingName;
using naming_test::Hex;

struct GuessCase {
    std::string name;
    std::string text;  // header lines, split at CR and LF
    ChartEncoding expected;
};

void PrintTo(const GuessCase& row, std::ostream* out) {
    *out << row.name;
}

class GuessTest : public testing::TestWithParam<GuessCase> {};

TEST_P(GuessTest, GuessesEncoding) {
    const GuessCase& row = GetParam();
    EXPECT_STREQ(EncodingName(naming::GuessEncoding(row.text)), EncodingName(row.expected))
        << Hex(row.text);
}

auto RowName = [](const auto& info) { return info.param.name; };

// Code page 932 wins every doubt: text that reads as Japanese in it stays Japanese.
INSTANTIATE_TEST_SUITE_P(
    StaysCp932, GuessTest,
    testing::Values(
        GuessCase{"Empty", "", ChartEncoding::Cp932},
        GuessCase{"AsciiOnly", "#TITLE Song\r\n#ARTIST a\r\n", ChartEncoding::Cp932},
        // ｱｲｳｴ: also KS X 1001 hangul 굉낫, two rare syllables.
        GuessCase{"HalfWidthKatakanaAiue", "#TITLE \xB1\xB2\xB3\xB4", ChartEncoding::Cp932},
        // ｽﾀｲﾙ: also hangul 습꾸.
        GuessCase{"HalfWidthKatakanaStyle", "#TITLE \xBD\xC0\xB2\xD9", ChartEncoding::Cp932},
        // ｸﾞﾗﾝﾄﾞ: the sound marks make it no code page 949 text.
        GuessCase{"HalfWidthKatakanaWithSoundMarks", "#TITLE \xB8\xDE\xD7\xDD\xC4\xDE",
                  ChartEncoding::Cp932},
        // ﾐｸ: also valid UTF-8, "и".
        GuessCase{"HalfWidthKatakanaValidUtf8", "#TITLE \xD0\xB8", ChartEncoding::Cp932},
        // ｴﾙ: also the common syllable 다, but one syllable is too little.
        GuessCase{"HalfWidthKatakanaOneCommonSyllable", "#TITLE \xB4\xD9", ChartEncoding::Cp932},
        // 金 in KS X 1001 hanja is ﾑﾑ in code page 932: not hangul, so code page 932.
        GuessCase{"HanjaThatReadsAsKatakana", "#TITLE \xD1\xD1", ChartEncoding::Cp932},
        // 東方
        GuessCase{"KanjiOnly", "#TITLE \x93\x8C\x95\xFB", ChartEncoding::Cp932},
        // 閾値: valid UTF-8 too ("臒l"), the kanji's second byte an ASCII letter.
        GuessCase{"KanjiValidUtf8", "#TITLE \xE8\x87\x92\x6C", ChartEncoding::Cp932},
        // 恋はどう? feat. ﾐｸ
        GuessCase{"MixedJapaneseAndAscii",
                  "#TITLE \x97\xF6\x82\xCD\x82\xC7\x82\xA4? feat. \xD0\xB8\r\n#ARTIST DJ",
                  ChartEncoding::Cp932},
        // Half-width katakana beside Latin letters whose pairs read as UTF-8 letters of other
        // scripts: DJﾐｸ would be "DJи", ﾐｸMix "иMix", ﾏｲLove the Greek "ϲLove".
        GuessCase{"KatakanaAfterLatinReadsAsCyrillic", "#ARTIST DJ\xD0\xB8", ChartEncoding::Cp932},
        GuessCase{"KatakanaBeforeLatinReadsAsCyrillic", "#TITLE \xD0\xB8Mix", ChartEncoding::Cp932},
        GuessCase{"KatakanaBeforeLatinReadsAsGreek", "#TITLE \xCF\xB2Love", ChartEncoding::Cp932},
        // Aﾂ院: valid UTF-8 beside a letter too, "A", U+0089 and "@", but no text holds a C1
        // control.
        GuessCase{"KatakanaBeforeKanjiReadsAsC1Control", "#TITLE A\xC2\x89\x40",
                  ChartEncoding::Cp932},
        GuessCase{"BrokenEverywhere", "#TITLE \x80\xFF", ChartEncoding::Cp932},
        GuessCase{"Utf8Overlong", "#TITLE \xC0\xAF", ChartEncoding::Cp932},
        GuessCase{"Utf8Surrogate", "#TITLE \xED\xA0\x80", ChartEncoding::Cp932},
        // A UTF-8 character on one line and broken UTF-8 on another: not UTF-8.
        GuessCase{"Utf8BrokenOnOtherLine", "#TITLE Zo\xC3\xAB\r\n#ARTIST \x82\xA0",
                  ChartEncoding::Cp932},
        // Code page 949's user-defined row is no text every converter reads.
        GuessCase{"Cp949UserDefinedRow", "#TITLE \xC9\xA1\xC9\xA2", ChartEncoding::Cp932}),
    RowName);

INSTANTIATE_TEST_SUITE_P(
    Utf8, GuessTest,
    testing::Values(
        // あいう
        GuessCase{"Japanese", "#TITLE \xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", ChartEncoding::Utf8},
        // あい: valid code page 932 as well, yet no letter runs into it.
        GuessCase{"JapaneseAlsoValidCp932", "#TITLE \xE3\x81\x82\xE3\x81\x84", ChartEncoding::Utf8},
        // Zoë: ë is ﾃｫ in code page 932, but it stands beside a letter.
        GuessCase{"AccentedLetter", "#ARTIST Zo\xC3\xAB", ChartEncoding::Utf8},
        // Straße: ß (C3 9F) would start a code page 932 double-byte character with "e".
        GuessCase{"SharpSBesideLetter",
                  "#ARTIST Stra\xC3\x9F"
                  "e",
                  ChartEncoding::Utf8},
        // é, ö and ú are katakana pairs in code page 932 (ﾃｩ, ﾃｶ, ﾃｺ), but Latin letters beside
        // Latin letters.
        GuessCase{"AccentedLetterAtWordEnd", "#ARTIST Beyonc\xC3\xA9", ChartEncoding::Utf8},
        GuessCase{"AccentedLetterInsideWord", "#ARTIST Mot\xC3\xB6rhead", ChartEncoding::Utf8},
        // Ñandú: Ñ (C3 91) is no katakana pair, ú (C3 BA) is.
        GuessCase{"AccentedLettersAtBothEnds",
                  "#TITLE \xC3\x91"
                  "and\xC3\xBA",
                  ChartEncoding::Utf8},
        // É (C3 89) is no katakana pair.
        GuessCase{"AccentedCapitalAlone", "#TITLE \xC3\x89", ChartEncoding::Utf8},
        // 한국
        GuessCase{"Hangul", "#TITLE \xED\x95\x9C\xEA\xB5\xAD", ChartEncoding::Utf8},
        GuessCase{"Emoji", "#TITLE \xF0\x9F\x8E\xB5", ChartEncoding::Utf8},
        // ﾐｸ alone would be code page 932; a plain UTF-8 character elsewhere settles it.
        GuessCase{"KatakanaPairWithOtherUtf8", "#TITLE \xD0\xB8\r\n#ARTIST \xE3\x81\x82",
                  ChartEncoding::Utf8}),
    RowName);

INSTANTIATE_TEST_SUITE_P(
    Cp949, GuessTest,
    testing::Values(
        // 안녕하세요
        GuessCase{"Hangul", "#TITLE \xBE\xC8\xB3\xE7\xC7\xCF\xBC\xBC\xBF\xE4",
                  ChartEncoding::Cp949},
        // 한국: ﾇﾑｱｹ in code page 932, but two common syllables.
        GuessCase{"HangulThatReadsAsKatakana", "#TITLE \xC7\xD1\xB1\xB9", ChartEncoding::Cp949},
        // 김민수 and an English title
        GuessCase{"HangulArtistAsciiTitle", "#ARTIST \xB1\xE8\xB9\xCE\xBC\xF6\r\n#TITLE Love",
                  ChartEncoding::Cp949},
        // 雪花 [Another]: hanja only, which code page 932 cannot read (FC A3).
        GuessCase{"HanjaCp932CannotRead", "#TITLE \xE0\xE4\xFC\xA3 [Another]",
                  ChartEncoding::Cp949},
        // Hangul over several LF-only lines with a symbol: 사랑 ♥ / 노래
        GuessCase{"HangulWithSymbol", "#TITLE \xBB\xE7\xB6\xFB \xA2\xBE\n#GENRE \xB3\xEB\xB7\xA1",
                  ChartEncoding::Cp949}),
    RowName);

TEST(GuessCutLines, CharacterCutAtTheEndOfACutLineCountsForNothing) {
    struct Row {
        const char* name;
        std::string line;
        ChartEncoding whole;  // the line complete as given
        ChartEncoding cut;    // the line cut after these bytes
    };
    const std::vector<Row> rows{
        // あい then E3 81 of a third character: broken UTF-8 but valid code page 932 when whole.
        {"Utf8", "\xE3\x81\x82\xE3\x81\x84\xE3\x81", ChartEncoding::Cp932, ChartEncoding::Utf8},
        // 한국 then C7 of a third syllable.
        {"Cp949", "\xC7\xD1\xB1\xB9\xBE\xC8\xC7", ChartEncoding::Cp932, ChartEncoding::Cp949},
    };
    for (const Row& row : rows) {
        naming::TEncodingGuess whole;
        whole.FeedLine(row.line);
        naming::TEncodingGuess cut;
        cut.FeedLine(row.line, true);
        EXPECT_STREQ(EncodingName(whole.Result()), EncodingName(row.whole)) << row.name;
        EXPECT_STREQ(EncodingName(cut.Result()), EncodingName(row.cut)) << row.name;
    }
}

}  // namespace
