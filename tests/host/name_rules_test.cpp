// The rules for folder names, read on a name in either native form: the names Windows treats
// apart, a name's length in either unit, and case folding.
#include "host/name_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/hex.h"
#include "tests/support/utf8_path.h"

namespace {

struct DeviceRow {
    const char* label;
    const char* name;
    bool device;
};

class DeviceName : public testing::TestWithParam<DeviceRow> {};

TEST_P(DeviceName, IsToldFromAnOrdinaryName) {
    const DeviceRow& row = GetParam();
    EXPECT_EQ(host::IsDeviceName(Utf8Path(row.name).native()), row.device) << row.name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, DeviceName,
    testing::Values(DeviceRow{"Aux", "AUX", true}, DeviceRow{"LowerCase", "con", true},
                    DeviceRow{"MixedCase", "Nul", true}, DeviceRow{"Printer", "PRN", true},
                    DeviceRow{"SerialPort", "COM1", true}, DeviceRow{"ParallelPort", "lpt9", true},
                    DeviceRow{"WithExtension", "AUX.bms", true},
                    DeviceRow{"BlankBeforeExtension", "CON .txt", true},
                    // Windows reads the superscripts ¹, ² and ³ as port digits too.
                    DeviceRow{"SuperscriptPort", "COM\u00B3", true},
                    DeviceRow{"SuperscriptPortWithExtension", "lpt\u00B9.txt", true},
                    DeviceRow{"PortZero", "COM0", false}, DeviceRow{"PortTen", "COM10", false},
                    DeviceRow{"OtherSuperscript", "COM\u2074", false},
                    DeviceRow{"Longer", "AUXILIARY", false}, DeviceRow{"Console", "CONSOLE", false},
                    DeviceRow{"Prefix", "XAUX", false}, DeviceRow{"Empty", "", false},
                    DeviceRow{"TitleAround", "AUX - Song", false}),
    [](const testing::TestParamInfo<DeviceRow>& info) { return info.param.label; });

struct TrimRow {
    const char* label;
    std::string name;
    std::string stored;
};

class TrailingDotsAndBlanks : public testing::TestWithParam<TrimRow> {};

TEST_P(TrailingDotsAndBlanks, AreCutAsWindowsCutsThem) {
    EXPECT_EQ(std::string(host::WithoutTrailingDotsAndBlanks(GetParam().name)), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Names, TrailingDotsAndBlanks,
    testing::Values(TrimRow{"NoLevel", "Foo [Bar] Baz - ", "Foo [Bar] Baz -"},
                    TrimRow{"DotsAndBlanks", "a. . ", "a"}, TrimRow{"Untouched", "a.b", "a.b"},
                    TrimRow{"OnlyDots", "...", ""},
                    // 0x81 0x42 is "。": a lead byte never hides a trailing dot or blank.
                    TrimRow{"DoubleByteBeforeBlank", "\x81\x42 ", "\x81\x42"}),
    [](const testing::TestParamInfo<TrimRow>& info) { return info.param.label; });

struct LengthRow {
    const char* label;
    std::string name;  // UTF-8
    std::size_t bytes;
    std::size_t utf16Units;
};

class NameLength : public testing::TestWithParam<LengthRow> {};

// Each system's limit can be checked on the other's native form.
TEST_P(NameLength, IsCountedInEitherUnit) {
    const LengthRow& row = GetParam();
    const host::NativeString name = Utf8Path(row.name).native();
    EXPECT_EQ(host::NameLength(name, host::NameRules::LengthUnit::Bytes), row.bytes);
    EXPECT_EQ(host::NameLength(name, host::NameRules::LengthUnit::Utf16), row.utf16Units);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameLength,
    testing::Values(LengthRow{"Ascii", "Song", 4, 4}, LengthRow{"Latin1", "Zo\u00EB", 4, 3},
                    LengthRow{"Japanese", "\u66F2\u540D", 6, 2},
                    // Past U+FFFF: a surrogate pair in UTF-16.
                    LengthRow{"Clef", "\U0001D11Ex", 5, 3}, LengthRow{"Empty", "", 0, 0}),
    [](const testing::TestParamInfo<LengthRow>& info) { return info.param.label; });

struct FoldRow {
    const char* label;
    std::string text;    // UTF-8
    std::string folded;  // where case is ignored, UTF-8
};

class FoldCase : public testing::TestWithParam<FoldRow> {};

// Folding keeps the length, in either native form, and only where case is ignored.
TEST_P(FoldCase, MatchesNamesAsWindowsDoes) {
    const FoldRow& row = GetParam();
    host::NativeString text = Utf8Path(row.text).native();
    host::FoldCase(text, host::WindowsNameRules());
    EXPECT_EQ(Hex(Utf8(text)), Hex(row.folded));
    host::NativeString kept = Utf8Path(row.text).native();
    host::FoldCase(kept, host::PosixNameRules());
    EXPECT_EQ(Hex(Utf8(kept)), Hex(row.text));
}

INSTANTIATE_TEST_SUITE_P(
    Names, FoldCase,
    testing::Values(FoldRow{"Ascii", "Song 1-a", "SONG 1-A"},
                    // à-þ fold, ÷ between them and ÿ after them do not.
                    FoldRow{"Latin1", "\u00E0\u00F7\u00FE\u00FF", "\u00C0\u00F7\u00DE\u00FF"},
                    FoldRow{"FullWidth", "\uFF41\uFF5A\uFF5B", "\uFF21\uFF3A\uFF5B"},
                    FoldRow{"Japanese", "\u66F2 a", "\u66F2 A"}),
    [](const testing::TestParamInfo<FoldRow>& info) { return info.param.label; });

}  // namespace
