// The iconv conversions of POSIX hosts.
#include "host/iconv_text.h"

#include <cerrno>
#include <stdexcept>

namespace host::detail {

IconvConverter::IconvConverter(std::initializer_list<const char*> names, Direction direction)
    : descriptor_(reinterpret_cast<iconv_t>(-1)) {
    for (const char* name : names) {
        descriptor_ =
            direction == Direction::ToUtf8 ? iconv_open("UTF-8", name) : iconv_open(name, "UTF-8");
        if (descriptor_ != reinterpret_cast<iconv_t>(-1)) {
            return;
        }
    }
    throw std::runtime_error(std::string("this system's iconv cannot convert ") +
                             (names.size() > 0 ? *names.begin() : "?"));
}

IconvConverter::~IconvConverter() {
    iconv_close(descriptor_);
}

iconv_t IconvConverter::Reset() {
    iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    return descriptor_;
}

bool ConvertInto(iconv_t descriptor, std::string_view& input, std::string& output) {
    while (!input.empty()) {
        const std::size_t used = output.size();
        output.resize(used + input.size() * 3 + 8);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* out = output.data() + used;
        std::size_t outLeft = output.size() - used;
        const std::size_t result = iconv(descriptor, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        output.resize(output.size() - outLeft);
        input.remove_prefix(input.size() - inLeft);
        if (result == static_cast<std::size_t>(-1)) {
            if (error == E2BIG) {
                continue;
            }
            errno = error;
            return false;
        }
    }
    return true;
}

std::optional<std::string> DecodeToUtf8(IconvConverter& converter, std::string_view text) {
    // ASCII reads the same in the encoding and in UTF-8: only what follows the first other byte
    // goes through iconv, which costs far more a character (a folder name is mostly ASCII before
    // its stars).
    std::size_t ascii = 0;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) {
        ++ascii;
    }
    std::string utf8;
    utf8.reserve(text.size() * 3);
    utf8.assign(text.data(), ascii);
    std::string_view rest = text.substr(ascii);
    if (!rest.empty() && !ConvertInto(converter.Reset(), rest, utf8)) {
        return std::nullopt;
    }
    return utf8;
}

}  // namespace host::detail
