#include "host/chart_files.h"

#include <algorithm>
#include <array>
#include <string_view>

#ifdef _WIN32
#include "host/windows_text.h"
#endif

namespace host {

namespace {

namespace fs = std::filesystem;

// True when the name ends in suffix (lower-case ASCII), whatever the case of its letters.
bool EndsWithIgnoringCase(const fs::path::string_type& name, std::string_view suffix) {
    if (name.size() < suffix.size()) {
        return false;
    }
    const std::size_t start = name.size() - suffix.size();
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        auto c = name[start + i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<decltype(c)>(c - 'A' + 'a');
        }
        if (c != static_cast<decltype(c)>(suffix[i])) {
            return false;
        }
    }
    return true;
}

// Whether an entry is a chart to list: a regular file (a symbolic link to one included) with a
// chart's name.
bool IsChartFile(const fs::directory_entry& entry) {
    std::error_code ignored;
    return HasChartExtension(entry.path()) && entry.is_regular_file(ignored);
}

// Entries of one folder between two progress calls, where one folder holds many.
constexpr std::size_t kEntriesPerProgress = 4096;

// What the system says about a failure, as UTF-8 text.
std::string SystemMessage(const std::error_code& error) {
#ifdef _WIN32
    // The standard library's message is in the ANSI code page there.
    if (error.category() == std::system_category()) {
        return detail::SystemErrorText(static_cast<unsigned long>(error.value()));
    }
#endif
    return error.message();
}

// Puts paths in the order of their text.
void SortByText(std::vector<fs::path>& paths) {
    std::sort(paths.begin(), paths.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
}

}  // namespace

bool HasChartExtension(const fs::path& file) {
    static constexpr std::array<std::string_view, 5> kExtensions = {".bms", ".bme", ".bml", ".pms",
                                                                    ".bmson"};
    const fs::path::string_type& name = file.native();
    return std::any_of(kExtensions.begin(), kExtensions.end(), [&name](std::string_view suffix) {
        return EndsWithIgnoringCase(name, suffix);
    });
}

bool IsBmsonFile(const fs::path& file) {
    return EndsWithIgnoringCase(file.native(), ".bmson");
}

std::vector<fs::path> ListChartFiles(const fs::path& folder, ChartDepth depth,
                                     std::error_code& error) {
    error.clear();
    std::vector<fs::path> charts;
    const auto keep = [&error](const std::error_code& failure) {
        if (failure && !error) {
            error = failure;
        }
    };
    std::error_code failure;
    if (depth == ChartDepth::Folder) {
        for (fs::directory_iterator it(folder, failure), end; !failure && it != end;
             it.increment(failure)) {
            if (IsChartFile(*it)) {
                charts.push_back(it->path());
            }
        }
        keep(failure);
    } else {
        // Folders that cannot be entered are passed over rather than ending the walk; symbolic
        // links to folders are not followed, so a loop of links cannot make it endless.
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                            failure);
        for (const fs::recursive_directory_iterator end; !failure && it != end;
             it.increment(failure)) {
            if (IsChartFile(*it)) {
                charts.push_back(it->path());
            }
        }
        keep(failure);
    }
    SortByText(charts);
    return charts;
}

ChartTree WalkChartTree(const fs::path& folder, const ChartWalkProgress& progress) {
    ChartTree tree;
    // Depth first with a stack of its own: a deep tree takes memory for its folders' paths, never
    // the program's stack, and only one folder is open at a time.
    std::vector<fs::path> folders{folder};
    while (!folders.empty()) {
        const fs::path current = std::move(folders.back());
        folders.pop_back();
        std::error_code failure;
        std::size_t entries = 0;
        for (fs::directory_iterator it(current, failure), end; !failure && it != end;
             it.increment(failure)) {
            // A folder of many thousand entries is told (and may be stopped) on the way too.
            if (++entries % kEntriesPerProgress == 0 && progress && progress(tree.charts.size())) {
                tree.stopped = true;
                break;
            }
            std::error_code ignored;
            // The type comes from the folder's own listing where the system gives it, so most
            // entries cost no further call.
            if (it->is_symlink(ignored)) {
                if (IsChartFile(*it)) {
                    tree.charts.push_back(it->path());
                }
            } else if (it->is_directory(ignored)) {
                folders.push_back(it->path());
            } else if (IsChartFile(*it)) {
                tree.charts.push_back(it->path());
            }
        }
        if (tree.stopped) {
            break;
        }
        if (failure) {
            tree.unread.push_back({current, SystemMessage(failure)});
        }
        if (progress && progress(tree.charts.size())) {
            tree.stopped = true;
            break;
        }
    }
    SortByText(tree.charts);
    return tree;
}

}  // namespace host
