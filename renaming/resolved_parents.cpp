// The folders that hold chart folders, resolved once for a whole walk.
#include "renaming/resolved_parents.h"

#include <string>
#include <utility>

namespace renaming {

namespace {

using host::NativeString;

constexpr host::NativeChar kSeparator = std::filesystem::path::preferred_separator;

// True when name stands for no folder of its own ("." or ".."; none after a separator): the
// whole path is resolved then, which says nothing about other folders of the same parent.
bool IsNoName(const NativeString& name) {
    return name.empty() || name == NativeString(1, '.') || name == NativeString(2, '.');
}

// Text folded the way the system matches names.
NativeString Folded(NativeString text) {
    host::FoldCase(text, host::NativeNameRules());
    return text;
}

}  // namespace

host::ResolvedFolder ResolvedParents::ResolveFolder(const std::filesystem::path& folder) {
    const NativeString& text = folder.native();
    const NativeString parent = host::ParentPathOf(text);
    const NativeString name = text.substr(parent.size());
    if (parent.empty() || IsNoName(name)) {
        return inner_.ResolveFolder(folder);
    }
    std::uint64_t renames = 0;
    {
        const std::lock_guard lock(mutex_);
        auto found = through_.find(parent);
        if (found == through_.end()) {
            found = plain_.find(Folded(parent));
        }
        if (found != through_.end() && found != plain_.end()) {
            return {std::filesystem::path(found->second + name), host::ResolveError::None, {}};
        }
        renames = renames_;
    }
    host::ResolvedFolder resolved = inner_.ResolveFolder(folder);
    const NativeString& path = resolved.path.native();
    // Only a resolution made of a parent and the name as given says how the parent resolves.
    if (!resolved.ok() || path.size() <= name.size() ||
        path.compare(path.size() - name.size(), name.size(), name) != 0) {
        return resolved;
    }
    NativeString resolvedParent = path.substr(0, path.size() - name.size());
    const std::lock_guard lock(mutex_);
    if (renames == renames_) {
        if (resolvedParent == parent && parent.back() == kSeparator) {
            plain_.insert_or_assign(Folded(parent), std::move(resolvedParent));
        } else {
            through_.insert_or_assign(parent, std::move(resolvedParent));
        }
    }
    return resolved;
}

host::RenameResult ResolvedParents::RenameFolder(const std::filesystem::path& from,
                                                 const std::filesystem::path& to) {
    host::RenameResult result = inner_.RenameFolder(from, to);
    const std::lock_guard lock(mutex_);
    ++renames_;
    through_.clear();
    // The parents at or inside the folder that moved: their keys start with its text and a
    // separator.
    const NativeString inside = Folded(from.native()) + kSeparator;
    NativeString past = inside;
    past.back() = static_cast<host::NativeChar>(kSeparator + 1);
    plain_.erase(plain_.lower_bound(inside), plain_.lower_bound(past));
    return result;
}

}  // namespace renaming
