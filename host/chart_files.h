// Finding chart files by their names: a song folder's charts, and every chart of a library.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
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
// still listed; error tells that folder itself could not be read, or else the failure of the
// unread folder first in the order of the paths' text. A tree is listed on several threads.
// Throws only std::bad_alloc.
std::vector<std::filesystem::path> ListChartFiles(const std::filesystem::path& folder,
                                                  ChartDepth depth, std::error_code& error);

// A folder that a walk could not read, and why.
struct UnreadFolder {
    std::filesystem::path folder;
    std::string systemMessage;  // UTF-8, what the system said
};

// What a walk of a folder tree found.
struct ChartTree {
    std::vector<std::filesystem::path> charts;  // in the order of their paths' text
    std::vector<UnreadFolder> unread;           // the folders passed over, in the order met
    bool stopped = false;  // the walk was asked to stop: charts holds what was found before
};

// Told how many charts a walk has found so far, after each folder it reads; true stops the walk.
using ChartWalkProgress = std::function<bool(std::size_t found)>;

// Every chart file in folder and in every folder below it; a symbolic link to a folder is not
// followed (folder itself may be one). Each folder that cannot be read, folder itself included,
// is passed over and told, so that a library with one broken folder still gives the rest.
// Throws only std::bad_alloc.
ChartTree WalkChartTree(const std::filesystem::path& folder,
                        const ChartWalkProgress& progress = {});

}  // namespace host
