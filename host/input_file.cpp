#include "host/input_file.h"

#include <cerrno>
#include <ios>
#include <system_error>

#include "host/file_descriptor.h"

namespace host {

std::unique_ptr<InputFile> InputFile::Open(const std::filesystem::path& path) {
    const int descriptor = detail::OpenDescriptor(path, detail::OpenFor::Reading);
    if (descriptor < 0) {
        throw std::system_error(errno, std::generic_category());
    }
    return std::unique_ptr<InputFile>(new InputFile(descriptor, true));
}

std::unique_ptr<InputFile> InputFile::StandardInput() {
    return std::unique_ptr<InputFile>(new InputFile(detail::StandardInputDescriptor(), false));
}

InputFile::~InputFile() {
    if (owned_) {
        detail::CloseDescriptor(descriptor_);
    }
}

InputFile::int_type InputFile::underflow() {
    for (;;) {
        const long got = detail::ReadSome(descriptor_, buffer_.data(), buffer_.size());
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
