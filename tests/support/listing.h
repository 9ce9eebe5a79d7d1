// A whole folder tree as one comparable text, for tests that must show a tree left exactly as it
// was.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/utf8_path.h"

// Every entry under root, one line each: its relative path, its kind, and a file's bytes or a
// link's target; sorted, so two listings compare equal exactly when the trees are the same.
inline std::string Listing(const std::filesystem::path& tree) {
    const std::filesystem::path root = WalkablePath(tree);
    std::vector<std::string> lines;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // The entry's path begins with the root's and a separator.
        std::string line = GenericUtf8(entry.path().native().substr(root.native().size() + 1));
        const std::filesystem::file_status status = entry.symlink_status();
        if (std::filesystem::is_symlink(status)) {
            line += " -> " + Utf8(std::filesystem::read_symlink(entry.path()));
        } else if (std::filesystem::is_directory(status)) {
            line += "/";
        } else if (std::filesystem::is_regular_file(status)) {
            std::ifstream file(entry.path(), std::ios::binary);
            line += " = " + std::string(std::istreambuf_iterator<char>(file), {});
        } else {
            line += " (special)";
        }
        lines.push_back(std::move(line));
    }
    std::sort(lines.begin(), lines.end());
    std::string listing;
    for (const std::string& line : lines) {
        listing += line + "\n";
    }
    return listing;
}

// Every entry under root as a relative path ("/" after folders), sorted: the shape of a tree
// without its files' bytes.
inline std::vector<std::string> Tree(const std::filesystem::path& root) {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::string relative = GenericUtf8(entry.path().lexically_relative(root));
        if (entry.is_directory() && !entry.is_symlink()) {
            relative += '/';
        }
        entries.push_back(relative);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}
