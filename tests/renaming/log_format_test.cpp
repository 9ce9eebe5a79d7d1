// The output line format: every field escapes to a tab- and line-free text and parses back.
#include "renaming/log_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

using renaming::EscapeField;
using renaming::FormatLine;
using renaming::LogLine;
using renaming::ParseLine;
using renaming::UnescapeField;

std::string Hex(std::string_view bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (!hex.empty()) {
            hex += ' ';
        }
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

struct EscapeRow {
    const char* name;
    std::string raw;
    std::string escaped;
};

class EscapeTest : public testing::TestWithParam<EscapeRow> {};

TEST_P(EscapeTest, EscapesAndParsesBack) {
    const EscapeRow& row = GetParam();
    const std::string escaped = EscapeField(row.raw);
    EXPECT_EQ(Hex(escaped), Hex(row.escaped));
    for (char c : escaped) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "raw control byte in " << Hex(escaped);
    }
    const auto back = UnescapeField(escaped);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(Hex(*back), Hex(row.raw));

    // The same bytes in every field of a line come back from the line.
    const LogLine line{"renamed", row.raw, row.raw, row.raw, row.raw, row.raw};
    const auto parsed = ParseLine(FormatLine(line));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->outcome, "renamed");
    EXPECT_EQ(Hex(parsed->chart), Hex(row.raw));
    EXPECT_EQ(Hex(parsed->folder), Hex(row.raw));
    EXPECT_EQ(Hex(parsed->target), Hex(row.raw));
    EXPECT_EQ(Hex(parsed->reason), Hex(row.raw));
    EXPECT_EQ(Hex(parsed->identity), Hex(row.raw));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, EscapeTest,
    testing::Values(EscapeRow{"Empty", "", ""}, EscapeRow{"Plain", "/bms/song 1", "/bms/song 1"},
                    EscapeRow{"Backslash", "C:\\BMS\\a", "C:\\\\BMS\\\\a"},
                    EscapeRow{"EscapeLookalike", "\\t\\x41", "\\\\t\\\\x41"},
                    EscapeRow{"Tab", "a\tb", "a\\tb"}, EscapeRow{"LineFeed", "a\nb", "a\\nb"},
                    EscapeRow{"CarriageReturn", "a\r", "a\\r"},
                    EscapeRow{"Nul", std::string("a\0b", 3), "a\\x00b"},
                    EscapeRow{"OtherControls", "\x01\x1B\x1F", "\\x01\\x1B\\x1F"},
                    EscapeRow{"Delete", "\x7F", "\\x7F"},
                    EscapeRow{"Utf8", "\xE6\x9B\xB2", "\xE6\x9B\xB2"},
                    EscapeRow{"ShiftJisTrailBackslash", "\x83\x5C", "\x83\\\\"},
                    EscapeRow{"NotUtf8", "\xFF\xFE\x80\xC0", "\xFF\xFE\x80\xC0"}),
    [](const testing::TestParamInfo<EscapeRow>& info) { return info.param.name; });

struct BadRow {
    const char* name;
    std::string text;
};

class BadFieldTest : public testing::TestWithParam<BadRow> {};

