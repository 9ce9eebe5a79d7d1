// The values of a song from all its charts: votes over titles, artists and genres, and the
// lowest level.
#include "naming/song.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <numeric>

namespace naming {

namespace {

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";  // U+3000

// The length of the blank text ends in (a space, a tab or U+3000), 0 when it ends in none.
std::size_t BlankAtEnd(std::string_view text) {
    if (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        return 1;
    }
    return text.ends_with(kIdeographicSpace) ? kIdeographicSpace.size() : 0;
}

std::string_view TrimEndBlanks(std::string_view text) {
    while (const std::size_t blank = BlankAtEnd(text)) {
        text.remove_suffix(blank);
    }
    return text;
}

// The opening and closing marks of a group; the same mark for both in ~..~ and -..-.
struct GroupMarks {
    std::string_view open, close;
};

constexpr std::array<GroupMarks, 11> kGroupMarks{{
    {"[", "]"},
    {"(", ")"},
    {"\xEF\xBC\x88", "\xEF\xBC\x89"},  // （ ）
    {"\xE3\x80\x90", "\xE3\x80\x91"},  // 【 】
    {"\xEF\xBC\xBB", "\xEF\xBC\xBD"},  // ［ ］
    {"<", ">"},
    {"\xEF\xBC\x9C", "\xEF\xBC\x9E"},  // ＜ ＞
    {"~", "~"},
    {"\xEF\xBD\x9E", "\xEF\xBD\x9E"},  // ～ (U+FF5E, code page 932's 81 60)
    {"\xE3\x80\x9C", "\xE3\x80\x9C"},  // 〜 (U+301C, 81 60 in Shift_JIS tables other than 932)
    {"-", "-"},
}};

// Where the group that body's end closes opens, or npos. Marks of the same kind nest, so
// "Song (A (B))" gives up "(A (B))"; UTF-8 marks are found only on whole characters, as no
// character's bytes hold another's.
std::size_t FindGroupOpening(std::string_view body, const GroupMarks& marks) {
    if (marks.open == marks.close) {
        std::size_t at = body.rfind(marks.open);
        // A hyphen opens a group only after a blank: "Re-Birth-" holds none, "Song -Re-Birth-"
        // holds "-Re-Birth-".
        while (marks.open == "-" && at != std::string_view::npos &&
               (at == 0 || BlankAtEnd(body.substr(0, at)) == 0)) {
            at = at == 0 ? std::string_view::npos : body.rfind(marks.open, at - 1);
        }
        return at;
    }
    int depth = 0;
    for (std::size_t at = body.size(); at-- > 0;) {
        const std::string_view tail = body.substr(at);
        if (tail.starts_with(marks.close)) {
            ++depth;
        } else if (tail.starts_with(marks.open)) {
            if (depth == 0) {
                return at;
            }
            --depth;
        }
    }
    return std::string_view::npos;
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view upper) {
    return text.size() == upper.size() && std::equal(text.begin(), text.end(), upper.begin(),
                                                     [](char a, char b) { return Upper(a) == b; });
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The words that name a chart's difficulty or variant in a title's group, the one table of them:
// the difficulty names players know from the arcade and from BMS events, play sides, key counts
// spelled out and note kinds.
constexpr std::array<std::string_view, 25> kDifficultyWords{{
    "BEGINNER", "NORMAL", "HYPER",        "ANOTHER", "INSANE", "LEGGENDARIA", "BLACK",
    "EASY",     "HARD",   "EX",           "EXTRA",   "MANIAC", "LUNATIC",     "ROOKIE",
    "AMATEUR",  "SENIOR", "PROFESSIONAL", "SP",      "DP",     "PMS",         "KEY",
    "KEYS",     "LN",     "CN",           "HCN",
}};

enum class WordKind { Difficulty, Number, Other };

// What one word of a group is: a difficulty word (possibly led by non-ASCII characters, as in
// "窓Another"), a key count ("7KEYS", "14k"), a bare number, or anything else.
WordKind KindOfWord(std::string_view word) {
    const auto isAscii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    const auto prefix =
        static_cast<std::size_t>(std::find_if(word.begin(), word.end(), isAscii) - word.begin());
    const bool led = prefix > 0;
    word.remove_prefix(prefix);
    if (!std::all_of(word.begin(), word.end(), isAscii)) {
        return WordKind::Other;
    }
    const std::size_t digits = static_cast<std::size_t>(
        std::find_if_not(word.begin(), word.end(), IsDigit) - word.begin());
    if (digits > 0 && !led) {
        const std::string_view unit = word.substr(digits);
        if (unit.empty()) {
            return WordKind::Number;
        }
        if (EqualsIgnoringCase(unit, "K") || EqualsIgnoringCase(unit, "KEY") ||
            EqualsIgnoringCase(unit, "KEYS")) {
            return WordKind::Difficulty;
        }
        return WordKind::Other;
    }
    const bool named =
        std::any_of(kDifficultyWords.begin(), kDifficultyWords.end(),
                    [&](std::string_view name) { return EqualsIgnoringCase(word, name); });
    return named ? WordKind::Difficulty : WordKind::Other;
}

// The chart's whole-number level when it is 1 or more; levels of 0 are placeholders.
std::optional<std::int32_t> RealLevel(std::string_view levelText) {
    const std::optional<std::int32_t> level = ConvertLevel(levelText);
    if (level && *level >= 1) {
        return level;
    }
    return std::nullopt;
}

// What a title candidate was made from; a tie between candidates of one chart goes to the higher.
enum class TitleForm { OtherGroupRemoved = 0, AsWritten = 1, DifficultyRemoved = 2 };

// The charts that share one value.
struct Vote {
    std::size_t count = 0;
    std::size_t bestPlace = 0;  // the place of the lowest-level chart among them
    TitleForm form = TitleForm::OtherGroupRemoved;
};

// Tallies the values charts give: each chart votes at most once for each text.
class Ballot {
  public:
    void Add(std::string_view text, std::size_t place, TitleForm form = TitleForm::AsWritten) {
        if (text.empty()) {
            return;
        }
        auto [it, fresh] = votes_.try_emplace(text);
        Vote& vote = it->second;
        vote.bestPlace = fresh ? place : std::min(vote.bestPlace, place);
        vote.form = fresh ? form : std::max(vote.form, form);
        ++vote.count;
    }

    // The text most charts give; on a tie, that of the chart in the best place, then the better
    // form. Empty when no chart gave any.
    std::string Winner() const {
        const std::pair<const std::string_view, Vote>* best = nullptr;
        for (const auto& entry : votes_) {
            if (best == nullptr || Beats(entry.second, best->second)) {
                best = &entry;
            }
        }
        return best == nullptr ? std::string() : std::string(best->first);
    }

  private:
    static bool Beats(const Vote& a, const Vote& b) {
        if (a.count != b.count) {
            return a.count > b.count;
        }
        if (a.bestPlace != b.bestPlace) {
            return a.bestPlace < b.bestPlace;
        }
        return a.form > b.form;
    }

    std::map<std::string_view, Vote> votes_;
};

}  // namespace

std::optional<TitleGroup> RemoveTrailingGroup(std::string_view title) {
    const std::string_view text = TrimEndBlanks(title);
    for (const GroupMarks& marks : kGroupMarks) {
        if (!text.ends_with(marks.close)) {
            continue;
        }
        const std::string_view body = text.substr(0, text.size() - marks.close.size());
        const std::size_t opening = FindGroupOpening(body, marks);
        if (opening == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view inner = body.substr(opening + marks.open.size());
        const std::string_view rest = TrimEndBlanks(body.substr(0, opening));
        if (rest.empty() || TrimEndBlanks(inner).empty()) {
            return std::nullopt;
        }
        return TitleGroup{rest, inner};
    }
    return std::nullopt;
}

bool NamesDifficulty(std::string_view groupText) {
    bool named = false;
    std::size_t start = 0;
    while (start <= groupText.size()) {
        // Words end at blanks and at the marks that join them: "SP-HYPER", "5_rookie", "EX+".
        std::size_t end = start;
        while (end < groupText.size() &&
               std::string_view(" \t-_/.:,&+").find(groupText[end]) == std::string_view::npos &&
               !groupText.substr(end).starts_with(kIdeographicSpace)) {
            ++end;
        }
        const std::string_view word = groupText.substr(start, end - start);
        if (!word.empty()) {
            switch (KindOfWord(word)) {
                case WordKind::Difficulty:
                    named = true;
                    break;
                case WordKind::Number:
                    break;
                case WordKind::Other:
                    return false;
            }
        }
        start =
            end +
            (groupText.substr(end).starts_with(kIdeographicSpace) ? kIdeographicSpace.size() : 1);
    }
    // A number alone names no difficulty: "Song (2)" is a song of its own.
    return named;
}

SongValues MakeSongValues(const std::vector<SongChart>& charts) {
    SongValues song;
    if (charts.empty()) {
        return song;
    }
    // The charts from the lowest level up; charts with no level of 1 or more last; file-name
    // order among equals, so the same charts give the same song whatever chart the user chose.
    std::vector<std::optional<std::int32_t>> levels;
    levels.reserve(charts.size());
    for (const SongChart& chart : charts) {
        levels.push_back(RealLevel(chart.level));
    }
    std::vector<std::size_t> order(charts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (levels[a].has_value() != levels[b].has_value()) {
            return levels[a].has_value();
        }
        return levels[a].has_value() && *levels[a] < *levels[b];
    });

    Ballot titles, artists, genres;
    for (std::size_t place = 0; place < order.size(); ++place) {
        const SongChart& chart = charts[order[place]];
        artists.Add(chart.artist, place);
        genres.Add(chart.genre, place);
        titles.Add(chart.title, place);
        if (const std::optional<TitleGroup> group = RemoveTrailingGroup(chart.title)) {
            titles.Add(group->rest, place,
                       NamesDifficulty(group->inner) ? TitleForm::DifficultyRemoved
                                                     : TitleForm::OtherGroupRemoved);
        }
    }
    song.header.Title = titles.Winner();
    song.header.Artist = artists.Winner();
    song.header.Genre = genres.Winner();

    const std::size_t lowest = order.front();
    const SongChart& levelChart = levels[lowest] ? charts[lowest] : charts.front();
    song.header.Level = levelChart.level;
    if (const std::optional<std::int32_t> level = ConvertLevel(levelChart.level)) {
        song.header.LevelStars = DrawLevelStars(*level);
    }
    song.allCp932 = std::all_of(charts.begin(), charts.end(),
                                [](const SongChart& chart) { return chart.cp932; });
    return song;
}

std::string_view TitleWithoutSubtitle(const TBmsScan& scan) {
    const std::string_view title = scan.header.Title;
    return title.substr(0, title.size() - std::min(scan.subtitleBytes, title.size()));
}

}  // namespace naming
