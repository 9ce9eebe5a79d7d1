#include "host/chart_files.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <iterator>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "host/worker_threads.h"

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

// What a listing needs to know of one entry of a folder.
enum class EntryKind {
    Chart,   // a regular file (a symbolic link to one included) with a chart's name
    Folder,  // a folder itself, not a symbolic link or a junction to one, which could lead back up
    Other,
};

#ifdef _WIN32

// The error a Win32 error code stands for, in the portable form where there is one, so that its
// message is the same short English text on every system rather than the ANSI code page's.
std::error_code PortableError(DWORD code) {
    const std::error_condition condition =
        std::system_category().default_error_condition(static_cast<int>(code));
    if (condition.category() == std::generic_category()) {
        return std::make_error_code(static_cast<std::errc>(condition.value()));
    }
    return {static_cast<int>(code), std::system_category()};
}

// True when a file entry that is a reparse point (a symbolic link) leads to a file.
bool LeadsToAFile(const fs::path& path) {
    const HANDLE file = CreateFileW(detail::SystemPath(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information;
    const bool isFile = GetFileInformationByHandle(file, &information) &&
                        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(file);
    return isFile;
}

// Calls found(path, kind) for each entry of folder, each named folder joined with its name, until
// it returns false; failure tells why folder could not be read. The system's own calls, through the
// long form of the path: the standard library's listing stops at 260 characters here, and takes a
// junction for a plain folder.
template <typename Found>
void ListFolder(const fs::path& folder, std::error_code& failure, Found&& found) {
    failure.clear();
    WIN32_FIND_DATAW data;
    const HANDLE find =
        FindFirstFileExW(detail::SystemPath(folder / L"*").c_str(), FindExInfoBasic, &data,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A folder without entries (the root of an empty drive) finds nothing; a file given as
        // a folder has no entries to find, which is no folder.
        if (error == ERROR_FILE_NOT_FOUND) {
            return;
        }
        failure = error == ERROR_DIRECTORY ? std::make_error_code(std::errc::not_a_directory)
                                           : PortableError(error);
        return;
    }
    do {
        const std::wstring_view name = data.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        fs::path path = folder / name;
        const bool reparse = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        EntryKind kind = EntryKind::Other;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            kind = reparse ? EntryKind::Other : EntryKind::Folder;
        } else if (HasChartExtension(path) && (!reparse || LeadsToAFile(path))) {
            kind = EntryKind::Chart;
        }
        if (!found(std::move(path), kind)) {
            FindClose(find);
            return;
        }
    } while (FindNextFileW(find, &data));
    const DWORD error = GetLastError();
    FindClose(find);
    if (error != ERROR_NO_MORE_FILES) {
        failure = PortableError(error);
    }
}

#else

// Calls found(path, kind) for each entry of folder, each named folder joined with its name, until
// it returns false; failure tells why folder could not be read.
template <typename Found>
void ListFolder(const fs::path& folder, std::error_code& failure, Found&& found) {
    failure.clear();
    for (fs::directory_iterator it(folder, failure), end; !failure && it != end;
         it.increment(failure)) {
        // The entry's type as the listing gave it, without a call of its own per entry where the
        // file system tells it (symlink_status() would ask the system again).
        std::error_code ignored;
        EntryKind kind = EntryKind::Other;
        if (!it->is_symlink(ignored) && it->is_directory(ignored)) {
            kind = EntryKind::Folder;
        } else if (HasChartExtension(it->path()) && it->is_regular_file(ignored)) {
            kind = EntryKind::Chart;
        }
        if (!found(it->path(), kind)) {
            return;
        }
    }
}

#endif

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

// The threads a library's folders are listed on at most.
constexpr std::size_t kListThreads = 16;

// Adds the charts of folders and of every folder below them to charts, listed on up to
// kListThreads threads (this one among them): on a cold disk each folder's listing waits for the
// disk, and a library has thousands of folders. When some cannot be read and error tells nothing
// yet, it tells the failure of the one first in the order of the paths' text, whichever thread
// met it first. Throws only std::bad_alloc.
void ListBelow(std::vector<fs::path> folders, std::vector<fs::path>& charts,
               std::error_code& error) {
    std::mutex mutex;
    std::condition_variable more;  // a folder to list, or the end
    std::size_t busy = 0;          // threads listing a folder
    std::exception_ptr thrown;
    std::optional<std::pair<fs::path, std::error_code>> failure;
    const auto work = [&] {
        std::vector<fs::path> found;
        std::vector<fs::path> inside;
        std::unique_lock lock(mutex);
        for (;;) {
            more.wait(lock, [&] { return !folders.empty() || busy == 0 || thrown; });
            if (folders.empty() || thrown) {
                more.notify_all();
                return;
            }
            const fs::path current = std::move(folders.back());
            folders.pop_back();
            ++busy;
            lock.unlock();
            std::error_code listing;
            try {
                found.clear();
                inside.clear();
                ListFolder(current, listing, [&](fs::path path, EntryKind kind) {
                    if (kind == EntryKind::Chart) {
                        found.push_back(std::move(path));
                    } else if (kind == EntryKind::Folder) {
                        inside.push_back(std::move(path));
                    }
                    return true;
                });
                lock.lock();
                --busy;
                charts.insert(charts.end(), std::make_move_iterator(found.begin()),
                              std::make_move_iterator(found.end()));
                folders.insert(folders.end(), std::make_move_iterator(inside.begin()),
                               std::make_move_iterator(inside.end()));
                if (listing && (!failure || current.native() < failure->first.native())) {
                    failure.emplace(current, listing);
                }
            } catch (...) {
                if (!lock.owns_lock()) {
                    lock.lock();
                    --busy;
                }
                if (!thrown) {
                    thrown = std::current_exception();
                }
            }
            more.notify_all();
        }
    };
    // As many threads as there are folders to start with, up to the limit: a song folder with
    // a subfolder or two is listed here alone.
    RunOnThreads(std::min(kListThreads, folders.size()), work);
    if (thrown) {
        std::rethrow_exception(thrown);
    }
    if (failure && !error) {
        error = failure->second;
    }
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
    // A walk of our own rather than recursive_directory_iterator, which either passes over a
    // folder it may not read without a word or ends the whole walk at the first folder it cannot
    // read: here every folder that can be read is listed and a failure is told. Links to
    // folders are not followed, so a loop of links cannot make it endless.
    std::vector<fs::path> charts;
    std::vector<fs::path> below;
    ListFolder(folder, error, [&](fs::path path, EntryKind kind) {
        if (kind == EntryKind::Chart) {
            charts.push_back(std::move(path));
        } else if (kind == EntryKind::Folder && depth == ChartDepth::Tree) {
            below.push_back(std::move(path));
        }
        return true;
    });
    if (!below.empty()) {
        ListBelow(std::move(below), charts, error);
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
        ListFolder(current, failure, [&](fs::path path, EntryKind kind) {
            // A folder of many thousand entries is told (and may be stopped) on the way too.
            if (++entries % kEntriesPerProgress == 0 && progress && progress(tree.charts.size())) {
                tree.stopped = true;
                return false;
            }
            if (kind == EntryKind::Chart) {
                tree.charts.push_back(std::move(path));
            } else if (kind == EntryKind::Folder) {
                folders.push_back(std::move(path));
            }
            return true;
        });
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