TEST_P(BadFieldTest, IsRejected) {
    EXPECT_FALSE(UnescapeField(GetParam().text).has_value()) << Hex(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Fields, BadFieldTest,
                         testing::Values(BadRow{"TrailingBackslash", "a\\"},
                                         BadRow{"UnknownEscape", "\\q"}, BadRow{"ShortHex", "\\x4"},
                                         BadRow{"NoHex", "\\xZZ"}, BadRow{"RawControl", "a\x01"},
                                         BadRow{"RawDelete", "\x7F"}),
                         [](const testing::TestParamInfo<BadRow>& info) {
                             return info.param.name;
                         });

class BadLineTest : public testing::TestWithParam<BadRow> {};

TEST_P(BadLineTest, IsRejected) {
    EXPECT_FALSE(ParseLine(GetParam().text).has_value()) << Hex(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Lines, BadLineTest,
                         testing::Values(BadRow{"Empty", ""}, BadRow{"FourFields", "a\tb\tc\td"},
                                         BadRow{"SevenFields", "a\tb\tc\td\te\t1:2\tg"},
                                         BadRow{"BadEscape", "renamed\ta\\q\tb\tc\t"},
                                         BadRow{"InnerCarriageReturn", "renamed\ta\rb\tc\td\t"}),
                         [](const testing::TestParamInfo<BadRow>& info) {
                             return info.param.name;
                         });

// A line written before identities were recorded has five fields and reads back without one; a
// rename's line has six, and an empty sixth field is no identity either.
struct IdentityLineRow {
    const char* name;
    std::string text;
    std::string identity;
    std::string formatted;  // FormatLine of what was parsed
};

class IdentityLineTest : public testing::TestWithParam<IdentityLineRow> {};

TEST_P(IdentityLineTest, ParsesAndFormatsBack) {
    const IdentityLineRow& row = GetParam();
    const auto line = ParseLine(row.text);
    ASSERT_TRUE(line.has_value()) << Hex(row.text);
    EXPECT_EQ(line->outcome, "renamed");
    EXPECT_EQ(line->target, "/lib/Song");
    EXPECT_EQ(line->reason, "");
    EXPECT_EQ(line->identity, row.identity);
    EXPECT_EQ(FormatLine(*line), row.formatted);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, IdentityLineTest,
    testing::Values(
        IdentityLineRow{"OldFiveFields", "renamed\t/lib/a/x.bms\t/lib/a\t/lib/Song\t", "",
                        "renamed\t/lib/a/x.bms\t/lib/a\t/lib/Song\t"},
        IdentityLineRow{"WithIdentity", "renamed\t/lib/a/x.bms\t/lib/a\t/lib/Song\t\t2049:131074",
                        "2049:131074", "renamed\t/lib/a/x.bms\t/lib/a\t/lib/Song\t\t2049:131074"},
        IdentityLineRow{"LargestNumbers",
                        "renamed\t/lib/a/x.bms\t/lib/a\t/lib/Song\t\t"
                        "18446744073709551615:18446744073709551615\r",
                        "18446744073709551615:18446744073709551615",
                        "renamed\t/lib/a/x.bms\t/lib/a\t/lib/Song\t\t"
                        "18446744073709551615:18446744073709551615"},
        IdentityLineRow{"EmptySixthField", "renamed\t/lib/a/x.bms\t/lib/a\t/lib/Song\t\t", "",
                        "renamed\t/lib/a/x.bms\t/lib/a\t/lib/Song\t"}),
    [](const testing::TestParamInfo<IdentityLineRow>& info) { return info.param.name; });

// The identity's text reads back to the same numbers, and no other text passes for one: an
// undo would otherwise compare the folder with numbers nobody recorded.
struct IdentityTextRow {
    const char* name;
    std::string text;
    std::optional<host::FolderIdentity> identity;
};

class IdentityTextTest : public testing::TestWithParam<IdentityTextRow> {};

TEST_P(IdentityTextTest, ReadsBackOnlyWhatIsWritten) {
    const IdentityTextRow& row = GetParam();
    const auto parsed = renaming::ParseIdentity(row.text);
    EXPECT_EQ(parsed.has_value(), row.identity.has_value()) << row.text;
    if (parsed && row.identity) {
        EXPECT_EQ(parsed->volume, row.identity->volume);
        EXPECT_EQ(parsed->file, row.identity->file);
        EXPECT_EQ(renaming::IdentityText(*parsed), row.text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Identities, IdentityTextTest,
    testing::Values(IdentityTextRow{"Plain", "2049:131074", host::FolderIdentity{2049, 131074}},
                    IdentityTextRow{"Zeros", "0:0", host::FolderIdentity{0, 0}},
                    IdentityTextRow{"Largest", "18446744073709551615:18446744073709551615",
                                    host::FolderIdentity{UINT64_MAX, UINT64_MAX}},
                    IdentityTextRow{"PastLargest", "18446744073709551616:1", std::nullopt},
                    IdentityTextRow{"NoColon", "2049", std::nullopt},
                    IdentityTextRow{"TwoColons", "1:2:3", std::nullopt},
                    IdentityTextRow{"EmptyFile", "1:", std::nullopt},
                    IdentityTextRow{"Sign", "+1:2", std::nullopt},
                    IdentityTextRow{"Negative", "1:-2", std::nullopt},
                    IdentityTextRow{"LeadingZero", "01:2", std::nullopt},
                    IdentityTextRow{"Hex", "0x1:2", std::nullopt},
                    IdentityTextRow{"Space", "1: 2", std::nullopt}),
    [](const testing::TestParamInfo<IdentityTextRow>& info) { return info.param.name; });

TEST(LineTest, TrailingCarriageReturnIsDropped) {
    const auto line = ParseLine("renamed\t/a/x.bms\t/a\t/b\t\r");
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->target, "/b");
    EXPECT_EQ(line->reason, "");
}

}  // namespace
