// Finding chart files by their names: a song folder's charts, and every chart of a library.
#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

namespace host {

// True when the file's name ends in a chart's extension: .bms, .bme, .bml, .pms or .bmson, in
// any letter case.
bool HasChartExtension(const std::filesystem::path& file);

// True when the file's name ends in ".bmson", in any letter case: a JSON chart.
bool IsBmsonFile(const std::filesystem::path& file);

// How far below a folder charts are looked for.
enum class ChartDepth {
    Folder,  // the folder's own files only
    Tree,    // every folder below it too; a symbolic link (or junction) to a folder found there is
             // not followed, while folder itself is taken as the system resolves it
};

// The chart files in folder, in the order of their paths' text, each named as folder joined with
// its path below it. Folders that cannot be read are passed over and the rest of the tree is
// still listed; error tells the first such failure, or that folder itself could not be read.
// Throws only std::bad_alloc.
std::vector<std::filesystem::path> ListChartFiles(const std::filesystem::path& folder,
                                                  ChartDepth depth, std::error_code& error);

}  // namespace host
