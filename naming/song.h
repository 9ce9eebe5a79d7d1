// A folder named after its song: the values the charts of one folder share, rather than those of
// one chart.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "naming/bms_header.h"

namespace naming {

// One chart of a song folder, its values converted to UTF-8 by the caller: charts of one song may
// differ in encoding (a code page 932 chart beside its UTF-8 copy) and are compared as text.
struct SongChart {
    std::string artist, genre;
    std::string title;   // without any subtitle: see TitleWithoutSubtitle
    std::string level;   // the level text as the header scan gives it ("------", or empty)
    bool cp932 = false;  // the chart was code page 932
};

// The song's values. header holds UTF-8 text (Artist, Genre, Title, Level as written) and the
// LevelStars as code page 932 bytes, as every header has them. allCp932 tells that every chart was
// code page 932, so that the folder may be named through the template's code page 932 form once
// the values are converted back.
struct SongValues {
    TBmsHeader header;
    bool allCp932 = false;
};

// The values of the song whose charts are given in file-name order:
//  - title: the title most charts share, either as written or with one trailing group removed
//    (see RemoveTrailingGroup). On a tie, a title of the chart with the lowest level (see below);
//    between a chart's title as written and without its group, the one as written unless the
//    group names a difficulty or variant (see NamesDifficulty): a lone "Song [EX]" gives "Song", a
//    lone "Song (bms edit)" stays, and "Song (bms edit)" beside two "Song" gives "Song";
//  - artist and genre: the value most charts share; on a tie, that of the chart with the lowest
//    level;
//  - level: the lowest whole-number level of 1 or more (0 is a placeholder), its text as
//    written and its stars; with no such level, the first chart's level text and stars.
// The chart with the lowest level is the one with the lowest whole-number level of 1 or more,
// the first in file-name order among equals; charts without such a level come after, in file-name
// order. An empty value counts for nothing while some chart has one. No chart gives empty values.
SongValues MakeSongValues(const std::vector<SongChart>& charts);

// A title without its trailing group, and what the group says.
struct TitleGroup {
    std::string_view rest;   // the title before the group, blanks before the group removed
    std::string_view inner;  // the group's text between its marks
};

// Splits off the title's last group: [..], (..), （..）, 【..】, ［..］, <..>, ＜..＞, ~..~,
// ～..～, 〜..〜 or -..- (the opening "-" after a blank, as a hyphen inside a word opens nothing);
// blanks after the group are passed over. Nothing when the title ends in no group, or when nothing
// is left before it.
std::optional<TitleGroup> RemoveTrailingGroup(std::string_view title);

// True when a group's text names a difficulty or variant of a chart: words such as NORMAL, HYPER,
// ANOTHER, BLACK, SP, DP, 7KEYS, "14keys easy", "5-rookie", in any letter case, a word possibly
// led by non-ASCII characters ("窓Another", "†LEGGENDARIA").
bool NamesDifficulty(std::string_view groupText);

// The title of a scanned chart without the subtitle a bmson chart's title value ends in.
std::string_view TitleWithoutSubtitle(const TBmsScan& scan);

}  // namespace naming
