// The list of charts a window holds: how a dropped path becomes an entry (the text shown, cut to
// the code page 932 length limit, beside the native path), the list's order and its selection.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "renaming/batch_rename.h"

namespace window_model {

// The longest path, in code page 932 bytes, that the list keeps.
inline constexpr std::size_t kMaxPathBytes = 254;

// A path as the list shows it (UTF-8); cut is set when it was shortened to the byte limit.
struct ListedPath {
    std::string text;
    bool cut = false;
};

// The text (valid UTF-8, as DisplayText gives it) cut to its first maxBytes code page 932 bytes,
// between whole characters. A character that code page 932 cannot spell counts as two bytes.
ListedPath LimitToCp932Bytes(std::string_view utf8, std::size_t maxBytes = kMaxPathBytes);

// A native path as the list shows it: its bytes as UTF-8, each byte that is no UTF-8 (a
// Shift_JIS name unpacked from an archive) shown as U+FFFD.
std::string DisplayText(const std::filesystem::path& path);

// The order a platform's sorted list puts texts in: the positions of texts in ascending order,
// equal texts keeping their relative order. Each window sorts as its platform does (the user's
// locale, ignoring letter case).
using SortOrder = std::function<std::vector<std::size_t>(const std::vector<std::string>& texts)>;

// One entry: the text shown, and the chart as the batch takes it.
struct ListEntry {
    std::string text;
    renaming::ChartEntry chart;
};

class ChartList {
  public:
    explicit ChartList(SortOrder order) : order_(std::move(order)) {}

    // Adds paths and puts the whole list in order; the selected entry stays selected. Throws
    // (no code page 932 conversion, no memory) with the list as it was.
    void Add(const std::vector<std::filesystem::path>& paths);

    // The list with paths added and put in order, made without changing this one, so that a
    // large drop is made ready off the window's thread while the window reads (and selects in)
    // the list; Adopt then puts it in place. Throws as Add does.
    struct Merge {
        std::vector<ListEntry> entries;
        std::vector<std::size_t> moved;  // where each entry of the list it was made from went
    };
    Merge Merged(const std::vector<std::filesystem::path>& paths) const;

    // Puts a merge made from this list (as it is now) in place; the selected entry stays
    // selected.
    void Adopt(Merge merge);

    // Empties the list; nothing is selected.
    void Clear();

    // The window's selection; a row past the end selects nothing.
    void Select(std::optional<std::size_t> row);

    const std::vector<ListEntry>& Entries() const { return entries_; }
    std::optional<std::size_t> Selected() const { return selected_; }

    // Every entry as the batch takes it, and every entry's text, in list order.
    std::vector<renaming::ChartEntry> Charts() const;
    std::vector<std::string> Texts() const;

  private:
    SortOrder order_;
    std::vector<ListEntry> entries_;
    std::optional<std::size_t> selected_;
};

}  // namespace window_model
