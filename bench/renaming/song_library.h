// A generated library of song folders as players keep them, for the benchmarks that read from
// the disk: each song folder holds 2 to 4 charts of 20 to 60 KB with their header first, a few
// sound, image and text files, and some a subfolder of extra charts. The same seed gives the
// same bytes on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

struct LibraryShape {
    std::size_t songs = 20000;
    std::uint64_t seed = 1;
};

// One file of a song folder: its path under the song folder ('/' between folders) and bytes.
struct SongFile {
    std::string name;
    std::string bytes;
    bool chart = false;
};

// The song folder number index of a library: its name and its files, made from the seed alone;
// without bytes, only the files' names (which take no time to make).
struct Song {
    std::string folder;
    std::vector<SongFile> files;
};
Song MakeSong(std::uint64_t seed, std::size_t index, bool withBytes);

// Where the library of shape is kept under dir.
fs::path LibraryRoot(const fs::path& dir, const LibraryShape& shape);

// What a library holds, counted.
struct LibrarySize {
    std::size_t files = 0;
    std::size_t charts = 0;
    std::size_t chartFolders = 0;  // folders that hold charts: the folders a dry run renames
    std::uintmax_t bytes = 0;
};

// Makes the library of shape under root, or keeps the one a run before made there with the same
// shape (a stamp written last says so, so that a library left half made is made again).
// Progress goes to standard error. Exits with a message when the disk refuses.
LibrarySize EnsureLibrary(const fs::path& root, const LibraryShape& shape);

// The charts of the first songs song folders of the library at root, in byte order of their
// paths.
std::vector<fs::path> LibraryCharts(const fs::path& root, const LibraryShape& shape,
                                    std::size_t songs);

// Of a chart list, the charts a dry run reads, in list order: the first listed chart of each
// folder. The others' folder is named by then, so the walk passes them over unread.
std::vector<fs::path> FirstChartOfEachFolder(const std::vector<fs::path>& charts);

}  // namespace bench
