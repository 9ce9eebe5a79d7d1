// Charts as they come, read and named through the batch's one path (PlanEntry): line ends,
// encodings, bmson, and the charts that name nothing.
#include "renaming/chart_reading.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "host/name_rules.h"
#include "renaming/batch_rename.h"
#include "tests/support/hex.h"
#include "tests/support/renaming_print.h"
#include "tests/support/temp_folder.h"
#include "tests/support/utf8_path.h"

namespace {

using naming::ChartEncoding;
using renaming::Outcome;
using renaming::Reason;

struct ReadRow {
    std::string name;
    std::string file;   // the chart's file name inside the folder "song"
    std::string chart;  // its bytes
    ChartEncoding encoding;
    Outcome outcome;
    Reason reason;
    std::string folderName;  // the target's native name (UTF-8), when renamed
};

void PrintTo(const ReadRow& row, std::ostream* out) {
    *out << row.name;
}

class ChartReading : public testing::TestWithParam<ReadRow> {
  protected:
    TempFolder folder_;
};

TEST_P(ChartReading, NamesTheFolderAfterWhatTheChartSays) {
    const ReadRow& row = GetParam();
    const auto chart = folder_.Write(std::filesystem::path("song") / row.file, row.chart);
    renaming::NameTemplate nameTemplate = renaming::MakeNameTemplate("1 [2] 3 - 5");
    nameTemplate.encoding = row.encoding;
    const renaming::EntryReport report =
        renaming::PlanEntry({chart, false}, nameTemplate, host::SystemFileSystem());
    EXPECT_EQ(report.outcome, row.outcome);
    EXPECT_EQ(report.reason, row.reason);
    // Leading blanks, trailing blanks and dots are cut on every system, as Windows stores names.
    EXPECT_EQ(Hex(Utf8(report.target.filename())), Hex(row.folderName));
}

constexpr auto Auto = ChartEncoding::Auto;
const std::string kStars3 =
    "\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x86\xE2\x98\x86\xE2\x98\x86";
const std::string kInfo = R"({"artist": "nanashi", "genre": "TRANCE", "title": "hoshizora",)"
                          R"( "subtitle": "", "level": 3})";

INSTANTIATE_TEST_SUITE_P(
    Charts, ChartReading,
    testing::Values(
        // ああ [g] t, code page 932 with CR LF: named as it always was.
        ReadRow{"Cp932CrLf", "a.bms",
                "#ARTIST \x82\xA0\x82\xA0\r\n#GENRE g\r\n#TITLE t\r\n#PLAYLEVEL 3\r\n", Auto,
                Outcome::Renamed, Reason::None, "\xE3\x81\x82\xE3\x81\x82 [g] t - " + kStars3},
        ReadRow{"Cp932LfOnly", "a.bms",
                "\n*---- HEADER\n\n#PLAYER 1\n#GENRE g\n#TITLE t\n#ARTIST \x82\xA0\n#PLAYLEVEL 3\n",
                Auto, Outcome::Renamed, Reason::None, "\xE3\x81\x82 [g] t - " + kStars3},
        ReadRow{"Utf8", "a.bme", "#ARTIST Zo\xC3\xAB\n#GENRE g\n#TITLE a/b?\n#PLAYLEVEL 3\n", Auto,
                Outcome::Renamed, Reason::None,
                "Zo\xC3\xAB [g] a\xEF\xBC\x8F"
                "b\xEF\xBC\x9F - " +
                    kStars3},
        ReadRow{"Utf8ByteOrderMark", "a.bms", "\xEF\xBB\xBF#TITLE t\r\n#PLAYLEVEL 3", Auto,
                Outcome::Renamed, Reason::None, "[] t - " + kStars3},
        // 한국 by 김민수
        ReadRow{"EucKr", "a.bms",
                "#ARTIST \xB1\xE8\xB9\xCE\xBC\xF6\n#TITLE \xC7\xD1\xB1\xB9\n#PLAYLEVEL 3\n", Auto,
                Outcome::Renamed, Reason::None,
                "\xEA\xB9\x80\xEB\xAF\xBC\xEC\x88\x98 [] \xED\x95\x9C\xEA\xB5\xAD - " + kStars3},
        // 雪花: hanja that code page 932 cannot read.
        ReadRow{"EucKrHanja", "a.bme",
                "#GENRE g\n#TITLE \xE0\xE4\xFC\xA3\n#ARTIST a\n#PLAYLEVEL 3\n", Auto,
                Outcome::Renamed, Reason::None, "a [g] \xE9\x9B\xAA\xE8\x8A\xB1 - " + kStars3},
        // Forced code page 932: ë (C3 AB) reads as ﾃｫ.
        ReadRow{"ForcedCp932", "a.bms", "#TITLE Zo\xC3\xAB", ChartEncoding::Cp932, Outcome::Renamed,
                Reason::None, "[] Zo\xEF\xBE\x83\xEF\xBD\xAB -"},
        ReadRow{"ForcedUtf8OnCp932", "a.bms", "#TITLE \x82\xA0", ChartEncoding::Utf8,
                Outcome::Refused, Reason::NameInvalidEncoding, ""},
        ReadRow{"ForcedCp949OnBrokenText", "a.bms", "#TITLE \xC7", ChartEncoding::Cp949,
                Outcome::Refused, Reason::NameInvalidEncoding, ""},
        ReadRow{"NoHeader", "readme.bms", "just some notes\r\n", Auto, Outcome::Refused,
                Reason::NoChartHeader, ""},
        ReadRow{"EmptyChart", "a.bms", "", Auto, Outcome::Refused, Reason::NoChartHeader, ""},
        // Nothing from the chart for the template's text fields: no name of punctuation alone.
        ReadRow{"KeywordsWithoutValues", "a.bms", "#TITLE\r\n#ARTIST \r\n", Auto, Outcome::Refused,
                Reason::NoTextValue, ""},
        ReadRow{"BmsonWithEmptyTexts", "a.bmson",
                "{\"info\": {\"title\": \"\", \"artist\": \"\", \"genre\": \"\", \"level\": 3}}",
                Auto, Outcome::Refused, Reason::NoTextValue, ""},
        ReadRow{"Bmson", "a.bmson", "{\"info\": " + kInfo + ", \"lines\": []}", Auto,
                Outcome::Renamed, Reason::None, "nanashi [TRANCE] hoshizora - " + kStars3},
        ReadRow{"BmsonUpperCaseName", "A.BMSON", "{\"info\": " + kInfo + "}", Auto,
                Outcome::Renamed, Reason::None, "nanashi [TRANCE] hoshizora - " + kStars3},
        // JSON is UTF-8 whatever encoding is asked for.
        ReadRow{"BmsonForcedCp932", "a.bmson", "{\"info\": {\"title\": \"Zo\xC3\xAB\"}}",
                ChartEncoding::Cp932, Outcome::Renamed, Reason::None, "[] Zo\xC3\xAB -"},
        ReadRow{"BmsonWithoutInfo", "a.bmson", "{\"lines\": []}", Auto, Outcome::ReadFailure,
                Reason::ChartUnreadable, ""},
        ReadRow{"BrokenBmson", "a.bmson", "{\"info\": {", Auto, Outcome::ReadFailure,
                Reason::ChartUnreadable, ""},
        ReadRow{"BmsonEmptyInfo", "a.bmson", "{\"info\": {}}", Auto, Outcome::Refused,
                Reason::NoChartHeader, ""},
        // Only the name says bmson: JSON in a .bms file is a chart without header.
        ReadRow{"JsonNamedBms", "a.bms", "{\"info\": " + kInfo + "}", Auto, Outcome::Refused,
                Reason::NoChartHeader, ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
