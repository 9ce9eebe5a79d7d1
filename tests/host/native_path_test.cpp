// Native paths: their bytes, how they are made absolute, and the names Windows treats apart.
#include "host/native_path.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/utf8_path.h"

namespace {

namespace fs = std::filesystem;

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

#ifndef _WIN32
struct AbsoluteRow {
    const char* label;
    std::string given;
    std::string absolute;  // "@" for the working folder
};

class MakeAbsolute : public testing::TestWithParam<AbsoluteRow> {};

TEST_P(MakeAbsolute, KeepsWhatTheSystemMeans) {
    const AbsoluteRow& row = GetParam();
    std::string expected;
    for (const char c : row.absolute) {
        expected += c == '@' ? fs::current_path().native() : std::string(1, c);
    }
    EXPECT_EQ(host::MakeAbsolute(fs::path(row.given)).native(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MakeAbsolute,
    testing::Values(AbsoluteRow{"Relative", "a/b.bms", "@/a/b.bms"},
                    AbsoluteRow{"DotsDropped", "./a/./b.bms", "@/a/b.bms"},
                    AbsoluteRow{"DotDotKept", "a/link/../b.bms", "@/a/link/../b.bms"},
                    AbsoluteRow{"DoubledSlashes", "/x//y///z.bms", "/x/y/z.bms"},
                    AbsoluteRow{"TrailingSlashKept", "a/b.bms/", "@/a/b.bms/"},
                    AbsoluteRow{"AbsoluteDotsDropped", "/x/./y/.", "/x/y/"},
                    AbsoluteRow{"AbsoluteKeptAsGiven", "/x/.h/../y./b.bms", "/x/.h/../y./b.bms"},
                    AbsoluteRow{"Root", "/", "/"}),
    [](const testing::TestParamInfo<AbsoluteRow>& info) { return info.param.label; });
#endif

}  // namespace
