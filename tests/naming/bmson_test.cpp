// The bmson reading over charts written byte for byte: the fields of "info", the level, where the
// reading stops, and the charts that cannot be read.
#include "naming/bmson.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "naming/byte_source.h"
#include "tests/naming/chart_files.h"

namespace {

using naming_test::EncodingName;
using naming_test::Hex;
using naming_test::Repeat;
using naming_test::Stars;
using naming_test::TrickleSource;

naming::TBmsScan Scan(std::string_view chart) {
    naming::MemorySource source(chart);
    return naming::ScanBmson(source);
}

// A bmson chart as writers lay it out: its keys in alphabetical order, "info" between the events
// and the notes.
std::string Chart(const std::string& info, const std::string& notes = "") {
    return "{\n    \"bga\": {\"bga_events\": [], \"bga_header\": []},\n    \"bpm_events\": [],\n"
           "    \"info\": " +
           info + ",\n    \"lines\": [" + notes + "],\n    \"version\": \"1.0.0\"\n}\n";
}

struct BmsonCase {
    std::string name;
    std::string chart;
    naming::TBmsHeader expected;
    bool hasKeyword;
};

void PrintTo(const BmsonCase& row, std::ostream* out) {
    *out << row.name;
}

class BmsonTest : public testing::TestWithParam<BmsonCase> {};

TEST_P(BmsonTest, ReadsInfo) {
    const BmsonCase& row = GetParam();
    const naming::TBmsScan scan = Scan(row.chart);
    EXPECT_EQ(Hex(scan.header.Artist), Hex(row.expected.Artist)) << "Artist";
    EXPECT_EQ(Hex(scan.header.Genre), Hex(row.expected.Genre)) << "Genre";
    EXPECT_EQ(Hex(scan.header.Title), Hex(row.expected.Title)) << "Title";
    EXPECT_EQ(Hex(scan.header.Level), Hex(row.expected.Level)) << "Level";
    EXPECT_EQ(Hex(scan.header.LevelStars), Hex(row.expected.LevelStars)) << "LevelStars";
    EXPECT_EQ(scan.hasKeyword, row.hasKeyword);
    EXPECT_STREQ(EncodingName(scan.encoding), "Utf8");
}

const std::string kInfo =
    R"({"artist": "a", "genre": "g", "title": "t", "subtitle": "", "level": 5})";
const std::string kA = "\xE3\x81\x82";  // あ

INSTANTIATE_TEST_SUITE_P(
    Infos, BmsonTest,
    testing::Values(
        BmsonCase{"AllFields", Chart(kInfo), {"a", "g", "t", "5", Stars(5, 1)}, true},
        BmsonCase{"Subtitle",
                  Chart(R"({"title": "t", "subtitle": "[HYPER]"})"),
                  {"", "", "t [HYPER]", "------", ""},
                  true},
        BmsonCase{"InfoOnly", R"({"info": {"genre": "g"}})", {"", "g", "", "------", ""}, true},
        BmsonCase{"ByteOrderMark",
                  "\xEF\xBB\xBF" + Chart(kInfo),
                  {"a", "g", "t", "5", Stars(5, 1)},
                  true},
        // The notes may come first; here 200 000 of them.
        BmsonCase{"InfoAfterLargeArray",
                  R"({"lines": [)" + Repeat(R"({"y": 960}, )", 200000) + R"({"y": 0}], "info": )" +
                      kInfo + "}",
                  {"a", "g", "t", "5", Stars(5, 1)},
                  true},
        BmsonCase{"InfoInsideOtherObjectIgnored",
                  R"({"bga": {"info": {"title": "no"}}, "info": {"title": "yes"}})",
                  {"", "", "yes", "------", ""},
                  true},
        BmsonCase{"NestedValuesInInfoIgnored",
                  R"({"info": {"subartists": ["x", {"title": "no"}], "title": "t"}})",
                  {"", "", "t", "------", ""},
                  true},
        BmsonCase{"FirstInfoWins",
                  R"({"info": {"title": "t"}, "info": {"title": "u"}})",
                  {"", "", "t", "------", ""},
                  true},
        // Nothing past "info" is read, so whatever follows it cannot break the reading.
        BmsonCase{"BrokenAfterInfo",
                  R"({"info": {"title": "t"}, "lines": [}}}})",
                  {"", "", "t", "------", ""},
                  true},
        BmsonCase{"EscapesDecoded",
                  Chart(R"({"title": "Zo\u00EB\t\"x\" \uD83C\uDFB5"})"),
                  {"", "", "Zo\xC3\xAB\t\"x\" \xF0\x9F\x8E\xB5", "------", ""},
                  true},
        BmsonCase{"Utf8Kept",
                  Chart("{\"artist\": \"\xED\x95\x9C\"}"),
                  {"\xED\x95\x9C", "", "", "------", ""},
                  true},
        BmsonCase{"NoStringIsEmptyText",
                  Chart(R"({"title": 7, "artist": null, "genre": ["x"]})"),
                  {"", "", "", "------", ""},
                  true},
        // 2 + 332 * 3 bytes are whole characters.
        BmsonCase{"LongTitleCutOnCharacter",
                  Chart(R"({"title": "ab)" + Repeat(kA, 400) + "\"}"),
                  {"", "", "ab" + Repeat(kA, 332), "------", ""},
                  true},
        BmsonCase{"SubtitleJoinedThenCut",
                  Chart(R"({"title": ")" + Repeat("t", 998) + R"(", "subtitle": "xyz"})"),
                  {"", "", Repeat("t", 998) + " x", "------", ""},
                  true},
        BmsonCase{"EmptyInfoHasNoHeader", Chart("{}"), {"", "", "", "------", ""}, false},
        BmsonCase{"SubtitleAloneIsNoHeader",
                  Chart(R"({"subtitle": "s", "bpm": 120})"),
                  {"", "", " s", "------", ""},
                  false}),
    [](const auto& info) { return info.param.name; });

