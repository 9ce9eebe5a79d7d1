#include "renaming/dry_run.h"

#include "host/native_path.h"
#include "naming/bms_header.h"

#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace renaming {

namespace fs = std::filesystem;

namespace {

using Native = fs::path::string_type;

constexpr Native::value_type kSeparator = fs::path::preferred_separator;

// A path's text with the preferred separator throughout.
Native Text(const fs::path& path) {
    fs::path preferred = path;
    preferred.make_preferred();
    return preferred.native();
}

// The record key of a path: its text without trailing separators, so "/a/b/" and "/a/b" name the
// same record, folded the way the rules match names (folding keeps the length, so positions in a
// key are positions in the path it came from).
Native Key(const fs::path& path, const host::NameRules& rules) {
    Native key = Text(path);
    const std::size_t root = host::RootLength(key);
    while (key.size() > root && key.back() == kSeparator) {
        key.pop_back();
    }
    host::FoldCase(key, rules);
    return key;
}

// The first key after every key that lies inside folder (folder + separator + anything).
Native PastInside(const Native& folder) {
    return folder + static_cast<Native::value_type>(kSeparator + 1);
}

}  // namespace

std::optional<fs::path> DryRunFileSystem::RealPath(const fs::path& path) const {
    if (moved_.empty()) {
        return path;
    }
    // The deepest recorded folder on the path decides: the key itself, then the key up to each
    // separator, right to left, roots aside.
    const Native key = Key(path, keyRules_);
    const std::size_t root = host::RootLength(key);
    for (std::size_t length = key.size(); length > root;) {
        auto found = moved_.find(key.substr(0, length));
        if (found != moved_.end()) {
            if (!found->second) {
                return std::nullopt;
            }
            return fs::path(found->second->native() + Text(path).substr(length));
        }
        const std::size_t separator = key.rfind(kSeparator, length - 1);
        if (separator == Native::npos) {
            break;
        }
        length = separator;
    }
    return path;
}

host::FileTest DryRunFileSystem::TestFile(const fs::path& path) {
    auto real = RealPath(path);
    if (!real) {
        return {host::FileKind::Missing, {}};
    }
    return real_.TestFile(*real);
}

std::unique_ptr<naming::ByteSource> DryRunFileSystem::OpenChart(const fs::path& path) {
    auto real = RealPath(path);
    if (!real) {
        throw naming::ReadFailure(
            std::make_error_code(std::errc::no_such_file_or_directory).message());
    }
    return real_.OpenChart(*real);
}

std::optional<host::FileStamp> DryRunFileSystem::StampFile(const fs::path& path) {
    const auto real = RealPath(path);
    if (!real || real->native() != path.native()) {
        return std::nullopt;
    }
    return real_.StampFile(*real);
}

bool DryRunFileSystem::Exists(const fs::path& path) {
    auto real = RealPath(path);
    return real && real_.Exists(*real);
}

host::NameRules DryRunFileSystem::Rules(const fs::path& folder) {
    return real_.Rules(RealPath(folder).value_or(folder));
}

std::vector<fs::path> DryRunFileSystem::ChartFiles(const fs::path& folder, host::ChartDepth depth,
                                                   std::error_code& error) {
    const auto real = RealPath(folder);
    if (!real) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
        return {};
    }
    std::vector<fs::path> files = real_.ChartFiles(*real, depth, error);
    // Named where the walk asked for them: inside the folder as it is after the pretended
    // renames.
    if (real->native() != folder.native()) {
        for (fs::path& file : files) {
            file = fs::path(folder.native() + file.native().substr(real->native().size()));
        }
    }
    return files;
}

// The folder's identity where it really is: a pretended rename keeps it, as a real one would.
std::optional<host::FolderIdentity> DryRunFileSystem::Identify(const fs::path& folder) {
    auto real = RealPath(folder);
    if (!real) {
        return std::nullopt;
    }
    return real_.Identify(*real);
}

host::RenameResult DryRunFileSystem::RenameFolder(const fs::path& from, const fs::path& to) {
    auto realFrom = RealPath(from);
    if (!realFrom || !real_.Exists(*realFrom)) {
        return {host::RenameError::SourceMissing, {}};
    }
    // Every key is folded by the rules of the first pretended rename: keys folded in different
    // ways would never meet. No record exists before it, so none was folded otherwise.
    if (moved_.empty()) {
        keyRules_ = real_.Rules(*realFrom);
    }
    const Native fromKey = Key(from, keyRules_);
    const Native toKey = Key(to, keyRules_);
    // Where names ignore case, a folder renamed to its own name in other letter case is still
    // found under both.
    if (keyRules_.ignoresCase && fromKey == toKey) {
        return {};
    }
    if (Exists(to)) {
        return {host::RenameError::TargetExists, {}};
    }

    // Records at and under the new name describe what used to be there, which is gone now.
    moved_.erase(toKey);
    moved_.erase(moved_.lower_bound(toKey + kSeparator), moved_.lower_bound(PastInside(toKey)));
    // Records inside the moved folder move with it.
    const auto first = moved_.lower_bound(fromKey + kSeparator);
    const auto last = moved_.lower_bound(PastInside(fromKey));
    std::vector<std::pair<Native, std::optional<fs::path>>> inside;
    for (auto it = first; it != last; ++it) {
        inside.emplace_back(toKey + it->first.substr(fromKey.size()), std::move(it->second));
    }
    moved_.erase(first, last);
    for (auto& record : inside) {
        moved_.insert_or_assign(std::move(record.first), std::move(record.second));
    }
    moved_.insert_or_assign(toKey, std::move(*realFrom));
    moved_.insert_or_assign(fromKey, std::nullopt);
    return {};
}

}  // namespace renaming
