// The list of dropped charts as the windows show it: the texts, the charts behind them and the
// selected row.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "renaming/batch_rename.h"

namespace window_model {

// The longest path, in code page 932 bytes, that the list keeps.
inline constexpr std::size_t kMaxPathBytes = 254;

// The order a platform's sorted list puts texts in: the positions of texts in ascending order;
// equal texts keep their order.
using SortOrder =
    std::function<std::vector<std::size_t>(const std::vector<std::string>& utf8Texts)>;

struct ListEntry {
    std::string text;            // UTF-8, as shown, cut to kMaxPathBytes code page 932 bytes
    renaming::ChartEntry chart;  // the native path and whether it was cut
};

class ChartList {
  public:
    const std::vector<ListEntry>& Entries() const { return entries_; }
    std::optional<std::size_t> Selected() const { return selected_; }

  private:
    friend class WindowModel;
    std::vector<ListEntry> entries_;
    std::optional<std::size_t> selected_;
};

}  // namespace window_model
