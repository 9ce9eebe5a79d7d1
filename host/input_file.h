// Reading a file or standard input as a stream in which a read error is an error, not the end.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <streambuf>
#include <string>

namespace host {

// A stream buffer over an open file. When a read fails, underflow throws std::ios_base::failure
// (an istream then sets badbit) and error() says what the system said.
class InputFile : public std::streambuf {
  public:
    // Opens path for reading. Throws std::system_error with the system's reason.
    static std::unique_ptr<InputFile> Open(const std::filesystem::path& path);

    // Standard input, with nothing translated.
    static std::unique_ptr<InputFile> StandardInput();

    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // What the system said of the read that failed; empty while none has.
    const std::string& error() const { return error_; }

  protected:
    int_type underflow() override;

  private:
    InputFile(int descriptor, bool owned) : descriptor_(descriptor), owned_(owned) {}

    int descriptor_;
    bool owned_;
    std::string error_;
    std::array<char, 64 * 1024> buffer_;
};

}  // namespace host
