// Paths in the system's own form: their bytes for logs and lists, their delimiters, how the
// system compares and completes them. Nothing here throws but std::bad_alloc, except where a
// function says so.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

using NativeString = std::filesystem::path::string_type;
using NativeChar = NativeString::value_type;

// A path's bytes as logs and lists hold them: the native bytes on POSIX, UTF-8 on Windows (an
// unpaired surrogate written the way UTF-8 would write its code point, so it reads back).
std::string PathBytes(const std::filesystem::path& path);

// The same bytes as PathBytes, without a copy where they are the native ones (POSIX); storage
// holds them where they must be converted (Windows) and must outlive the view.
std::string_view PathBytes(const std::filesystem::path& path, std::string& storage);

// True when path bytes (as PathBytes writes them) end in a separator of this system, so that a
// name joins on without another.
bool EndsInSeparator(std::string_view pathBytes);

// The path that PathBytes wrote; nullopt when the bytes cannot name a path here (not UTF-8 on
// Windows).
std::optional<std::filesystem::path> PathFromBytes(std::string_view bytes);

// The length of the root at the start of path, which names no folder that a rename could move:
// "/" on POSIX; on Windows a drive ("D:", "D:\"), a network share ("\\nas\bms\"), either under
// the "\\?\" prefix, or a lone "\". 0 for a path relative to the working folder.
std::size_t RootLength(const NativeString& path);

// The folder that holds the chart at path: the text up to its last delimiter. A separator there is
// dropped unless it is the first character or follows a drive colon or another separator, so "/"
// and "D:\" stay roots. Empty when the path has no delimiter. Paths are split on their native
// text, never through std::filesystem's own decomposition, so that exactly the system's
// delimiters count and nothing is normalised on the way.
NativeString ChartFolderOf(const NativeString& chart);

// True when path names something inside folder: folder's text, a separator, and more.
bool IsInside(const NativeString& path, const NativeString& folder);

// The folder's parent: the text up to and including its last delimiter; empty without one.
NativeString ParentPathOf(const NativeString& folder);

// True when the folder cannot be renamed within a parent: no folder at all, a root ("/", "D:\",
// "D:", "\\nas\bms"), a text that ends in a delimiter, or a last part "." or ".." that names
// some other folder than its text suggests.
bool HasNoParent(const NativeString& folder);

// The path made absolute the way the system itself would: on POSIX the working folder put in
// front, with empty and "." parts dropped and ".." kept (a symbolic link before it decides where
// it leads); on Windows as the system completes it. Throws std::filesystem::filesystem_error
// when the working folder cannot be found.
std::filesystem::path MakeAbsolute(std::filesystem::path path);

// True when no file name could hold some character of path (a NUL anywhere; on Windows also
// the control characters), so it must never reach a system call that would cut it short.
bool HoldsForbiddenCharacter(const std::filesystem::path& path);

// The local file that a file URL names. Windows takes localFileUtf8 (the file's path as text)
// with native separators; POSIX takes percentDecodedPathBytes (the URL's path, percent escapes
// turned back into bytes) as they are, so a file name that is no UTF-8, such as a Shift_JIS name
// unpacked from an archive, keeps its bytes and still names its file.
std::filesystem::path PathOfLocalFileUrl(std::string_view localFileUtf8,
                                         std::string_view percentDecodedPathBytes);

}  // namespace host
