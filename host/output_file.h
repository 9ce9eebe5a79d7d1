// Writing a file or standard output through a stream that keeps what the system said of a write
// that failed, so a caller can tell a full disk from a reader that left.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace host {

// A stream buffer over a file open for writing. A write the system refuses sets the stream's
// badbit, and error() says what the system said of it.
class OutputFile : public std::streambuf {
  public:
    // Opens the existing file at path for writing, emptied. Throws std::system_error with the
    // system's reason.
    static std::unique_ptr<OutputFile> Open(const std::filesystem::path& path);

    // Standard output, with nothing translated.
    static std::unique_ptr<OutputFile> StandardOutput();

    // Writes what is left in the buffer.
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // What the system said of the write that failed; empty while none has.
    const std::string& error() const { return error_; }

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    OutputFile(int descriptor, bool owned);
    // Hands the buffer to the system; false when a write failed.
    bool Drain();

    int descriptor_;
    bool owned_;
    std::string error_;
    std::array<char, 64 * 1024> buffer_;
};

// What the system said of the last failed write to out, when out writes through an OutputFile;
// empty otherwise.
std::string WriteError(const std::ostream& out);

}  // namespace host
