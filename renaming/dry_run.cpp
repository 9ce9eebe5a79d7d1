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

DryRunFileSystem::Mapping DryRunFileSystem::Map(const fs::path& path) const {
    if (moved_.empty()) {
        return {path, {}, {}};
    }
    // The deepest recorded folder on the path decides: the key itself, then the key up to each
    // separator, right to left, roots aside.
    const Native key = Key(path, keyRules_);
    const std::size_t root = host::RootLength(key);
    for (std::size_t length = key.size(); length > root;) {
        auto found = moved_.find(key.substr(0, length));
        if (found != moved_.end()) {
            if (!found->second) {
                return {std::nullopt, {}, {}};
            }
            const Native text = Text(path);
            return {fs::path(found->second->native() + text.substr(length)), text.substr(0, length),
                    found->second->native()};
        }
        const std::size_t separator = key.rfind(kSeparator, length - 1);
        if (separator == Native::npos) {
            break;
        }
        length = separator;
    }
    return {path, {}, {}};
}

std::optional<fs::path> DryRunFileSystem::RealPath(const fs::path& path) const {
    return Map(path).real;
}

host::ResolvedFolder DryRunFileSystem::ResolvePretended(const fs::path& path) {
    const Mapping mapping = Map(path);
    if (!mapping.real) {
        return {{}, host::ResolveError::Missing, {}};
    }
    // A final "." resolves the whole path, its last folder included.
    Native whole = mapping.real->native();
    whole += kSeparator;
    whole += '.';
    host::ResolvedFolder resolved = real_.ResolveFolder(fs::path(whole));
    if (!resolved.ok()) {
        return resolved;
    }
    const Native reached = Key(resolved.path, keyRules_);
    if (reached == Key(*mapping.real, keyRules_)) {
        resolved.path = fs::path(Key(path, host::NameRules{}));
        return resolved;
    }
    if (!mapping.to.empty()) {
        const Native to = Key(fs::path(mapping.to), keyRules_);
        if (reached == to || host::IsInside(reached, to)) {
            resolved.path = fs::path(Key(fs::path(mapping.from), host::NameRules{}) +
                                     Text(resolved.path).substr(to.size()));
            return resolved;
        }
    }
    // Reached by what a link or ".." named: its path names what stands there in the pretended
    // tree.
    if (!RealPath(resolved.path)) {
        return {{}, host::ResolveError::Missing, {}};
    }
    return resolved;
}

std::optional<fs::path> DryRunFileSystem::Locate(const fs::path& path) {
    if (moved_.empty()) {
        return path;
    }
    const Native folder = host::ChartFolderOf(path.native());
    if (folder.empty()) {
        return RealPath(path);
    }
    const host::ResolvedFolder resolved = ResolvePretended(fs::path(folder));
    if (resolved.error == host::ResolveError::Missing) {
        return std::nullopt;
    }
    // What the system will not resolve, it will not open either: the real call says why.
    if (!resolved.ok()) {
        return RealPath(path);
    }
    Native located = resolved.path.native();
    if (located.empty() || located.back() != kSeparator) {
        located += kSeparator;
    }
    // The rest after the folder, its separator left out (a root keeps its own).
    Native rest = path.native().substr(folder.size());
    if (!rest.empty() && (rest.front() == kSeparator || rest.front() == '/')) {
        rest.erase(0, 1);
    }
    return RealPath(fs::path(located + rest));
}

host::ResolvedFolder DryRunFileSystem::ResolveFolder(const fs::path& folder) {
    if (moved_.empty()) {
        return real_.ResolveFolder(folder);
    }
    const Native& text = folder.native();
    const Native parent = host::ParentPathOf(text);
    const Native name = text.substr(parent.size());
    if (name.empty() || name == Native(1, '.') || name == Native(2, '.')) {
        return ResolvePretended(folder);
    }
    host::ResolvedFolder resolved =
        ResolvePretended(parent.empty() ? fs::path(Native(1, '.')) : fs::path(parent));
    if (resolved.ok()) {
        Native path = resolved.path.native();
        if (path.empty() || path.back() != kSeparator) {
            path += kSeparator;
        }
        resolved.path = fs::path(path + name);
    }
    return resolved;
}

host::FileTest DryRunFileSystem::TestFile(const fs::path& path) {
    auto real = Locate(path);
    if (!real) {
        return {host::FileKind::Missing, {}};
    }
    return real_.TestFile(*real);
}

std::unique_ptr<naming::ByteSource> DryRunFileSystem::OpenChart(const fs::path& path) {
    auto real = Locate(path);
    if (!real) {
        throw naming::ReadFailure(
            std::make_error_code(std::errc::no_such_file_or_directory).message());
    }
    return real_.OpenChart(*real);
}

// A chart read ahead by its path is only the chart the walk would open when the path leads
// where it really is: opened here, the path is located as the pretended renames left it.
std::optional<host::FileStamp> DryRunFileSystem::StampFile(const fs::path& path) {
    const auto real = Locate(path);
    // Located paths use the system's own separator; the path read ahead may use another.
    if (!real || Text(*real) != Text(path)) {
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
    std::optional<fs::path> real = RealPath(folder);
    if (real && !moved_.empty()) {
        const host::ResolvedFolder resolved = ResolvePretended(folder);
        if (resolved.error == host::ResolveError::Missing) {
            real.reset();
        } else if (resolved.ok()) {
            real = RealPath(resolved.path);
        }
    }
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
