#include "host/output_file.h"

#include <cerrno>
#include <system_error>

#include "host/file_descriptor.h"

namespace host {

OutputFile::OutputFile(int descriptor, bool owned) : descriptor_(descriptor), owned_(owned) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

std::unique_ptr<OutputFile> OutputFile::Open(const std::filesystem::path& path) {
    const int descriptor = detail::OpenDescriptor(path, detail::OpenFor::Writing);
    if (descriptor < 0) {
        throw std::system_error(errno, std::generic_category());
    }
    return std::unique_ptr<OutputFile>(new OutputFile(descriptor, true));
}

std::unique_ptr<OutputFile> OutputFile::StandardOutput() {
    return std::unique_ptr<OutputFile>(new OutputFile(detail::StandardOutputDescriptor(), false));
}

OutputFile::~OutputFile() {
    Drain();
    if (owned_) {
        detail::CloseDescriptor(descriptor_);
    }
}

bool OutputFile::Drain() {
    const char* next = pbase();
    const char* const end = pptr();
    while (next < end) {
        const long written =
            detail::WriteSome(descriptor_, next, static_cast<std::size_t>(end - next));
        if (written > 0) {
            next += written;
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // Taken from the write itself, before anything else can change errno.
        error_ = written < 0 ? std::generic_category().message(errno) : "nothing was written";
        // What was not written is dropped: the stream is bad from here on.
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return false;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
}

OutputFile::int_type OutputFile::overflow(int_type c) {
    if (!Drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int OutputFile::sync() {
    return Drain() ? 0 : -1;
}

std::string WriteError(const std::ostream& out) {
    const auto* file = dynamic_cast<const OutputFile*>(out.rdbuf());
    return file != nullptr ? file->error() : std::string();
}

}  // namespace host