struct LevelCase {
    std::string name;
    std::string level;  // the JSON value of info.level
    std::string text;
    std::string stars;
};

void PrintTo(const LevelCase& row, std::ostream* out) {
    *out << row.name;
}

class BmsonLevelTest : public testing::TestWithParam<LevelCase> {};

TEST_P(BmsonLevelTest, DrawsLevelLikePlaylevel) {
    const LevelCase& row = GetParam();
    const naming::TBmsScan scan = Scan(Chart(R"({"title": "t", "level": )" + row.level + "}"));
    EXPECT_EQ(Hex(scan.header.Level), Hex(row.text));
    EXPECT_EQ(Hex(scan.header.LevelStars), Hex(row.stars));
    EXPECT_TRUE(scan.hasKeyword);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, BmsonLevelTest,
    testing::Values(
        LevelCase{"Zero", "0", "0", Stars(0, 6)}, LevelCase{"Twelve", "12", "12", Stars(12, 0)},
        LevelCase{"Negative", "-2", "-2", Stars(0, 8)},
        LevelCase{"Int32Max", "2147483647", "2147483647", Stars(500, 0)},
        LevelCase{"Int32MinPlusOne", "-2147483647", "-2147483647", Stars(0, 500)},
        LevelCase{"Int32Min", "-2147483648", "------", ""},
        LevelCase{"Int32MaxPlusOne", "2147483648", "------", ""},
        LevelCase{"Uint64Max", "18446744073709551615", "------", ""},
        LevelCase{"Float", "5.0", "------", ""}, LevelCase{"Exponent", "1e1", "------", ""},
        LevelCase{"MinusZero", "-0", "0", Stars(0, 6)},
        // Numbers that are no 64-bit integer read as doubles: these are still finite.
        LevelCase{"LongInteger", "1" + Repeat("0", 308), "------", ""},
        LevelCase{"DoubleMax", "1.7976931348623158e308", "------", ""},
        LevelCase{"String", R"("5")", "------", ""}, LevelCase{"Null", "null", "------", ""},
        LevelCase{"Object", R"({"value": 5})", "------", ""}),
    [](const auto& info) { return info.param.name; });

