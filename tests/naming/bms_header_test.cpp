// The header scan over chart files written byte for byte: lines, keywords, values, levels, the
// early stop and the charts that cannot be read.
#include "naming/bms_header.h"

#include "naming/byte_source.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "naming/byte_source.h"
#include "naming/folder_name.h"
#include "tests/naming/chart_files.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using namespace std::string_literals;
using naming::ChartEncoding::Auto;
using naming::ChartEncoding::Cp932;
using naming::ChartEncoding::Cp949;
using naming::ChartEncoding::Utf8;
using naming_test::EncodingName;
using naming_test::Hex;
using naming_test::Repeat;
using naming_test::Stars;
using naming_test::TempFolder;
using naming_test::TrickleSource;

void ExpectHeader(const naming::TBmsHeader& actual, const naming::TBmsHeader& expected) {
    EXPECT_EQ(Hex(actual.Artist), Hex(expected.Artist)) << "Artist";
    EXPECT_EQ(Hex(actual.Genre), Hex(expected.Genre)) << "Genre";
    EXPECT_EQ(Hex(actual.Title), Hex(expected.Title)) << "Title";
    EXPECT_EQ(Hex(actual.Level), Hex(expected.Level)) << "Level";
    EXPECT_EQ(Hex(actual.LevelStars), Hex(expected.LevelStars)) << "LevelStars";
}

// A line of filler bytes (no keyword) that is exactly length bytes long, line end not included.
std::string Filler(std::size_t length) {
    return Repeat("z", length);
}

const std::string kFourLines = "#ARTIST a\r\n#GENRE g\r\n#TITLE t\r\n#PLAYLEVEL 3\r\n";

struct ScanCase {
    std::string name;
    std::string chart;
    naming::TBmsHeader expected;
};

void PrintTo(const ScanCase& row, std::ostream* out) {
    *out << row.name;
}

class ScanTest : public testing::TestWithParam<ScanCase> {
  protected:
    TempFolder folder_;
};

TEST_P(ScanTest, ReadsHeaderValues) {
    const ScanCase& row = GetParam();
    ExpectHeader(naming::ReadBmsHeader(folder_.Write("chart.bms", row.chart)), row.expected);
}

const std::string k3 = Stars(3, 3);

