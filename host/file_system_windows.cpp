// The file system of a Windows host. Paths are UTF-16 throughout.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>

#include "host/file_system.h"
#include "host/file_tests.h"
#include "host/native_path.h"
#include "host/windows_text.h"
#include "naming/bms_header.h"

namespace host {

namespace {

// True for the errors that say a path names nothing at all.
bool IsMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
}

// True when the open handle is a disk file, not a folder, a pipe or a device such as CON.
bool IsDiskFile(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information;
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// True when the volume of the open handle numbers its files by where their entries lie (FAT,
// exFAT): a rename gives the folder another file index there.
bool IdentityIsFleeting(HANDLE file) {
    wchar_t type[MAX_PATH + 1] = {};
    if (!GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, nullptr, type,
                                       MAX_PATH + 1)) {
        return false;
    }
    return std::wcsncmp(type, L"FAT", 3) == 0 || std::wcscmp(type, L"exFAT") == 0;
}

// The stamp of the file behind an open handle; nullopt when the system will not tell.
std::optional<FileStamp> StampOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file, &information)) {
        return std::nullopt;
    }
    const auto join = [](DWORD high, DWORD low) {
        return (static_cast<std::uint64_t>(high) << 32) | low;
    };
    return FileStamp{{information.dwVolumeSerialNumber,
                      join(information.nFileIndexHigh, information.nFileIndexLow)},
                     join(information.nFileSizeHigh, information.nFileSizeLow),
                     static_cast<std::int64_t>(join(information.ftLastWriteTime.dwHighDateTime,
                                                    information.ftLastWriteTime.dwLowDateTime)),
                     0};
}

// A chart opened for reading, read no further than the length it had when opened.
class ChartHandle final : public naming::ByteSource {
  public:
    ChartHandle(HANDLE file, unsigned long long length) : file_(file), left_(length) {}
    ~ChartHandle() override { CloseHandle(file_); }
    ChartHandle(const ChartHandle&) = delete;
    ChartHandle& operator=(const ChartHandle&) = delete;

    std::size_t Read(char* buffer, std::size_t size) override {
        const auto wanted =
            static_cast<DWORD>(std::min<unsigned long long>({size, left_, 1ull << 30}));
        if (wanted == 0) {
            return 0;
        }
        DWORD got = 0;
        if (!ReadFile(file_, buffer, wanted, &got, nullptr)) {
            throw naming::ReadFailure(detail::SystemErrorText(GetLastError()));
        }
        left_ = got == 0 ? 0 : left_ - got;
        return got;
    }

  private:
    HANDLE file_;
    unsigned long long left_;
};

// The longest path a Windows call takes, in UTF-16 units, with its terminating NUL.
constexpr std::size_t kLongestPath = 32768;

