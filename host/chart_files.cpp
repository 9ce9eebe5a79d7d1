#include "host/chart_files.h"

#ifdef _WIN32
#include <windows.h>
#endif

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

// Whether the walk of a tree goes into an entry: a folder itself, not a symbolic link or (on
// Windows) a junction to one, which could lead back up the tree.
bool IsFolderToEnter(const fs::directory_entry& entry) {
    std::error_code ignored;
    if (entry.symlink_status(ignored).type() != fs::file_type::directory) {
        return false;
    }
#ifdef _WIN32
    // The standard library takes a junction or a folder link for a plain folder there; both are
    // reparse points.
    const DWORD attributes = GetFileAttributesW(detail::SystemPath(entry.path()).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return false;
    }
#endif
    return true;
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
        // A walk of our own rather than recursive_directory_iterator, which either passes over
        // a folder it may not read without a word or ends the whole walk at the first folder it
        // cannot read: here every folder that can be read is listed and the first failure is
        // told. Symbolic links to folders are not followed, so a loop of links cannot make it
        // endless.
        std::vector<fs::path> folders{folder};
        while (!folders.empty()) {
            const fs::path current = std::move(folders.back());
            folders.pop_back();
            failure.clear();
            for (fs::directory_iterator it(current, failure), end; !failure && it != end;
                 it.increment(failure)) {
                if (IsFolderToEnter(*it)) {
                    folders.push_back(it->path());
                } else if (IsChartFile(*it)) {
                    charts.push_back(it->path());
                }
            }
            keep(failure);
        }
    }
    std::sort(charts.begin(), charts.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    return charts;
}

}  // namespace host