INSTANTIATE_TEST_SUITE_P(
    LineSplitting, ScanTest,
    testing::Values(
        ScanCase{"CrLf", kFourLines, {"a", "g", "t", "3", k3}},
        ScanCase{"CrOnly", "#ARTIST a\r#GENRE g\r#TITLE t\r#PLAYLEVEL 3", {"a", "g", "t", "3", k3}},
        ScanCase{
            "Mixed", "#ARTIST a\r\n#GENRE g\r#TITLE t\r\n#PLAYLEVEL 3\r", {"a", "g", "t", "3", k3}},
        ScanCase{"LoneLfEndsLine", "#ARTIST a\n#GENRE g\r\n", {"a", "g", "", "", ""}},
        ScanCase{"LfOnly", "#TITLE t\n#ARTIST a\n#GENRE g\n", {"a", "g", "t", "", ""}},
        ScanCase{"LfOnlyKeywordOnLaterLine", "x\n#TITLE t\n", {"", "", "t", "", ""}},
        ScanCase{"CrCrLfGivesEmptyLineBetween", "#TITLE a\r\r\n#ARTIST b", {"b", "", "a", "", ""}},
        ScanCase{
            "CrLfThenLfGivesEmptyLineBetween", "#TITLE a\r\n\n#ARTIST b", {"b", "", "a", "", ""}},
        // LF CR is two line ends: the empty line between them empties nothing.
        ScanCase{"LfCrIsTwoLineEnds", "#TITLE a\n\r#TITLE\n\r#ARTIST b", {"b", "", "", "", ""}},
        ScanCase{"LfLfCrLf", "#GENRE g\n\n\r\n#TITLE t", {"", "g", "t", "", ""}},
        ScanCase{"LfEndsFirstBlock", Filler(4095) + "\n#TITLE t", {"", "", "t", "", ""}},
        ScanCase{"LfOpensSecondBlock", Filler(4096) + "\n#TITLE t", {"", "", "t", "", ""}},
        ScanCase{"LastLineWithoutLineEnd", "#GENRE g", {"", "g", "", "", ""}},
        ScanCase{"EmptyFile", "", {}},
        ScanCase{"CtrlZEndsInput",
                 "#TITLE t\r\n#ARTIST a\x1A"
                 "bc\r\n#GENRE g",
                 {"a", "", "t", "", ""}},
        ScanCase{"CtrlZAtLineStart", "#TITLE t\r\n\x1A#GENRE g", {"", "", "t", "", ""}},
        ScanCase{"NulIsOrdinaryByte", "#TITLE a\0b\r\n#ARTIST \0"s, {"\0"s, "", "a\0b"s, "", ""}},
        ScanCase{"CrLfAcrossFirstBlockEdge", Filler(4095) + "\r\n#TITLE t", {"", "", "t", "", ""}},
        ScanCase{"CrEndsFirstBlockNoLf", Filler(4095) + "\r#TITLE t", {"", "", "t", "", ""}},
        ScanCase{"KeywordAcrossFirstBlockEdge",
                 Filler(4088) + "\r\n#TITLE across",
                 {"", "", "across", "", ""}},
        ScanCase{"LongLineBeforeHeader", Filler(100000) + "\r\n#ARTIST a", {"a", "", "", "", ""}},
        ScanCase{"CtrlZInLaterBlock",
                 Filler(70000) + "\r\n#TITLE t\x1A\r\n#ARTIST a",
                 {"", "", "t", "", ""}}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    KeywordMatching, ScanTest,
    testing::Values(
        ScanCase{"LowerCaseKeyword", "#artist foo", {"foo", "", "", "", ""}},
        ScanCase{"MixedCaseKeywordValueKeepsCase", "#Title BaR", {"", "", "BaR", "", ""}},
        ScanCase{"LowerCasePlaylevel", "#playlevel 3", {"", "", "", "3", k3}},
        ScanCase{"LeadingBlankNotKeyword", " #TITLE t", {}},
        ScanCase{
            "ByteOrderMarkSkipped", "\xEF\xBB\xBF#TITLE t\r\n#GENRE g", {"", "g", "t", "", ""}},
        ScanCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", {}},
        ScanCase{
            "ByteOrderMarkOnlyAtStart", "#GENRE g\r\n\xEF\xBB\xBF#TITLE t", {"", "g", "", "", ""}},
        ScanCase{"TwoByteOrderMarks", "\xEF\xBB\xBF\xEF\xBB\xBF#TITLE t", {}},
        ScanCase{"HalfByteOrderMarkIsText", "\xEF\xBB#TITLE t\r\n#GENRE g", {"", "g", "", "", ""}},
        ScanCase{"ByteOrderMarkThenLineEnd", "\xEF\xBB\xBF\n#TITLE t", {"", "", "t", "", ""}},
        ScanCase{"AnySeparatorByte", "#GENRE\tg\r\n#ARTIST:a", {"a", "g", "", "", ""}},
        ScanCase{"KeywordRunsOnIntoValue", "#TITLEXYZ", {"", "", "YZ", "", ""}},
        ScanCase{"DoubleByteSeparator", "#TITLE\x81\x40t", {"", "", "\x40t", "", ""}},
        ScanCase{"NothingElseRemoved", "#TITLE \t t \r\n", {"", "", "\t t ", "", ""}},
        ScanCase{"KeywordAlone", "#ARTIST\r\n#GENRE g", {"", "g", "", "", ""}},
        ScanCase{"KeywordAndSeparatorOnly", "#ARTIST \r\n#GENRE g", {"", "g", "", "", ""}},
        ScanCase{"LaterLineReplaces", "#TITLE a\r\n#TITLE b", {"", "", "b", "", ""}},
        ScanCase{"LaterEmptyLineEmpties", "#TITLE a\r\n#TITLE", {}},
        ScanCase{
            "OtherKeywordsPassedOver", "#SUBTITLE x\r\n#PLAYER 1\r\n#ARTIS a\r\n#PLAYLEVE 3", {}},
        ScanCase{"DoubleByteValueKeptWhole",
                 "#TITLE \x83\x5C\x95\x5C|",
                 {"", "", "\x83\x5C\x95\x5C|", "", ""}}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(ValueCut, ScanTest,
                         testing::Values(ScanCase{"Value1000BytesKept",
                                                  "#ARTIST " + Filler(1000),
                                                  {Filler(1000), "", "", "", ""}},
                                         ScanCase{"Value1001BytesCut",
                                                  "#ARTIST " + Filler(1001) + "\r\n",
                                                  {Filler(1000), "", "", "", ""}},
                                         ScanCase{"LongValueCutAcrossBlocks",
                                                  "#TITLE " + Filler(70000) + "\r\n#ARTIST a",
                                                  {"a", "", Filler(1000), "", ""}},
                                         ScanCase{"CutFallsInsideDoubleByte",
                                                  "#TITLE a" + Repeat("\x82\xA0", 600),
                                                  {"", "", "a" + Repeat("\x82\xA0", 499) + "\x82",
                                                   "", ""}},
                                         ScanCase{"LongLevelCutThenNoInteger",
                                                  "#PLAYLEVEL " + Repeat("1", 1200),
                                                  {"", "", "", "------", ""}}),
                         [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    EarlyStop, ScanTest,
    testing::Values(
        ScanCase{"NothingAfterFourthLineRead",
                 kFourLines + "#TITLE later\r\n#ARTIST later\r\n\xFF\x00\x1A\x81"s,
                 {"a", "g", "t", "3", k3}},
        ScanCase{
            "StopsOnLineThatCompletesHeader",
            "#PLAYLEVEL 3\r\n#ARTIST a\r\n#GENRE g\r\n#PLAYLEVEL 4\r\n#TITLE t\r\n#PLAYLEVEL 5",
            {"a", "g", "t", "4", Stars(4, 2)}},
        ScanCase{"EmptyValueDoesNotCount",
                 "#ARTIST a\r\n#GENRE g\r\n#TITLE\r\n#PLAYLEVEL 1\r\n#TITLE t\r\n#TITLE u",
                 {"a", "g", "t", "1", Stars(1, 5)}},
        ScanCase{"NoIntegerLevelCounts",
                 "#ARTIST a\r\n#GENRE g\r\n#TITLE t\r\n#PLAYLEVEL x\r\n#PLAYLEVEL 2",
                 {"a", "g", "t", "------", ""}},
        ScanCase{"LaterLevelReplacesWhileValueMissing",
                 "#PLAYLEVEL 3\r\n#PLAYLEVEL 4\r\n#ARTIST a",
                 {"a", "", "", "4", Stars(4, 2)}}),
    [](const auto& info) { return info.param.name; });

struct EncodingCase {
    std::string name;
    std::string chart;
    naming::ChartEncoding forced;    // Auto: guessed
    naming::ChartEncoding expected;  // what the scan says the values are in
    std::string title;
};

void PrintTo(const EncodingCase& row, std::ostream* out) {
    *out << row.name;
}

class EncodingScanTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingScanTest, TellsEncodingAndCutsOnCharacters) {
    const EncodingCase& row = GetParam();
    const naming::TBmsScan scan = naming::ScanBmsHeaderBytes(row.chart, row.forced);
    EXPECT_STREQ(EncodingName(scan.encoding), EncodingName(row.expected));
    EXPECT_EQ(Hex(scan.header.Title), Hex(row.title));
}

const std::string kA = "\xE3\x81\x82";  // あ in UTF-8

INSTANTIATE_TEST_SUITE_P(
    Encodings, EncodingScanTest,
    testing::Values(
        EncodingCase{"Cp932CrLf", "#TITLE \x82\xA0\r\n#ARTIST a\r\n", Auto, Cp932, "\x82\xA0"},
        EncodingCase{"ByteOrderMarkIsUtf8", "\xEF\xBB\xBF#TITLE t\r\n", Auto, Utf8, "t"},
        EncodingCase{"Utf8LfOnly", "#TITLE Zo\xC3\xAB\n#ARTIST a\n", Auto, Utf8, "Zo\xC3\xAB"},
        EncodingCase{"EucKr", "#TITLE \xC7\xD1\xB1\xB9\n", Auto, Cp949, "\xC7\xD1\xB1\xB9"},
        // Every line the scan reads counts, not only the values.
        EncodingCase{"OtherHeaderLineCounts", "#TITLE t\r\n#WAV01 " + kA + ".wav\r\n", Auto, Utf8,
                     "t"},
        // Lines after the last value are never read.
        EncodingCase{"LinesAfterHeaderUnread", kFourLines + "#WAV01 " + kA + ".wav\r\n", Auto,
                     Cp932, "t"},
        EncodingCase{"ForcedUtf8", "#TITLE \x82\xA0\r\n", Utf8, Utf8, "\x82\xA0"},
        EncodingCase{"ForcedCp932", "#TITLE Zo\xC3\xAB", Cp932, Cp932, "Zo\xC3\xAB"},
        // 2 + 332 * 3 bytes are whole characters; the 333rd is cut after two of its three bytes.
        EncodingCase{"Utf8CutOnCharacter", "#TITLE ab" + Repeat(kA, 400), Auto, Utf8,
                     "ab" + Repeat(kA, 332)},
        EncodingCase{"Utf8CutAtCharacterEnd", "#TITLE a" + Repeat(kA, 400), Auto, Utf8,
                     "a" + Repeat(kA, 333)},
        EncodingCase{"Cp949CutOnCharacter", "#TITLE a" + Repeat("\xC7\xD1", 600), Auto, Cp949,
                     "a" + Repeat("\xC7\xD1", 499)},
        EncodingCase{"Cp949CutAcrossBlocks", "#TITLE a" + Repeat("\xC7\xD1", 40000) + "\n", Auto,
                     Cp949, "a" + Repeat("\xC7\xD1", 499)},
        EncodingCase{"ForcedUtf8CutOnCharacter", "#TITLE ab" + Repeat(kA, 400), Utf8, Utf8,
                     "ab" + Repeat(kA, 332)}),
    [](const auto& info) { return info.param.name; });

struct KeywordCase {
    std::string name;
    std::string chart;
    bool hasKeyword;
};

void PrintTo(const KeywordCase& row, std::ostream* out) {
    *out << row.name;
}

class KeywordPresenceTest : public testing::TestWithParam<KeywordCase> {};

// A chart without any of the four keywords is no chart to name a folder after; one with a keyword
// but no value still is.
TEST_P(KeywordPresenceTest, TellsWhetherAnyKeywordWasFound) {
    EXPECT_EQ(naming::ScanBmsHeaderBytes(GetParam().chart).hasKeyword, GetParam().hasKeyword);
}

INSTANTIATE_TEST_SUITE_P(
    Keywords, KeywordPresenceTest,
    testing::Values(KeywordCase{"EmptyFile", "", false},
                    KeywordCase{"OtherKeywordsOnly", "#BPM 120\r\n#WAV01 a.wav\r\n#ARTIS a", false},
                    KeywordCase{"PlainText", "just some notes\r\n", false},
                    KeywordCase{"LeadingBlank", " #TITLE t", false},
                    KeywordCase{"KeywordAfterCtrlZ", "#BPM 1\r\n\x1A#TITLE t", false},
                    KeywordCase{"KeywordAlone", "#TITLE", true},
                    KeywordCase{"EmptyValue", "#ARTIST \r\n", true},
                    KeywordCase{"LevelNoInteger", "#PLAYLEVEL x", true},
                    KeywordCase{"LowerCaseAfterByteOrderMark", "\xEF\xBB\xBF#genre", true},
                    KeywordCase{"OnLastLfLine", "#BPM 1\n#WAV01 a\n#PLAYLEVEL 3", true}),
    [](const auto& info) { return info.param.name; });

struct LevelCase {
    std::string name;
    std::string text;   // what follows "#PLAYLEVEL" and its separator
    std::string level;  // the Level expected
    std::string stars;
};

void PrintTo(const LevelCase& row, std::ostream* out) {
    *out << row.name;
}

class LevelTest : public testing::TestWithParam<LevelCase> {
  protected:
    TempFolder folder_;
};

TEST_P(LevelTest, ConvertsLevelToStars) {
    const LevelCase& row = GetParam();
    naming::TBmsHeader header =
        naming::ReadBmsHeader(folder_.Write("chart.bms", "#PLAYLEVEL " + row.text + "\r\n"));
    EXPECT_EQ(Hex(header.Level), Hex(row.level));
    EXPECT_EQ(Hex(header.LevelStars), Hex(row.stars));
}

LevelCase Accepted(std::string name, std::string text, std::size_t black, std::size_t white) {
    return {std::move(name), text, text, Stars(black, white)};
}

LevelCase Rejected(std::string name, std::string text) {
    return {std::move(name), std::move(text), "------", ""};
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelTest,
    testing::Values(
        Accepted("Three", "3", 3, 3), Accepted("Zero", "0", 0, 6), Accepted("Six", "6", 6, 0),
        Accepted("Nine", "9", 9, 0), Accepted("MinusTwo", "-2", 0, 8),
        Accepted("HexA", "$A", 10, 0), Accepted("HexLowerCase", "$a", 10, 0),
        Accepted("LeadingBlankKept", " 7", 7, 0), Accepted("ManyLeadingBlanks", "    7", 7, 0),
        Accepted("HexAllOnesIsMinusOne", "$FFFFFFFF", 0, 7), Accepted("PlusSign", "+3", 3, 3),
        Accepted("LeadingZeros", "0007", 7, 0), Accepted("MinusZero", "-0", 0, 6),
        Accepted("HexLeadingZeros", "$000000001", 1, 5),
        Accepted("HexManyLeadingZeros", "$0000000000000000A", 10, 0),
        Accepted("BlankBeforeHex", " $2", 2, 4), Accepted("Stars499", "499", 499, 0),
        Accepted("Stars500", "500", 500, 0), Accepted("CappedAt500Black", "501", 500, 0),
        Accepted("Int32Max", "2147483647", 500, 0),
        Accepted("Int32MinPlusOne", "-2147483647", 0, 500),
        Accepted("Minus494FillsCap", "-494", 0, 500), Accepted("Minus495Capped", "-495", 0, 500),
        Accepted("HexInt32Min", "$80000000", 0, 500), Accepted("HexInt32Max", "$7FFFFFFF", 500, 0),
        LevelCase{"NulEndsText", "3\0junk"s, "3\0junk"s, Stars(3, 3)},
        LevelCase{"NulAfterBlank", " 4\0 "s, " 4\0 "s, Stars(4, 2)},
        Rejected("NulFirst", std::string(1, '\0') + "3"), Rejected("TrailingBlank", "3 "),
        Rejected("TrailingLetter", "3a"), Rejected("BlankAfterSign", "+ 3"), Rejected("Empty", ""),
        Rejected("BlanksOnly", "   "), Rejected("SignOnly", "-"), Rejected("DollarOnly", "$"),
        Rejected("SignBeforeHex", "-$1"), Rejected("SignAfterDollar", "$-1"),
        Rejected("ZeroXPrefix", "0x10"), Rejected("TabBeforeDigit", "\t3"),
        Rejected("Int32Min", "-2147483648"), Rejected("Int32MaxPlusOne", "2147483648"),
        Rejected("NineHexDigits", "$100000000"), Rejected("NotHexDigit", "$G"),
        Rejected("Exponent", "1e3"), Rejected("Decimal", "1.5"),
        Rejected("FullWidthDigit", "\x82\x52"), Rejected("HugeNumber", "99999999999999999999")),
    [](const auto& info) { return info.param.name; });

TEST(LevelTextOnly, PlaylevelWithoutSeparatorIsNoInteger) {
    TempFolder folder;
    naming::TBmsHeader header = naming::ReadBmsHeader(folder.Write("chart.bms", "#PLAYLEVEL"));
    EXPECT_EQ(header.Level, "------");
    EXPECT_EQ(Hex(header.LevelStars), "");
}

class ScanExtentTest : public testing::Test {
  protected:
    TempFolder folder_;
};

TEST_F(ScanExtentTest, HeaderInFirstKilobyteCostsOneBlockOfLargeChart) {
    std::string chart = kFourLines + Repeat("#00111:01020304\r\n", 500 * 1024 / 17);
    naming::TBmsScan scan = naming::ScanBmsHeaderBytes(chart);
    EXPECT_LE(scan.bytesRead, naming::kFirstReadBytes);
    ExpectHeader(scan.header, {"a", "g", "t", "3", k3});
}

TEST_F(ScanExtentTest, MissingValueReadsToTheEnd) {
    std::string chart = "#ARTIST a\r\n" + Repeat("#00111:01020304\r\n", 20000);
    naming::TBmsScan scan = naming::ScanBmsHeaderBytes(chart);
    EXPECT_EQ(scan.bytesRead, chart.size());
}

// Short reads cut the byte-order mark, lines, line ends and keywords anywhere: the scan must not
// care.
TEST_F(ScanExtentTest, ShortReadsScanLikeWholeBlocks) {
    const std::string chart = "\xEF\xBB\xBF#TITLE t\n\r" + Filler(5000) + "\r\n#ARTIST a\r\r\n" +
                              "#GENRE g\n#PLAYLEVEL 3\r\n" + Filler(90000);
    const naming::TBmsScan whole = naming::ScanBmsHeaderBytes(chart);
    for (const std::size_t piece : {1, 3, 4096}) {
        TrickleSource source(chart, piece);
        const naming::TBmsScan trickled = naming::ScanBmsHeader(source);
        SCOPED_TRACE(testing::Message() << "pieces of " << piece);
        ExpectHeader(trickled.header, whole.header);
    }
}

TEST_F(ScanExtentTest, OpensChartWhoseNameCodePage932CannotSpell) {
    std::filesystem::path chart =
        folder_.Write(std::filesystem::path(u8"\u266A\U0001F3B5\u00E9.bms"), "#TITLE t");
    EXPECT_EQ(naming::ReadBmsHeader(chart).Title, "t");
}

struct FailureCase {
    std::string name;
    std::function<std::filesystem::path(const TempFolder&)> makeChart;
};

void PrintTo(const FailureCase& row, std::ostream* out) {
    *out << row.name;
}

class ReadFailureTest : public testing::TestWithParam<FailureCase> {
  protected:
    TempFolder folder_;
};

TEST_P(ReadFailureTest, ChartThatCannotBeReadFails) {
    std::filesystem::path chart = GetParam().makeChart(folder_);
    if (chart.empty()) {
        GTEST_SKIP() << "not possible on this system or as this user";
    }
    EXPECT_THROW(naming::ReadBmsHeader(chart), naming::ReadFailure);
    naming::FolderName name = naming::MakeFolderName(chart, "1 [2] 3 - 5");
    EXPECT_TRUE(name.readFailed);
    EXPECT_EQ(Hex(name.name), "");
}

std::vector<FailureCase> FailureCases() {
    std::vector<FailureCase> rows{
        {"MissingFile", [](const TempFolder& folder) { return folder.path() / "missing.bms"; }},
        {"Folder",
         [](const TempFolder& folder) {
             std::filesystem::create_directory(folder.path() / "song.bms");
             return folder.path() / "song.bms";
         }},
        {"DanglingLink",
         [](const TempFolder& folder) {
#ifdef _WIN32
             (void)folder;
             return std::filesystem::path();  // mingw's libstdc++ makes no symbolic links
#else
             std::filesystem::create_symlink(folder.path() / "gone.bms",
                                             folder.path() / "link.bms");
             return folder.path() / "link.bms";
#endif
         }},
    };
#ifndef _WIN32
    // Opening a FIFO without a writer would wait for ever: the test would hang.
    rows.push_back({"Fifo", [](const TempFolder& folder) {
                        std::filesystem::path fifo = folder.path() / "fifo.bms";
                        return ::mkfifo(fifo.c_str(), 0600) == 0 ? fifo : std::filesystem::path();
                    }});
    // Reading /dev/zero would never end.
    rows.push_back({"Device", [](const TempFolder&) {
                        std::filesystem::path device = "/dev/zero";
                        return std::filesystem::exists(device) ? device : std::filesystem::path();
                    }});
    rows.push_back({"NoReadPermission", [](const TempFolder& folder) {
                        std::filesystem::path chart = folder.Write("locked.bms", "#TITLE t");
                        std::filesystem::permissions(chart, std::filesystem::perms::none);
                        // root reads it anyway.
                        return ::geteuid() == 0 ? std::filesystem::path() : chart;
                    }});
#endif
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Failures, ReadFailureTest, testing::ValuesIn(FailureCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
