// Where a scan takes a chart's bytes from: host/ reads files, tests and fuzzers hand over memory.
#pragma once

#include <cstddef>
#include <string_view>

namespace naming {

// A chart's bytes, read front to back in pieces the scan asks for.
class ByteSource {
  public:
    virtual ~ByteSource() = default;

    // Reads up to size bytes into buffer and returns how many; 0 only at the end of the chart.
    // Throws ReadFailure when the bytes cannot be read.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// The bytes of a chart already in memory.
class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::string_view bytes) : rest_(bytes) {}

    std::size_t Read(char* buffer, std::size_t size) override;

  private:
    std::string_view rest_;
};

}  // namespace naming