struct FailureCase {
    std::string name;
    std::string chart;
    std::string reason;  // what the failure says
};

void PrintTo(const FailureCase& row, std::ostream* out) {
    *out << row.name;
}

class BmsonFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(BmsonFailureTest, FailsToRead) {
    try {
        Scan(GetParam().chart);
        ADD_FAILURE() << "read " << Hex(GetParam().chart);
    } catch (const naming::ReadFailure& failure) {
        EXPECT_EQ(std::string(failure.what()), GetParam().reason);
    }
}

const std::string kBroken = "the bmson chart is no valid JSON";
const std::string kNoInfo = "the bmson chart has no info object";

INSTANTIATE_TEST_SUITE_P(
    Failures, BmsonFailureTest,
    testing::Values(FailureCase{"Empty", "", kBroken},
                    FailureCase{"BmsChart", "#TITLE t\r\n", kBroken},
                    FailureCase{"EndsInsideInfo", R"({"info": {"title": "t")", kBroken},
                    FailureCase{"BrokenBeforeInfo", R"({"lines": [1,,2], "info": {}})", kBroken},
                    FailureCase{"NoInfo", R"({"lines": [], "version": "1.0.0"})", kNoInfo},
                    // Valid JSON whose "info" is no object: the chart has no info object.
                    FailureCase{"InfoNoObject", R"({"info": "t"})", kNoInfo},
                    FailureCase{"InfoArray", R"({"info": [{"title": "t"}]})", kNoInfo},
                    FailureCase{"TopLevelArray", R"([{"info": {"title": "t"}}])", kNoInfo},
                    FailureCase{"InvalidUtf8InString", "{\"info\": {\"title\": \"\x82\xA0\"}}",
                                kBroken},
                    FailureCase{"NumberTooLarge", R"({"bpm": 1e999, "info": {}})", kBroken},
                    // The least number that reads as infinity is 2^1024 - 2^970, which these pass.
                    FailureCase{"NumberJustOverDoubleMax",
                                R"({"bpm": 1.7976931348623159e308, "info": {}})", kBroken},
                    FailureCase{"IntegerOverDoubleMax",
                                R"({"bpm": -)" + Repeat("9", 309) + R"(, "info": {}})", kBroken}),
    [](const auto& info) { return info.param.name; });

// The limits of the reading: what it keeps of a chart is bounded whatever the chart holds, and
// what passes a limit is a read error of that chart. Each row reads the same whole and in pieces
// of 7 bytes.
struct LimitCase {
    std::string name;
    std::string chart;
    std::string title;   // the title read, when the chart is named
    std::string reason;  // the failure's reason, when it is not
};

void PrintTo(const LimitCase& row, std::ostream* out) {
    *out << row.name;
}

class BmsonLimitTest : public testing::TestWithParam<LimitCase> {};

TEST_P(BmsonLimitTest, ReadsWithinLimits) {
    const LimitCase& row = GetParam();
    for (const std::size_t piece : {row.chart.size(), std::size_t{7}}) {
        TrickleSource source(row.chart, piece);
        try {
            const naming::TBmsScan scan = naming::ScanBmson(source);
            EXPECT_EQ(row.reason, "") << "read, in pieces of " << piece;
            EXPECT_EQ(Hex(scan.header.Title), Hex(row.title)) << "pieces of " << piece;
        } catch (const naming::ReadFailure& failure) {
            EXPECT_EQ(std::string(failure.what()), row.reason) << "pieces of " << piece;
        }
    }
}

const std::string kTooDeep = "the bmson chart nests arrays and objects more than 256 deep";

// count arrays, one in the other.
std::string Nested(std::size_t count) {
    return Repeat("[", count) + Repeat("]", count);
}

