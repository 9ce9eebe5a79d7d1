#include "host/input_file.h"

#include <fcntl.h>

#include <cerrno>
#include <ios>
#include <system_error>

#ifdef _WIN32
#include <io.h>

#include "host/windows_text.h"
#else
#include <unistd.h>
#endif

namespace host {

namespace {

#ifdef _WIN32
int OpenForReading(const std::filesystem::path& path) {
    return _wopen(detail::SystemPath(path).c_str(), _O_RDONLY | _O_BINARY);
}
long ReadSome(int descriptor, char* buffer, std::size_t size) {
    return _read(descriptor, buffer, static_cast<unsigned>(size));
}
void Close(int descriptor) {
    _close(descriptor);
}
constexpr int kStandardInput = 0;
#else
int OpenForReading(const std::filesystem::path& path) {
    return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
}
long ReadSome(int descriptor, char* buffer, std::size_t size) {
    return static_cast<long>(read(descriptor, buffer, size));
}
void Close(int descriptor) {
    close(descriptor);
}
constexpr int kStandardInput = STDIN_FILENO;
#endif

}  // namespace

std::unique_ptr<InputFile> InputFile::Open(const std::filesystem::path& path) {
    const int descriptor = OpenForReading(path);
    if (descriptor < 0) {
        throw std::system_error(errno, std::generic_category());
    }
    return std::unique_ptr<InputFile>(new InputFile(descriptor, true));
}

std::unique_ptr<InputFile> InputFile::StandardInput() {
#ifdef _WIN32
    _setmode(kStandardInput, _O_BINARY);
#endif
    return std::unique_ptr<InputFile>(new InputFile(kStandardInput, false));
}

InputFile::~InputFile() {
    if (owned_) {
        Close(descriptor_);
    }
}

InputFile::int_type InputFile::underflow() {
    for (;;) {
        const long got = ReadSome(descriptor_, buffer_.data(), buffer_.size());
        if (got > 0) {
            setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
            return traits_type::to_int_type(buffer_[0]);
        }
        if (got == 0) {
            return traits_type::eof();
        }
        if (errno != EINTR) {
            error_ = std::generic_category().message(errno);
            throw std::ios_base::failure(error_);
        }
    }
}

}  // namespace host
