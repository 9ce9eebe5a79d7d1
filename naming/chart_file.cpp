// Reads a chart file with standard C++ alone: the entry point for tools and tests.
#include <fstream>
#include <system_error>

#include "naming/bms_header.h"
#include "naming/byte_source.h"
#include "naming/folder_name.h"

namespace naming {

namespace {

// A chart file read through a standard stream.
class StreamSource final : public ByteSource {
  public:
    explicit StreamSource(std::ifstream& file) : file_(file) {}

    std::size_t Read(char* buffer, std::size_t size) override {
        file_.read(buffer, static_cast<std::streamsize>(size));
        const auto got = static_cast<std::size_t>(file_.gcount());
        if (got < size && file_.bad()) {
            throw ReadFailure("the chart cannot be read");
        }
        return got;
    }

  private:
    std::ifstream& file_;
};

}  // namespace

TBmsHeader ReadBmsHeader(const std::filesystem::path& chart) {
    // Only a regular file is opened: a FIFO would block the open for good and a device such as
    // /dev/zero would never end. Standard C++ cannot open without blocking, so the type is
    // looked up first.
    std::error_code error;
    if (!std::filesystem::is_regular_file(chart, error) || error) {
        throw ReadFailure("the chart is no readable file");
    }
    std::ifstream file(chart, std::ios::binary);
    if (!file) {
        throw ReadFailure("the chart cannot be opened");
    }
    StreamSource source(file);
    return ScanBmsHeader(source).header;
}

FolderName MakeFolderName(const std::filesystem::path& chart, std::string_view nameTemplate) {
    try {
        return {ComposeFolderName(ReadBmsHeader(chart), nameTemplate), false};
    } catch (const ReadFailure&) {
        return {std::string(), true};
    }
}

}  // namespace naming