// A text of about size bytes: ASCII, escapes and characters of two to four bytes.
std::string LongText(std::size_t size) {
    return Repeat(R"(hoshi \"\u661F\" \uD83C\uDFB5 )" + kA + "\xC3\xAB\xF0\x9F\x8E\xB5 ",
                  size / 40);
}

// The first 1000 bytes of "abc" and 200 000 characters of three bytes, on a whole character.
const std::string kCutTitle = "abc" + Repeat(kA, 332);

INSTANTIATE_TEST_SUITE_P(
    Limits, BmsonLimitTest,
    testing::Values(
        // 256 arrays and objects open at once are the most: the chart's object and 255 arrays.
        LimitCase{"NestingAtLimit", R"({"lines": )" + Nested(255) + R"(, "info": {"title": "t"}})",
                  "t", ""},
        LimitCase{"NestingOverLimitBeforeInfo",
                  R"({"lines": )" + Nested(256) + R"(, "info": {"title": "t"}})", "", kTooDeep},
        LimitCase{"ObjectsOverLimitBeforeInfo",
                  R"({"lines": )" + Repeat(R"({"a": )", 256) + "1" + Repeat("}", 256) +
                      R"(, "info": {"title": "t"}})",
                  "", kTooDeep},
        // A million "[" stop at the 257th, never read to the end.
        LimitCase{"DeepNestingBeforeInfo", R"({"lines": )" + Repeat("[", 1000000), "", kTooDeep},
        LimitCase{"DeepNestingAtTopLevel", Repeat("[", 1000000), "", kTooDeep},
        // Info and the chart's object count: 254 more inside info are the most.
        LimitCase{"NestingInsideInfoAtLimit",
                  R"({"info": {"title": "t", "x": )" + Nested(254) + "}}", "t", ""},
        LimitCase{"NestingInsideInfoOverLimit",
                  R"({"info": {"title": "t", "x": )" + Nested(255) + "}}", "", kTooDeep},
        // Nothing past info is read.
        LimitCase{"DeepNestingAfterInfo",
                  R"({"info": {"title": "t"}, "lines": )" + Repeat("[", 1000000), "t", ""},
        // Long values before info cost nothing: a 16 MB string, 16 MB of digits, 16 MB of blanks.
        LimitCase{"LongStringBeforeInfo",
                  R"({"comment": ")" + LongText(16 << 20) + R"(", "info": {"title": "t"}})", "t",
                  ""},
        LimitCase{"LongNumberBeforeInfo",
                  R"({"bpm": 1.)" + Repeat("0", 16 << 20) + R"(5, "info": {"title": "t"}})", "t",
                  ""},
        // 0.(16 Mi zeros)1 times 10^16777500 is about 10^283: finite.
        LimitCase{
            "LongFractionWithLargeExponent",
            R"({"bpm": 0.)" + Repeat("0", 16 << 20) + R"(1e16777500, "info": {"title": "t"}})", "t",
            ""},
        LimitCase{"LongBlanksBeforeInfo",
                  R"({"lines": [)" + Repeat(" \r\n\t", 4 << 20) + R"(], "info": {"title": "t"}})",
                  "t", ""},
        LimitCase{"LongKeyBeforeInfo",
                  R"({")" + LongText(1 << 20) + R"(": 1, "info": {"title": "t"}})", "t", ""},
        // A long text inside info is cut at 1000 bytes on a whole character, as a short one.
        LimitCase{"LongTitleInsideInfo",
                  R"({"info": {"title": "abc)" + Repeat(kA, 200000) + R"("}})", kCutTitle, ""},
        LimitCase{"LongSubtitleInsideInfo",
                  R"({"info": {"title": "t", "subtitle": ")" + Repeat("s", 1 << 20) + R"("}})",
                  "t " + Repeat("s", 998), ""},
        LimitCase{"LongOtherTextInsideInfo",
                  R"({"info": {"title": "t", "chart_name": ")" + LongText(1 << 20) + R"("}})", "t",
                  ""},
        // The skipped part is checked all the same.
        LimitCase{"BrokenUtf8InLongStringBeforeInfo",
                  R"({"comment": ")" + LongText(1 << 20) + "\xC3(\", \"info\": {\"title\": \"t\"}}",
                  "", kBroken},
        LimitCase{"UnclosedLongStringBeforeInfo", R"({"comment": ")" + LongText(1 << 20), "",
                  kBroken},
        LimitCase{"BadEscapeInSkippedKey", R"({"lines": [{"\x": 1}], "info": {"title": "t"}})", "",
                  kBroken},
        LimitCase{"MissingCommaInSkippedArray",
                  R"({"lines": [[1, 2] [3]], "info": {"title": "t"}})", "", kBroken},
        LimitCase{"OverflowInSkippedArray",
                  R"({"lines": [[1, 2, [1e400]]], "info": {"title": "t"}})", "", kBroken},
        LimitCase{"BadLiteralInSkippedObject",
                  R"({"lines": [{"c": ture}], "info": {"title": "t"}})", "", kBroken},
        LimitCase{"ControlCharacterInSkippedString",
                  "{\"lines\": [\"a\tb\"], \"info\": {\"title\": \"t\"}}", "", kBroken}),
    [](const auto& info) { return info.param.name; });

