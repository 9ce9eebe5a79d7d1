// The file system of a POSIX host.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#if defined(__linux__)
#include <sys/statfs.h>
#include <sys/syscall.h>
#elif defined(__APPLE__)
#include <sys/mount.h>
#include <sys/param.h>
#endif

#include "host/file_tests.h"
#include "host/native_path.h"
#include "host/posix_file_system.h"
#include "naming/bms_header.h"

#if defined(__linux__) && !defined(RENAME_NOREPLACE)
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace host {

namespace {

// The system's rename that fails with EEXIST instead of replacing; ENOSYS where there is none.
int RenameNoReplace(const char* from, const char* to) {
#if defined(__linux__)
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#elif defined(SYS_renameat2)
    return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
#else
    (void)from;
    (void)to;
    errno = ENOSYS;
    return -1;
#endif
#elif defined(__APPLE__)
    return renamex_np(from, to, RENAME_EXCL);
#else
    (void)from;
    (void)to;
    errno = ENOSYS;
    return -1;
#endif
}

// True for the answers of a kernel or file system that cannot rename without replacing.
bool NoReplaceUnsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

// 0 when an entry exists under path (a final symbolic link not followed), else why not.
int LookUp(const char* path) {
    struct stat status;
    return lstat(path, &status) == 0 ? 0 : errno;
}

RenameResult SystemError(int error) {
    return {RenameError::System, std::generic_category().message(error)};
}

RenameResult Failure(int error, const char* from) {
    if (error == EEXIST || error == ENOTEMPTY) {
        return {RenameError::TargetExists, {}};
    }
    if (error == ENOENT && LookUp(from) == ENOENT) {
        return {RenameError::SourceMissing, {}};
    }
    return SystemError(error);
}

// For file systems without a no-replace rename. Between the check and the rename another
// program could create the target; rename() would then still refuse a file or a full folder,
// and only an empty folder made in that instant could be replaced.
RenameResult CheckThenRename(const char* from, const char* to) {
    const int found = LookUp(to);
    if (found == 0) {
        return {RenameError::TargetExists, {}};
    }
    if (found != ENOENT) {
        return SystemError(found);
    }
    if (std::rename(from, to) != 0) {
        return Failure(errno, from);
    }
    return {};
}

// True when the file system that holds path numbers its entries anew when they are renamed or
// the volume is mounted again (FAT, exFAT): an identity taken there could not be found again.
// nullopt when the system would not say.
std::optional<bool> IdentityIsFleeting(const char* path) {
#if defined(__linux__)
    constexpr long kMsdos = 0x4d44;      // MSDOS_SUPER_MAGIC: msdos and vfat
    constexpr long kExfat = 0x2011BAB0;  // EXFAT_SUPER_MAGIC
    struct statfs status;
    if (statfs(path, &status) != 0) {
        return std::nullopt;
    }
    const long type = static_cast<long>(status.f_type);
    return type == kMsdos || type == kExfat;
#elif defined(__APPLE__)
    struct statfs status;
    if (statfs(path, &status) != 0) {
        return std::nullopt;
    }
    const std::string_view type = status.f_fstypename;
    return type == "msdos" || type == "exfat";
#else
    (void)path;
    return false;
#endif
}

// A chart opened without blocking, read no further than the length it had when opened.
class ChartDescriptor final : public naming::ByteSource {
  public:
    ChartDescriptor(int descriptor, std::uint64_t length)
        : descriptor_(descriptor), left_(length) {}
    ~ChartDescriptor() override { close(descriptor_); }
    ChartDescriptor(const ChartDescriptor&) = delete;
    ChartDescriptor& operator=(const ChartDescriptor&) = delete;

    std::size_t Read(char* buffer, std::size_t size) override {
        // Bytes another program appends meanwhile are not waited for, and a chart that was
        // fully read costs no further call to learn that it ended.
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, left_));
        if (wanted == 0) {
            return 0;
        }
        for (;;) {
            const ssize_t got = read(descriptor_, buffer, wanted);
            if (got >= 0) {
                left_ = got == 0 ? 0 : left_ - static_cast<std::uint64_t>(got);
                return static_cast<std::size_t>(got);
            }
            if (errno != EINTR) {
                throw naming::ReadFailure(std::generic_category().message(errno));
            }
        }
    }

  private:
    int descriptor_;
    std::uint64_t left_;
};

// A time of a stat in nanoseconds since the epoch.
std::int64_t Nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The stamp of the file a stat describes.
FileStamp StampOf(const struct stat& status) {
#if defined(__APPLE__)
    const struct timespec& modified = status.st_mtimespec;
    const struct timespec& changed = status.st_ctimespec;
#else
    const struct timespec& modified = status.st_mtim;
    const struct timespec& changed = status.st_ctim;
#endif
    return {{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
            static_cast<std::uint64_t>(status.st_size),
            Nanoseconds(modified),
            Nanoseconds(changed)};
}

// The chart at path opened without blocking, and what fstat says of it, a regular file.
int OpenRegularFile(const std::filesystem::path& path, struct stat& status) {
    // O_NONBLOCK: a FIFO put in the chart's place after the file test would block a plain open
    // until some writer came; O_NOCTTY: a terminal device never becomes ours.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        throw naming::ReadFailure(std::generic_category().message(errno));
    }
    // What was opened is tested, not what the path named a moment before: a link to
    // /dev/zero swapped in would otherwise be read without end.
    if (fstat(descriptor, &status) != 0) {
        const int error = errno;
        close(descriptor);
        throw naming::ReadFailure(std::generic_category().message(error));
    }
    if (!S_ISREG(status.st_mode)) {
        close(descriptor);
        throw naming::ReadFailure("not a regular file");
    }
    return descriptor;
}

