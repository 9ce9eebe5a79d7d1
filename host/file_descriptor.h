// The system calls on file descriptors that the input and output files share: open, read, write,
// close and the standard streams, each system's own behind one set of names.
#pragma once

#include <cstddef>
#include <filesystem>

namespace host::detail {

// What a descriptor is opened for.
enum class OpenFor { Reading, Writing };

// Opens the existing file at path: for reading, or for writing, emptied. -1 with errno set when
// it cannot be opened.
int OpenDescriptor(const std::filesystem::path& path, OpenFor what);

// Reads up to size bytes, or writes size bytes at most: the count, 0 at the end, -1 with errno.
long ReadSome(int descriptor, char* buffer, std::size_t size);
long WriteSome(int descriptor, const char* bytes, std::size_t size);

void CloseDescriptor(int descriptor);

// Standard input or output, set to pass bytes through untranslated.
int StandardInputDescriptor();
int StandardOutputDescriptor();

}  // namespace host::detail