struct SubtitleCase {
    std::string name;
    std::string info;
    std::size_t titleBytes;  // bytes of the value that are the title itself
};

void PrintTo(const SubtitleCase& row, std::ostream* out) {
    *out << row.name;
}

class BmsonSubtitleTest : public testing::TestWithParam<SubtitleCase> {};

// Naming a folder after its song takes the title without the subtitle the value ends in.
TEST_P(BmsonSubtitleTest, TellsWhereTheTitleEnds) {
    const naming::TBmsScan scan = Scan(Chart(GetParam().info));
    ASSERT_GE(scan.header.Title.size(), scan.subtitleBytes);
    EXPECT_EQ(scan.header.Title.size() - scan.subtitleBytes, GetParam().titleBytes)
        << scan.header.Title;
}

INSTANTIATE_TEST_SUITE_P(
    Subtitles, BmsonSubtitleTest,
    testing::Values(
        SubtitleCase{"NoSubtitle", R"({"title": "t [HYPER]"})", 9},
        SubtitleCase{"EmptySubtitle", R"({"title": "t", "subtitle": ""})", 1},
        SubtitleCase{"Subtitle", R"({"title": "t", "subtitle": "[HYPER]"})", 1},
        SubtitleCase{"SubtitleAlone", R"({"subtitle": "s"})", 0},
        // Cut at 1,000 bytes: the title, its blank and one byte of the subtitle are left.
        SubtitleCase{"SubtitleCutInPart",
                     R"({"title": ")" + Repeat("t", 998) + R"(", "subtitle": "xyz"})", 998},
        SubtitleCase{"SubtitleCutOff",
                     R"({"title": ")" + Repeat("t", 1200) + R"(", "subtitle": "xyz"})", 1000}),
    [](const auto& info) { return info.param.name; });

TEST(BmsonExtent, ReadsNoFurtherThanInfo) {
    const std::string chart = Chart(kInfo, Repeat(R"({"y": 960, "k": 0}, )", 100000) + "{}");
    const naming::TBmsScan scan = Scan(chart);
    EXPECT_LE(scan.bytesRead, 4096u);
    EXPECT_EQ(scan.header.Title, "t");
}

TEST(BmsonExtent, ShortReadsReadLikeWholeBlocks) {
    const std::string chart =
        R"({"lines": [)" + Repeat("1, ", 5000) + R"(1], "info": )" + kInfo + "}";
    for (const std::size_t piece : {1, 7, 4096}) {
        TrickleSource source(chart, piece);
        const naming::TBmsScan scan = naming::ScanBmson(source);
        EXPECT_EQ(scan.header.Title, "t") << "pieces of " << piece;
        EXPECT_EQ(scan.header.Level, "5") << "pieces of " << piece;
    }
}

}  // namespace