// The final path of the folder at path, as GetFinalPathNameByHandleW gives it ("\\?\D:\bms",
// "\\?\UNC\nas\bms"); nullopt with error set when it cannot be had.
std::optional<std::wstring> FinalPath(const std::wstring& path, DWORD& error) {
    // No access rights are asked for: a folder another program holds open resolves too.
    const HANDLE file = CreateFileW(detail::SystemPath(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return std::nullopt;
    }
    std::wstring finalPath(kLongestPath, L'\0');
    DWORD length =
        GetFinalPathNameByHandleW(file, finalPath.data(), static_cast<DWORD>(finalPath.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(file);
    if (length == 0 || length >= finalPath.size()) {
        // The folder is there, but its final path was not given (Wine answers ERROR_MORE_DATA
        // past 260 characters): the full path, as the system completes the text, stands for it.
        const std::wstring full = detail::SystemPath(path);
        length = GetFullPathNameW(full.c_str(), static_cast<DWORD>(finalPath.size()),
                                  finalPath.data(), nullptr);
        if (length == 0 || length >= finalPath.size()) {
            error = length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
            return std::nullopt;
        }
    }
    finalPath.resize(length);
    return finalPath;
}

// The final path without the "\\?\" prefix GetFinalPathNameByHandleW puts in front: the
// program's own calls add it again where a path needs it for its length.
std::wstring WithoutPrefix(const std::wstring& finalPath) {
    if (finalPath.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        return L"\\\\" + finalPath.substr(8);
    }
    if (finalPath.rfind(L"\\\\?\\", 0) == 0) {
        return finalPath.substr(4);
    }
    return finalPath;
}

// True when text starts with the drive letter letter followed by a colon, in any letter case.
bool StartsWithDrive(const std::wstring& text, wchar_t letter) {
    return text.size() >= 2 && text[1] == L':' && (text[0] | 0x20) == (letter | 0x20);
}

// True for a separator of a Windows path.
bool IsSeparatorChar(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// The resolved path with the drive the user gave in front, when the system resolved it to
// another root (a mapped network drive, a drive made with subst).
std::wstring KeepDrive(const std::wstring& given, std::wstring resolved) {
    const bool drive =
        given.size() >= 2 && given[1] == L':' &&
        ((given[0] >= L'A' && given[0] <= L'Z') || (given[0] >= L'a' && given[0] <= L'z'));
    if (!drive || StartsWithDrive(resolved, given[0])) {
        return resolved;
    }
    DWORD error = 0;
    const std::optional<std::wstring> root = FinalPath(given.substr(0, 2) + L"\\", error);
    if (!root) {
        return resolved;
    }
    std::wstring rootText = WithoutPrefix(*root);
    while (!rootText.empty() && IsSeparatorChar(rootText.back())) {
        rootText.pop_back();
    }
    NativeString head = resolved.substr(0, rootText.size());
    NativeString folded = rootText;
    FoldCase(head, WindowsNameRules());
    FoldCase(folded, WindowsNameRules());
    if (head != folded ||
        (resolved.size() > rootText.size() && !IsSeparatorChar(resolved[rootText.size()]))) {
        return resolved;
    }
    std::wstring kept = given.substr(0, 2);
    kept += resolved.size() > rootText.size() ? resolved.substr(rootText.size()) : L"\\";
    return kept;
}

class WindowsFileSystem : public FileSystem {
  public:
    std::vector<FileTest> TestFiles(const std::vector<std::filesystem::path>& paths) override {
        return TestFilesAtOnce(
            paths, [this](const std::filesystem::path& path) { return TestFile(path); });
    }

    FileTest TestFile(const std::filesystem::path& path) override {
        // Opening without access rights follows symbolic links and tells a disk file from a
        // folder, a pipe or a device such as CON, without touching the file's contents.
        const HANDLE file =
            CreateFileW(detail::SystemPath(path).c_str(), 0,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (IsMissing(error)) {
                return {Exists(path) ? FileKind::NotAFile : FileKind::Missing, {}};
            }
            return {FileKind::Unreachable, detail::SystemErrorText(error)};
        }
        const bool isFile = IsDiskFile(file);
        CloseHandle(file);
        return {isFile ? FileKind::RegularFile : FileKind::NotAFile, {}};
    }

    std::unique_ptr<naming::ByteSource> OpenChart(const std::filesystem::path& path) override {
        return OpenStampedChart(path).source;
    }

    StampedChart OpenStampedChart(const std::filesystem::path& path) override {
        // Other programs may read the chart meanwhile but not write it.
        const HANDLE file =
            CreateFileW(detail::SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            throw naming::ReadFailure(detail::SystemErrorText(GetLastError()));
        }
        LARGE_INTEGER length;
        if (!IsDiskFile(file) || !GetFileSizeEx(file, &length)) {
            CloseHandle(file);
            throw naming::ReadFailure("not a regular file");
        }
        std::optional<FileStamp> stamp = StampOf(file);
        return {
            std::make_unique<ChartHandle>(file, static_cast<unsigned long long>(length.QuadPart)),
            stamp};
    }

    std::optional<FileStamp> StampFile(const std::filesystem::path& path) override {
        // Without access rights, links followed, as the chart's open would follow them.
        const HANDLE file =
            CreateFileW(detail::SystemPath(path).c_str(), 0,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return std::nullopt;
        }
        std::optional<FileStamp> stamp;
        if (IsDiskFile(file)) {
            stamp = StampOf(file);
        }
        CloseHandle(file);
        return stamp;
    }

    // No charts are read ahead here (ReadAheadSource stays nullptr): a file held open, even for
    // reading, keeps its folder and every folder above it from being renamed, and the walk
    // renames song folders whose later charts the readers would be holding open.

    bool Exists(const std::filesystem::path& path) override {
        return GetFileAttributesW(detail::SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    std::optional<FolderIdentity> Identify(const std::filesystem::path& folder) override {
        // No access rights are asked for, so a folder another program holds open is still
        // identified; FILE_FLAG_OPEN_REPARSE_POINT takes a junction or a symbolic link itself,
        // the entry MoveFileW renames, not what it leads to.
        const HANDLE file = CreateFileW(
            detail::SystemPath(folder).c_str(), 0,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return std::nullopt;
        }
        BY_HANDLE_FILE_INFORMATION information;
        const bool known =
            GetFileInformationByHandle(file, &information) && !IdentityIsFleeting(file);
        CloseHandle(file);
        if (!known) {
            return std::nullopt;
        }
        return FolderIdentity{information.dwVolumeSerialNumber,
                              (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
                                  information.nFileIndexLow};
    }

    RenameResult RenameFolder(const std::filesystem::path& from,
                              const std::filesystem::path& to) override {
        // Without MOVEFILE_REPLACE_EXISTING, MoveFileW never replaces anything.
        if (MoveFileW(detail::SystemPath(from).c_str(), detail::SystemPath(to).c_str())) {
            return {};
        }
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
            return {RenameError::TargetExists, {}};
        }
        if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) && !Exists(from)) {
            return {RenameError::SourceMissing, {}};
        }
        return {RenameError::System, detail::SystemErrorText(error)};
    }

    NameRules Rules(const std::filesystem::path& /*folder*/) override { return WindowsNameRules(); }
};

}  // namespace

ResolvedFolder ResolveFolderPath(const std::filesystem::path& folder) {
    const std::wstring& text = folder.native();
    const std::wstring parent = ParentPathOf(text);
    const std::wstring name = text.substr(parent.size());
    // "." and ".." name some other folder than their text: the system says which.
    const bool noName = name.empty() || name == L"." || name == L"..";
    std::wstring resolvable = noName ? text : parent;
    if (resolvable.empty()) {
        resolvable = L".";
    }
    DWORD error = 0;
    const std::optional<std::wstring> finalPath = FinalPath(resolvable, error);
    if (!finalPath) {
        if (IsMissing(error) || error == ERROR_DIRECTORY) {
            return {{}, ResolveError::Missing, {}};
        }
        return {{}, ResolveError::System, detail::SystemErrorText(error)};
    }
    std::wstring path =
        text.rfind(L"\\\\?\\", 0) == 0 ? *finalPath : KeepDrive(text, WithoutPrefix(*finalPath));
    if (!noName) {
        if (path.empty() || !IsSeparatorChar(path.back())) {
            path += L'\\';
        }
        path += name;
    }
    return {std::filesystem::path(std::move(path)), ResolveError::None, {}};
}

FileSystem& SystemFileSystem() {
    static WindowsFileSystem fileSystem;
    return fileSystem;
}

}  // namespace host
