#include "window_model/chart_list.h"

#include <utility>

#include "host/cp932.h"
#include "host/native_path.h"
#include "naming/utf8.h"

namespace window_model {

namespace {

// The code point that starts at text[i] and its length in bytes, read strictly; nullopt, with
// length 1, for a byte that starts no valid UTF-8 character.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t i, std::size_t& length) {
    const naming::Utf8Char read = naming::DecodeUtf8(text, i);
    if (read.read != naming::Utf8Read::Valid) {
        length = 1;
        return std::nullopt;
    }
    length = read.length;
    return read.codePoint;
}

// Bytes of one code point in code page 932, with the common cases answered without a lookup.
std::size_t CharBytes(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xFF61 && codePoint <= 0xFF9F)) {
        return 1;
    }
    return static_cast<std::size_t>(host::Cp932CharWidth(codePoint));
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

ListedPath LimitToCp932Bytes(std::string_view utf8, std::size_t maxBytes) {
    // No character takes more code page 932 bytes than UTF-8 bytes, so short texts need no
    // counting.
    if (utf8.size() <= maxBytes) {
        return {std::string(utf8), false};
    }
    std::size_t bytes = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t length = 1;
        const std::optional<char32_t> codePoint = NextCodePoint(utf8, i, length);
        // A byte that is no UTF-8 is shown as U+FFFD, which code page 932 cannot spell.
        const std::size_t width = codePoint ? CharBytes(*codePoint) : 2;
        if (bytes + width > maxBytes) {
            return {std::string(utf8.substr(0, i)), true};
        }
        bytes += width;
        i += length;
    }
    return {std::string(utf8), false};
}

std::string DisplayText(const std::filesystem::path& path) {
    std::string bytes = host::PathBytes(path);
    std::string text;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t length = 1;
        if (NextCodePoint(bytes, i, length)) {
            text.append(bytes, i, length);
        } else {
            text += kReplacement;
        }
        i += length;
    }
    return text;
}

void ChartList::Add(const std::vector<std::filesystem::path>& paths) {
    Adopt(Merged(paths));
}

ChartList::Merge ChartList::Merged(const std::vector<std::filesystem::path>& paths) const {
    std::vector<ListEntry> entries = entries_;
    entries.reserve(entries.size() + paths.size());
    for (const std::filesystem::path& path : paths) {
        ListedPath listed = LimitToCp932Bytes(DisplayText(path));
        entries.push_back({std::move(listed.text), {path, listed.cut}});
    }
    std::vector<std::string> texts;
    texts.reserve(entries.size());
    for (const ListEntry& entry : entries) {
        texts.push_back(entry.text);
    }
    const std::vector<std::size_t> order = order_(texts);

    Merge merge;
    merge.entries.reserve(entries.size());
    merge.moved.resize(entries_.size());
    for (std::size_t position = 0; position < order.size(); ++position) {
        if (order[position] < entries_.size()) {
            merge.moved[order[position]] = position;
        }
        merge.entries.push_back(std::move(entries[order[position]]));
    }
    return merge;
}

void ChartList::Adopt(Merge merge) {
    std::optional<std::size_t> selected;
    if (selected_ && *selected_ < merge.moved.size()) {
        selected = merge.moved[*selected_];
    }
    entries_ = std::move(merge.entries);
    selected_ = selected;
}

void ChartList::Clear() {
    entries_.clear();
    selected_.reset();
}

void ChartList::Select(std::optional<std::size_t> row) {
    selected_ = row && *row < entries_.size() ? row : std::nullopt;
}

std::vector<renaming::ChartEntry> ChartList::Charts() const {
    std::vector<renaming::ChartEntry> charts;
    charts.reserve(entries_.size());
    for (const ListEntry& entry : entries_) {
        charts.push_back(entry.chart);
    }
    return charts;
}

std::vector<std::string> ChartList::Texts() const {
    std::vector<std::string> texts;
    texts.reserve(entries_.size());
    for (const ListEntry& entry : entries_) {
        texts.push_back(entry.text);
    }
    return texts;
}

}  // namespace window_model
