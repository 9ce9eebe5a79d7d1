// The values of a song from all the charts of its folder, over folders laid out as chart authors
// lay them out: difficulties in brackets, in parentheses with key counts, in dashes, in
// #SUBTITLE, genres that differ per chart, variant charts, placeholder levels.
#include "naming/song.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "naming/bms_header.h"
#include "naming/bmson.h"
#include "naming/byte_source.h"
#include "tests/naming/chart_files.h"

namespace {

using naming::SongChart;
using naming_test::Hex;
using naming_test::Stars;

const std::string kWindow = "\xE7\xAA\x93";          // 窓
const std::string kSong = "\xE6\x9B\xB2";            // 曲
const std::string kAa = "\xE3\x81\x82\xE3\x81\x82";  // ああ
const std::string kIdeographicSpace = "\xE3\x80\x80";
const std::string kAnotherInLenticular =
    "\xE3\x80\x90"
    "ANOTHER\xE3\x80\x91";  // 【ANOTHER】
const std::string kHyperInParentheses =
    "\xEF\xBC\x88"
    "HYPER\xEF\xBC\x89";  // （HYPER）

// One chart: its title and level text, the rest as most charts of a folder have them.
SongChart Chart(std::string title, std::string level, std::string artist = "artist",
                std::string genre = "genre", bool cp932 = true) {
    return SongChart{std::move(artist), std::move(genre), std::move(title), std::move(level),
                     cp932};
}

struct SongCase {
    std::string name;
    std::vector<SongChart> charts;  // in file-name order
    naming::TBmsHeader expected;
    bool allCp932 = true;
};

void PrintTo(const SongCase& row, std::ostream* out) {
    *out << row.name;
}

class SongTest : public testing::TestWithParam<SongCase> {};

TEST_P(SongTest, MakesSongValues) {
    const SongCase& row = GetParam();
    const naming::SongValues song = naming::MakeSongValues(row.charts);
    EXPECT_EQ(song.header.Artist, row.expected.Artist) << "Artist";
    EXPECT_EQ(song.header.Genre, row.expected.Genre) << "Genre";
    EXPECT_EQ(song.header.Title, row.expected.Title) << "Title";
    EXPECT_EQ(song.header.Level, row.expected.Level) << "Level";
    EXPECT_EQ(Hex(song.header.LevelStars), Hex(row.expected.LevelStars)) << "LevelStars";
    EXPECT_EQ(song.allCp932, row.allCp932);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SongTest,
    testing::Values(
        SongCase{"DifficultyInBrackets",
                 {Chart("Song [ANOTHER]", "11"), Chart("Song [HYPER]", "8"),
                  Chart("Song [NORMAL]", "4")},
                 {"artist", "genre", "Song", "4", Stars(4, 2)}},
        SongCase{"KeyCountsInParentheses",
                 {Chart("Song (14KEYS HYPER)", "9"), Chart("Song (7KEYS ANOTHER)", "12"),
                  Chart("Song (7 keys normal)", "5")},
                 {"artist", "genre", "Song", "5", Stars(5, 1)}},
        SongCase{"KanjiPrefixInDashes",
                 {Chart("Song -" + kWindow + "Another-", "12"), Chart("Song -Normal-", "6")},
                 {"artist", "genre", "Song", "6", Stars(6, 0)}},
        // The groups name no difficulty, yet all three charts share what is left.
        SongCase{"OtherGroupsSharedByAll",
                 {Chart("Song [for left hand]", "7"), Chart("Song [for pianist]", "12"),
                  Chart("Song [for right hand]", "11")},
                 {"artist", "genre", "Song", "7", Stars(7, 0)}},
        // Difficulties in #SUBTITLE, which song naming never sees: the titles are equal.
        SongCase{"DifficultyInSubtitle",
                 {Chart("Song", "3"), Chart("Song", "9"), Chart("Song", "6")},
                 {"artist", "genre", "Song", "3", Stars(3, 3)}},
        SongCase{"GenreOfMostCharts",
                 {Chart("Song", "10", "artist", "Hardcore"), Chart("Song", "3", "artist", "Trance"),
                  Chart("Song", "6", "artist", "Trance")},
                 {"artist", "Trance", "Song", "3", Stars(3, 3)}},
        // One each: the lowest-level chart's, though it comes last.
        SongCase{"GenreAndArtistTieGoToLowestLevel",
                 {Chart("Song", "10", "A feat. B", "Hardcore"), Chart("Song", "2", "A", "Trance")},
                 {"A", "Trance", "Song", "2", Stars(2, 4)}},
        SongCase{"EmptyGenreCountsForNothing",
                 {Chart("Song", "1", "artist", ""), Chart("Song", "2", "artist", ""),
                  Chart("Song", "3", "artist", "Trance")},
                 {"artist", "Trance", "Song", "1", Stars(1, 5)}},
        SongCase{"VariantChartBesidePlainOnes",
                 {Chart("Song", "5"), Chart("Song (bms edit)", "3"), Chart("Song", "8")},
                 {"artist", "genre", "Song", "3", Stars(3, 3)}},
        // The title itself ends in a group: every chart shares "Song (bms edit)", one "Song".
        SongCase{"TitleEndingInGroup",
                 {Chart("Song (bms edit) [14keys easy]", "4"), Chart("Song (bms edit)", "7"),
                  Chart("Song (bms edit) [5-rookie]", "2"), Chart("Song (bms edit) [senior]", "5")},
                 {"artist", "genre", "Song (bms edit)", "2", Stars(2, 4)}},
        SongCase{"LoneChartWithDifficulty",
                 {Chart("Song [EX]", "12")},
                 {"artist", "genre", "Song", "12", Stars(12, 0)}},
        SongCase{"LoneChartWithOtherGroup",
                 {Chart("Song (bms edit)", "7")},
                 {"artist", "genre", "Song (bms edit)", "7", Stars(7, 0)}},
        // A number alone names no difficulty; a hyphen inside a word opens no group.
        SongCase{"LoneChartWithNumberGroup",
                 {Chart("Song (2)", "7")},
                 {"artist", "genre", "Song (2)", "7", Stars(7, 0)}},
        SongCase{"LoneChartWithHyphens",
                 {Chart("Die-Hard-", "7")},
                 {"artist", "genre", "Die-Hard-", "7", Stars(7, 0)}},
        SongCase{"FullWidthGroupsAndBlanks",
                 {Chart(kSong + kIdeographicSpace + kAnotherInLenticular + " ", "9"),
                  Chart(kSong + kIdeographicSpace + kHyperInParentheses, "6")},
                 {"artist", "genre", kSong, "6", Stars(6, 0)}},
        // Two titles, one chart each: the lowest-level chart's, though it comes last.
        SongCase{"TieOfTwoTitles",
                 {Chart("Alpha", "9"), Chart("Beta", "3")},
                 {"artist", "genre", "Beta", "3", Stars(3, 3)}},
        // 0 is a placeholder; of two charts of the lowest level the first gives its text.
        SongCase{"LevelZeroPlaceholder",
                 {Chart("Song", "0"), Chart("Song", "07"), Chart("Song", "7"), Chart("Song", "0")},
                 {"artist", "genre", "Song", "07", Stars(7, 0)}},
        SongCase{"NoNumericLevel",
                 {Chart("Song", "------"), Chart("Song", "0")},
                 {"artist", "genre", "Song", "------", ""}},
        SongCase{"OnlyPlaceholderLevels",
                 {Chart("Song", "0"), Chart("Song", "------")},
                 {"artist", "genre", "Song", "0", Stars(0, 6)}},
        // A code page 932 chart beside its UTF-8 copy: the same text, named in Unicode.
        SongCase{"Cp932BesideUtf8",
                 {Chart("Song [ANOTHER]", "10", kAa, "dirge", true),
                  Chart("Song [NORMAL]", "5", kAa, "dirge", false)},
                 {kAa, "dirge", "Song", "5", Stars(5, 1)},
                 false},
        SongCase{"NoChart", {}, {"", "", "", "", ""}, false}),
    [](const auto& info) { return info.param.name; });

struct TitleCase {
    std::string name;
    std::string chart;
    bool bmson;
    std::string title;  // the title song naming takes
};

void PrintTo(const TitleCase& row, std::ostream* out) {
    *out << row.name;
}

class SongTitleTest : public testing::TestWithParam<TitleCase> {};

// Chart-by-chart naming keeps bmson's subtitle in the title; the song's title never holds it.
TEST_P(SongTitleTest, TakesTitleWithoutSubtitle) {
    naming::MemorySource source(GetParam().chart);
    const naming::TBmsScan scan =
        GetParam().bmson ? naming::ScanBmson(source) : naming::ScanBmsHeader(source);
    EXPECT_EQ(std::string(naming::TitleWithoutSubtitle(scan)), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    Charts, SongTitleTest,
    testing::Values(
        TitleCase{"BmsonSubtitle", R"({"info": {"title": "Song", "subtitle": "[HYPER]"}})", true,
                  "Song"},
        TitleCase{"BmsonNoSubtitle", R"({"info": {"title": "Song [HYPER]"}})", true,
                  "Song [HYPER]"},
        TitleCase{"BmsSubtitleLine", "#TITLE Song\r\n#SUBTITLE [HYPER]\r\n", false, "Song"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