// The longest name the file system that holds parent allows, in bytes.
std::size_t MaxNameLength(std::string_view parent) {
    // A batch asks about the same library folder again and again: the last answer of each
    // thread is kept (the window's preview may ask while its batch runs).
    thread_local std::string lastParent;
    thread_local std::size_t lastLength = 0;
    if (lastLength != 0 && parent == lastParent) {
        return lastLength;
    }
    lastLength = 0;
    lastParent = parent;
    errno = 0;
    const long limit = pathconf(lastParent.c_str(), _PC_NAME_MAX);
    // No answer (an error, or a file system with no limit): the rename itself will tell.
    std::size_t length = kUsualMaxNameLength;
    if (limit > 0) {
        length = static_cast<std::size_t>(limit);
    } else if (limit < 0 && errno == 0) {
        length = static_cast<std::size_t>(-1);
    }
    lastLength = length;
    return length;
}

}  // namespace

std::vector<FileTest> PosixFileSystem::TestFiles(const std::vector<std::filesystem::path>& paths) {
    return TestFilesAtOnce(paths,
                           [this](const std::filesystem::path& path) { return TestFile(path); });
}

FileTest PosixFileSystem::TestFile(const std::filesystem::path& path) {
    struct stat status;
    if (stat(path.c_str(), &status) == 0) {
        return {S_ISREG(status.st_mode) ? FileKind::RegularFile : FileKind::NotAFile, {}};
    }
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
        // A dangling symbolic link is something, only not a chart.
        return {LookUp(path.c_str()) == 0 ? FileKind::NotAFile : FileKind::Missing, {}};
    }
    return {FileKind::Unreachable, std::generic_category().message(error)};
}

std::unique_ptr<naming::ByteSource> PosixFileSystem::OpenChart(const std::filesystem::path& path) {
    struct stat status;
    const int descriptor = OpenRegularFile(path, status);
    return std::make_unique<ChartDescriptor>(descriptor,
                                             static_cast<std::uint64_t>(status.st_size));
}

StampedChart PosixFileSystem::OpenStampedChart(const std::filesystem::path& path) {
    struct stat status;
    const int descriptor = OpenRegularFile(path, status);
    return {
        std::make_unique<ChartDescriptor>(descriptor, static_cast<std::uint64_t>(status.st_size)),
        StampOf(status)};
}

std::optional<FileStamp> PosixFileSystem::StampFile(const std::filesystem::path& path) {
    // stat follows links as open does: the stamp is that of the file an open would read.
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return StampOf(status);
}

bool PosixFileSystem::Exists(const std::filesystem::path& path) {
    return LookUp(path.c_str()) == 0;
}

std::optional<FolderIdentity> PosixFileSystem::Identify(const std::filesystem::path& folder) {
    // lstat: rename() moves the entry itself, so a symbolic link listed as a chart's folder is
    // identified as the link, which is what the batch renamed.
    struct stat status;
    if (lstat(folder.c_str(), &status) != 0) {
        return std::nullopt;
    }
    // A batch identifies folder after folder on one device: its file system's kind is asked
    // once, and the last answer of each thread kept, not asked again for every folder.
    // An answer the system would not give is not kept: the identity stands, as the rename
    // keeps it on most file systems.
    thread_local dev_t lastDevice = 0;
    thread_local std::optional<bool> lastFleeting;
    if (!lastFleeting || lastDevice != status.st_dev) {
        lastFleeting = IdentityIsFleeting(folder.c_str());
        lastDevice = status.st_dev;
    }
    if (lastFleeting.value_or(false)) {
        return std::nullopt;
    }
    return FolderIdentity{static_cast<std::uint64_t>(status.st_dev),
                          static_cast<std::uint64_t>(status.st_ino)};
}

RenameResult PosixFileSystem::RenameFolder(const std::filesystem::path& from,
                                           const std::filesystem::path& to) {
    if (mode_ == RenameMode::NoReplaceCall) {
        if (RenameNoReplace(from.c_str(), to.c_str()) == 0) {
            return {};
        }
        const int error = errno;
        if (!NoReplaceUnsupported(error)) {
            return Failure(error, from.c_str());
        }
    }
    return CheckThenRename(from.c_str(), to.c_str());
}

NameRules PosixFileSystem::Rules(const std::filesystem::path& folder) {
    // The limit is the parent's file system's: its path is the folder's up to the last "/".
    const std::string& text = folder.native();
    const std::size_t slash = text.rfind('/');
    return PosixNameRules(MaxNameLength(slash == std::string::npos
                                            ? std::string_view(".")
                                            : std::string_view(text).substr(0, slash + 1)));
}

ResolvedFolder ResolveFolderPath(const std::filesystem::path& folder) {
    const std::string& text = folder.native();
    const std::string parent = ParentPathOf(text);
    const std::string_view name = std::string_view(text).substr(parent.size());
    // "." and ".." name some other folder than their text: only the system knows which.
    const bool noName = name.empty() || name == "." || name == "..";
    const std::string& resolvable = noName ? text : parent;
    char* resolved = realpath(resolvable.empty() ? "." : resolvable.c_str(), nullptr);
    if (resolved == nullptr) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            return {{}, ResolveError::Missing, {}};
        }
        return {{}, ResolveError::System, std::generic_category().message(error)};
    }
    std::string path(resolved);
    free(resolved);
    if (!noName) {
        if (path.back() != '/') {
            path += '/';
        }
        path += name;
    }
    return {std::filesystem::path(std::move(path)), ResolveError::None, {}};
}

FileSystem& SystemFileSystem() {
    static PosixFileSystem fileSystem;
    return fileSystem;
}

}  // namespace host
