// The name guard: which composed names may become a folder name.
#include "host/name_guard.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"
#include "tests/support/posix_only.h"
#include "tests/support/utf8_path.h"

namespace {

using host::NameRefusal;

struct GuardRow {
    const char* label;
    std::string name;  // code page 932
    NameRefusal refusal;
    std::string native;  // UTF-8, when accepted
};

class NameGuard : public testing::TestWithParam<GuardRow> {};

TEST_P(NameGuard, AcceptsOnlySafeNames) {
    const GuardRow& row = GetParam();
    const host::GuardedName guarded = host::GuardFolderName(row.name);
    EXPECT_EQ(guarded.refusal, row.refusal) << "name " << Hex(row.name);
    ASSERT_EQ(guarded.native.has_value(), row.refusal == NameRefusal::None);
    if (guarded.native) {
        EXPECT_EQ(Hex(Utf8(*guarded.native)), Hex(row.native));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameGuard,
    testing::Values(
        GuardRow{"DefaultTemplateName",
                 "Foo [Bar] Baz - \x81\x9A\x81\x9A\x81\x9A\x81\x99\x81\x99\x81\x99",
                 NameRefusal::None, "Foo [Bar] Baz - ★★★☆☆☆"},
        // Windows stores a name without its trailing blanks and dots: the guard gives the name
        // so, and judges what is left.
        // Leading blanks, trailing blanks and dots are cut on every system, as Windows stores
        // names, so a library keeps its names when it is copied between systems.
        GuardRow{"EmptyFieldsName", " []  - ", NameRefusal::None, "[]  -"},
        GuardRow{"SecondByteIsBackslash", "\x83\x5C", NameRefusal::None, "ソ"},
        // Trailing dots are cut: "..." is no name at all.
        GuardRow{"ThreeDots", "...", NameRefusal::Empty, ""},
        // A backslash is an ordinary character of a POSIX name and a separator on Windows; so is
        // a colon, which names a drive or a stream there.
        GuardRow{"Backslash", "a\\b", BFR_POSIX_ONLY(NameRefusal::PathSeparator, NameRefusal::None),
                 BFR_POSIX_ONLY("", "a\\b")},
        GuardRow{"Colon", "a:b", BFR_POSIX_ONLY(NameRefusal::PathSeparator, NameRefusal::None),
                 BFR_POSIX_ONLY("", "a:b")},
        GuardRow{"Empty", "", NameRefusal::Empty, ""}, GuardRow{"Dot", ".", NameRefusal::Empty, ""},
        GuardRow{"DotDot", "..", NameRefusal::Empty, ""},
        GuardRow{"Slash", "AC/DC", NameRefusal::PathSeparator, ""},
        GuardRow{"OnlySlash", "/", NameRefusal::PathSeparator, ""},
        GuardRow{"Nul", std::string("a\0b", 3), NameRefusal::ControlCharacter, ""},
        GuardRow{"LineFeed", "a\nb", NameRefusal::ControlCharacter, ""},
        GuardRow{"CarriageReturn", "a\rb", NameRefusal::ControlCharacter, ""},
        GuardRow{"Tab", "a\tb", NameRefusal::ControlCharacter, ""},
        GuardRow{"UnitSeparator", "a\x1F", NameRefusal::ControlCharacter, ""},
        GuardRow{"Delete", "a\x7F", NameRefusal::ControlCharacter, ""},
        // Control bytes are looked for before the encoding.
        GuardRow{"LeadByteBeforeLineFeed", "a\x81\nb", NameRefusal::ControlCharacter, ""},
        GuardRow{"LoneLeadByteAtEnd", "abc\x81", NameRefusal::InvalidEncoding, ""},
        GuardRow{"LeadByteBeforeSlash", "\x81/..", NameRefusal::InvalidEncoding, ""},
        GuardRow{"UnassignedPair", "\x85\x40", NameRefusal::InvalidEncoding, ""}),
    [](const testing::TestParamInfo<GuardRow>& info) { return info.param.label; });

class UnicodeNameGuard : public testing::TestWithParam<GuardRow> {};

TEST_P(UnicodeNameGuard, AcceptsOnlySafeNames) {
    const GuardRow& row = GetParam();
    const host::GuardedName guarded = host::GuardUnicodeFolderName(row.name);
    EXPECT_EQ(guarded.refusal, row.refusal) << "name " << Hex(row.name);
    ASSERT_EQ(guarded.native.has_value(), row.refusal == NameRefusal::None);
    if (guarded.native) {
        EXPECT_EQ(Hex(Utf8(*guarded.native)), Hex(row.native));
    }
}

// The same rules for names composed in UTF-8 (name and native form both UTF-8 here).
INSTANTIATE_TEST_SUITE_P(
    Names, UnicodeNameGuard,
    testing::Values(GuardRow{"AccentsAndHangul", "Zo\xC3\xAB [\xED\x95\x9C] - \xE2\x98\x85",
                             NameRefusal::None, "Zo\xC3\xAB [\xED\x95\x9C] - \xE2\x98\x85"},
                    GuardRow{"FullWidthSlash",
                             "AC\xEF\xBC\x8F"
                             "DC",
                             NameRefusal::None,
                             "AC\xEF\xBC\x8F"
                             "DC"},
                    GuardRow{"Empty", "", NameRefusal::Empty, ""},
                    GuardRow{"DotDot", "..", NameRefusal::Empty, ""},
                    GuardRow{"Slash", "AC/DC", NameRefusal::PathSeparator, ""},
                    GuardRow{"Nul", std::string("a\0b", 3), NameRefusal::ControlCharacter, ""},
                    GuardRow{"ControlBeforeBrokenText", "\xFF\t", NameRefusal::ControlCharacter,
                             ""},
                    // NEL (U+0085), a C1 control: from a bmson "\u0085" or a forced UTF-8.
                    GuardRow{"C1Control", "a\xC2\x85z", NameRefusal::ControlCharacter, ""},
                    // U+00A0 is the first character past them.
                    GuardRow{"NoBreakSpace", "a\xC2\xA0z", NameRefusal::None, "a\xC2\xA0z"},
                    // What a code page 949 value that does not convert leaves in the name.
                    GuardRow{"ByteFF", "a\xFF", NameRefusal::InvalidEncoding, ""},
                    GuardRow{"CutCharacter", "a\xE3\x81", NameRefusal::InvalidEncoding, ""},
                    // An overlong "/" must never pass for anything.
                    GuardRow{"OverlongSlash",
                             "a\xC0\xAF"
                             "b",
                             NameRefusal::InvalidEncoding, ""},
                    GuardRow{"Surrogate", "\xED\xA0\x80", NameRefusal::InvalidEncoding, ""},
                    GuardRow{"PastU10FFFF", "\xF4\x90\x80\x80", NameRefusal::InvalidEncoding, ""}),
    [](const testing::TestParamInfo<GuardRow>& info) { return info.param.label; });

struct RulesRow {
    const char* label;
    std::string name;  // code page 932
    NameRefusal posix;
    NameRefusal windows;
    std::string windowsNative = {};  // UTF-8, when accepted under Windows' rules and not the name
};

class NameGuardRules : public testing::TestWithParam<RulesRow> {};

// What a name may hold and how it is stored follow the rules given, not the system the guard
// runs on.
TEST_P(NameGuardRules, FollowTheRulesGiven) {
    const RulesRow& row = GetParam();
    const host::GuardedName posix = host::GuardFolderName(row.name, host::PosixNameRules());
    const host::GuardedName windows = host::GuardFolderName(row.name, host::WindowsNameRules());
    EXPECT_EQ(posix.refusal, row.posix);
    EXPECT_EQ(windows.refusal, row.windows);
    if (windows.native) {
        EXPECT_EQ(Hex(Utf8(*windows.native)),
                  Hex(row.windowsNative.empty() ? row.name : row.windowsNative));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameGuardRules,
    testing::Values(
        RulesRow{"Backslash", "a\\b", NameRefusal::None, NameRefusal::PathSeparator},
        RulesRow{"Colon", "a:b", NameRefusal::None, NameRefusal::PathSeparator},
        RulesRow{"Slash", "a/b", NameRefusal::PathSeparator, NameRefusal::PathSeparator},
        RulesRow{"TrailingDotsCut", "Song .", NameRefusal::None, NameRefusal::None, "Song"},
        RulesRow{"OnlyDotsAndBlanks", ". .", NameRefusal::Empty, NameRefusal::Empty},
        RulesRow{"DotDotAfterCut", ".. ", NameRefusal::Empty, NameRefusal::Empty},
        RulesRow{"Device", "nul.bms", NameRefusal::None, NameRefusal::DeviceName},
        // The device check sees the name as stored: "AUX ." is stored as "AUX".
        RulesRow{"DeviceAfterCut", "AUX .", NameRefusal::None, NameRefusal::DeviceName},
        // 255 half-width katakana: 765 bytes in UTF-8, 255 UTF-16 units.
        RulesRow{"LongInBytesOnly",
                 [] {
                     std::string name;
                     for (int i = 0; i < 255; ++i) {
                         name += "\xDF";  // ﾟ, U+FF9F
                     }
                     return name;
                 }(),
                 NameRefusal::TooLong, NameRefusal::None,
                 [] {
                     std::string name;
                     for (int i = 0; i < 255; ++i) {
                         name += "\xEF\xBE\x9F";
                     }
                     return name;
                 }()}),
    [](const testing::TestParamInfo<RulesRow>& info) { return info.param.label; });

}  // namespace
