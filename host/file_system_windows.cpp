// The file system of a Windows host. Paths are UTF-16 throughout.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <optional>

#include "host/file_system.h"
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

class WindowsFileSystem : public FileSystem {
  public:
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

FileSystem& SystemFileSystem() {
    static WindowsFileSystem fileSystem;
    return fileSystem;
}

}  // namespace host
