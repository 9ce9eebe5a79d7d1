// The iconv conversions of POSIX hosts: one descriptor per thread and direction, and a
// conversion loop that says where it stopped.
#pragma once

#include <iconv.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace host::detail {

// One iconv descriptor between UTF-8 and another encoding, opened once per thread: the batch
// converts texts for every entry and opening a descriptor costs more than the conversion itself.
class IconvConverter {
  public:
    enum class Direction { ToUtf8, FromUtf8 };

    // names are the encoding's iconv names, tried in turn (iconv builds differ). Throws
    // std::runtime_error when none of them is known.
    IconvConverter(std::initializer_list<const char*> names, Direction direction);
    ~IconvConverter();
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    // The descriptor in its initial shift state.
    iconv_t Reset();

  private:
    iconv_t descriptor_;
};

// Converts as much of input as iconv takes, appending to output and dropping what it took from
// input; false with errno set when it stopped at a character it could not convert.
bool ConvertInto(iconv_t descriptor, std::string_view& input, std::string& output);

// text, in an encoding whose bytes 0x00-0x7F are ASCII (code pages 932 and 949), as UTF-8;
// nullopt when some byte sequence is no valid text of it.
std::optional<std::string> DecodeToUtf8(IconvConverter& converter, std::string_view text);

}  // namespace host::detail
