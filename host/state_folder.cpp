// The program's state folder.
#include "host/state_folder.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs; it brings the known folders.
#include <shlobj.h>
#else
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "host/native_path.h"

#ifdef _WIN32
#include "host/windows_text.h"
#endif

namespace host {

namespace {

// The folder's own name inside the system's folder for such state.
constexpr const char* kFolderName = "bms-folder-renamer";

}  // namespace

#ifdef _WIN32

std::filesystem::path StateFolder() {
    wchar_t* found = nullptr;
    const HRESULT result =
        SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &found);
    if (FAILED(result) || found == nullptr) {
        CoTaskMemFree(found);
        throw std::runtime_error("cannot find the local application data folder: " +
                                 detail::SystemErrorText(static_cast<unsigned long>(result)));
    }
    std::filesystem::path folder(found);
    CoTaskMemFree(found);
    folder /= kFolderName;
    if (!CreateDirectoryW(folder.c_str(), nullptr)) {
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (error != ERROR_ALREADY_EXISTS || attributes == INVALID_FILE_ATTRIBUTES ||
            (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            throw std::runtime_error(
                "cannot create the folder " + PathBytes(folder) + ": " +
                detail::SystemErrorText(error == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : error));
        }
    }
    return folder;
}

bool CreateNewFile(const std::filesystem::path& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
            return false;
        }
        throw std::runtime_error("cannot create " + PathBytes(path) + ": " +
                                 detail::SystemErrorText(error));
    }
    CloseHandle(file);
    return true;
}

#else

namespace {

std::runtime_error FolderError(const std::string& folder, int error) {
    return std::runtime_error("cannot create the folder " + folder + ": " +
                              std::generic_category().message(error));
}

// Makes folder and the missing folders above it, each open to its owner only, as the XDG base
// directories ask. Something other than a folder in the way is an error.
void MakeFolders(const std::string& folder) {
    if (mkdir(folder.c_str(), 0700) == 0) {
        return;
    }
    int error = errno;
    if (error == ENOENT) {
        std::size_t end = folder.find_last_not_of('/');
        end = end == std::string::npos ? std::string::npos : folder.find_last_of('/', end);
        if (end != std::string::npos && end > 0) {
            MakeFolders(folder.substr(0, end));
            if (mkdir(folder.c_str(), 0700) == 0) {
                return;
            }
            error = errno;
        }
    }
    if (error == EEXIST) {
        struct stat status;
        if (stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            return;
        }
        error = ENOTDIR;
    }
    throw FolderError(folder, error);
}

// The user's home folder: $HOME, or the one the user database names.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    throw std::runtime_error("cannot find the home folder: HOME is not set");
}

}  // namespace

std::filesystem::path StateFolder() {
    // A relative XDG_STATE_HOME is to be ignored, as the XDG base directories say.
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string folder =
        state != nullptr && state[0] == '/' ? std::string(state) : HomeFolder() + "/.local/state";
    if (folder.back() != '/') {
        folder += '/';
    }
    folder += kFolderName;
    MakeFolders(folder);
    return std::filesystem::path(std::move(folder));
}

bool CreateNewFile(const std::filesystem::path& path) {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) {
        const int error = errno;
        if (error == EEXIST) {
            return false;
        }
        throw std::runtime_error("cannot create " + PathBytes(path) + ": " +
                                 std::generic_category().message(error));
    }
    close(file);
    return true;
}

#endif

}  // namespace host
