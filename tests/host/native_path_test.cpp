// Native paths: their bytes and how they are made absolute.
#include "host/native_path.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/utf8_path.h"

namespace {

namespace fs = std::filesystem;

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
