// UTF-8 one character at a time: what is read strictly, and what is written back.
#include "naming/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/hex.h"

namespace {

using naming::Surrogates;
using naming::Utf8Read;

struct DecodeRow {
    const char* label;
    std::string text;  // read from its first byte
    Utf8Read read;
    char32_t codePoint;  // when Valid; its length is the whole text
    Surrogates surrogates = Surrogates::Refused;
};

class DecodeUtf8 : public testing::TestWithParam<DecodeRow> {};

TEST_P(DecodeUtf8, ReadsOneCharacterStrictly) {
    const DecodeRow& row = GetParam();
    const naming::Utf8Char read = naming::DecodeUtf8(row.text, 0, row.surrogates);
    EXPECT_EQ(read.read, row.read) << Hex(row.text);
    if (row.read == Utf8Read::Valid) {
        EXPECT_EQ(read.codePoint, row.codePoint);
        EXPECT_EQ(read.length, row.text.size());
        // Written back, the character is the same bytes.
        std::string written;
        naming::AppendUtf8(written, read.codePoint);
        EXPECT_EQ(Hex(written), Hex(row.text));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Characters, DecodeUtf8,
    testing::Values(DecodeRow{"Ascii", "A", Utf8Read::Valid, U'A'},
                    DecodeRow{"TwoBytes", "\xC3\xAB", Utf8Read::Valid, U'\u00EB'},
                    DecodeRow{"ThreeBytes", "\xE3\x81\x82", Utf8Read::Valid, U'\u3042'},
                    DecodeRow{"FourBytes", "\xF0\x9D\x84\x9E", Utf8Read::Valid, U'\U0001D11E'},
                    DecodeRow{"Last", "\xF4\x8F\xBF\xBF", Utf8Read::Valid, U'\U0010FFFF'},
                    DecodeRow{"PastLast", "\xF4\x90\x80\x80", Utf8Read::Invalid, 0},
                    DecodeRow{"OverlongSlash", "\xC0\xAF", Utf8Read::Invalid, 0},
                    DecodeRow{"OverlongThreeBytes", "\xE0\x9F\xBF", Utf8Read::Invalid, 0},
                    DecodeRow{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", Utf8Read::Invalid, 0},
                    DecodeRow{"ContinuationAlone", "\x80", Utf8Read::Invalid, 0},
                    DecodeRow{"AsciiAfterLead",
                              "\xE3"
                              "A",
                              Utf8Read::Invalid, 0},
                    DecodeRow{"CutAtTheEnd", "\xE3\x81", Utf8Read::Incomplete, 0},
                    DecodeRow{"CutAndBroken", "\xF0\x80", Utf8Read::Invalid, 0},
                    DecodeRow{"Surrogate", "\xED\xA0\x80", Utf8Read::Invalid, 0},
                    // How a Windows path with an unpaired surrogate is logged.
                    DecodeRow{"SurrogateAccepted", "\xED\xA0\x80", Utf8Read::Valid, 0xD800,
                              Surrogates::Accepted}),
    [](const testing::TestParamInfo<DecodeRow>& info) { return info.param.label; });

struct TextRow {
    const char* label;
    std::string text;
    bool valid;
    bool c1Control;
};

class Utf8Text : public testing::TestWithParam<TextRow> {};

TEST_P(Utf8Text, IsJudgedWhole) {
    const TextRow& row = GetParam();
    EXPECT_EQ(naming::IsValidUtf8(row.text), row.valid) << Hex(row.text);
    EXPECT_EQ(naming::HoldsC1Control(row.text), row.c1Control) << Hex(row.text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8Text,
    testing::Values(TextRow{"Plain", "Zo\xC3\xAB \xE2\x98\x85", true, false},
                    TextRow{"Empty", "", true, false},
                    TextRow{"CutAtTheEnd", "a\xE3\x81", false, false},
                    // NEL, U+0085; U+00A0 is the first character past the C1 controls.
                    TextRow{"C1Control", "a\xC2\x85", true, true},
                    TextRow{"NoBreakSpace", "a\xC2\xA0", true, false},
                    // The pair is that control in broken text too.
                    TextRow{"C1ControlInBrokenText", "\xFF\xC2\x9F", false, true}),
    [](const testing::TestParamInfo<TextRow>& info) { return info.param.label; });

}  // namespace
