// Chart texts as UTF-8 and the byte rules of the encoding guess, held against the system's own
// converters: what the guess takes for code page 932 or 949 text must convert, and the UTF-8
// look-alikes of names must be what their code page 932 forms convert to.
#include "host/chart_text.h"

#include <gtest/gtest.h>

#include <string>

#include "host/cp932.h"
#include "naming/chart_encoding.h"
#include "naming/reserved_chars.h"
#include "tests/support/hex.h"

namespace {

using naming::ChartEncoding;

struct TextRow {
    const char* label;
    std::string text;
    ChartEncoding encoding;
    std::string utf8;
};

class ChartText : public testing::TestWithParam<TextRow> {};

TEST_P(ChartText, ConvertsToUtf8) {
    const TextRow& row = GetParam();
    EXPECT_EQ(Hex(host::ChartTextToUtf8(row.text, row.encoding)), Hex(row.utf8));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ChartText,
    testing::Values(
        // 한국
        TextRow{"Cp949Hangul", "\xC7\xD1\xB1\xB9", ChartEncoding::Cp949,
                "\xED\x95\x9C\xEA\xB5\xAD"},
        // 雪花
        TextRow{"Cp949Hanja", "\xE0\xE4\xFC\xA3", ChartEncoding::Cp949, "\xE9\x9B\xAA\xE8\x8A\xB1"},
        // 똠 is in code page 949's extension, beyond KS X 1001.
        TextRow{"Cp949Extension", "\x8C\x63", ChartEncoding::Cp949, "\xEB\x98\xA0"},
        TextRow{"Cp949LoneLeadBeforeAscii",
                "\xC7"
                "A\xC7",
                ChartEncoding::Cp949,
                "\xFF"
                "A\xFF"},
        TextRow{"Cp949ByteFF", "a\xFF", ChartEncoding::Cp949, "a\xFF"},
        // あ and ｱ
        TextRow{"Cp932", "\x82\xA0\xB1", ChartEncoding::Cp932, "\xE3\x81\x82\xEF\xBD\xB1"},
        TextRow{"Cp932LoneLead", "a\x81", ChartEncoding::Cp932, "a\xFF"},
        TextRow{"Utf8KeptAsItIs", "Zo\xC3\xAB", ChartEncoding::Utf8, "Zo\xC3\xAB"},
        TextRow{"BrokenUtf8KeptBroken", "a\xC3", ChartEncoding::Utf8, "a\xC3"},
        TextRow{"Empty", "", ChartEncoding::Cp949, ""}),
    [](const testing::TestParamInfo<TextRow>& info) { return info.param.label; });

// Every pair the guess reads as code page 932 converts, and (with iconv) no other does; the same
// for the KS X 1001 cells it reads as code page 949.
TEST(EncodingGuessBytes, AgreeWithTheSystemsConverters) {
    int cp932Disagreements = 0;
    int cp949Disagreements = 0;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int trail = 0; trail <= 0xFF; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            const bool guessCp932 = naming::IsValidCp932(pair);
            const bool systemCp932 = host::Cp932ToNativeName(pair).has_value();
#ifdef _WIN32
            // Windows' table also reads 0x80, 0xA0 and 0xFD-0xFF alone, which the guess leaves out.
            const bool cp932Disagree = guessCp932 && !systemCp932;
#else
            const bool cp932Disagree = guessCp932 != systemCp932;
#endif
            if (cp932Disagree && cp932Disagreements++ < 5) {
                ADD_FAILURE() << "code page 932 " << Hex(pair) << ": guess " << guessCp932
                              << ", system " << systemCp932;
            }
            if (lead < 0xA1 || trail < 0xA1 || lead == 0xFF || trail == 0xFF) {
                continue;
            }
            const bool guessCp949 = naming::IsKsX1001Text(pair);
            const std::string converted = host::ChartTextToUtf8(pair, ChartEncoding::Cp949);
            const bool systemCp949 = converted.find('\xFF') == std::string::npos;
#ifdef _WIN32
            // Windows also reads the user-defined rows, which the guess leaves out.
            const bool cp949Disagree = guessCp949 && !systemCp949;
#else
            const bool cp949Disagree = guessCp949 != systemCp949;
#endif
            if (cp949Disagree && cp949Disagreements++ < 5) {
                ADD_FAILURE() << "code page 949 " << Hex(pair) << ": guess " << guessCp949
                              << ", system " << systemCp949;
            }
        }
    }
    EXPECT_EQ(cp932Disagreements, 0);
    EXPECT_EQ(cp949Disagreements, 0);
}

TEST(UnicodeNames, LookAlikesAreTheCodePage932Ones) {
    for (std::size_t k = 0; k < naming::ReservedCharTable.size(); ++k) {
        EXPECT_EQ(naming::UnicodeReservedCharTable[k].reserved,
                  naming::ReservedCharTable[k].reserved);
        EXPECT_EQ(Hex(naming::UnicodeReservedCharTable[k].replacement),
                  Hex(host::Cp932ToUtf8(naming::ReservedCharTable[k].replacement)))
            << "for " << naming::ReservedCharTable[k].reserved;
    }
}

}  // namespace
