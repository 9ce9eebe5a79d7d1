#include "host/file_descriptor.h"

#include <fcntl.h>

#ifdef _WIN32
#include <io.h>

#include "host/windows_text.h"
#else
#include <unistd.h>
#endif

namespace host::detail {

#ifdef _WIN32
int OpenDescriptor(const std::filesystem::path& path, OpenFor what) {
    const int flags = what == OpenFor::Reading ? _O_RDONLY : _O_WRONLY | _O_TRUNC;
    return _wopen(SystemPath(path).c_str(), flags | _O_BINARY);
}
long ReadSome(int descriptor, char* buffer, std::size_t size) {
    return _read(descriptor, buffer, static_cast<unsigned>(size));
}
long WriteSome(int descriptor, const char* bytes, std::size_t size) {
    return _write(descriptor, bytes, static_cast<unsigned>(size));
}
void CloseDescriptor(int descriptor) {
    _close(descriptor);
}
int StandardInputDescriptor() {
    _setmode(0, _O_BINARY);
    return 0;
}
int StandardOutputDescriptor() {
    _setmode(1, _O_BINARY);
    return 1;
}
#else
int OpenDescriptor(const std::filesystem::path& path, OpenFor what) {
    const int flags = what == OpenFor::Reading ? O_RDONLY : O_WRONLY | O_TRUNC;
    return open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY);
}
long ReadSome(int descriptor, char* buffer, std::size_t size) {
    return static_cast<long>(read(descriptor, buffer, size));
}
long WriteSome(int descriptor, const char* bytes, std::size_t size) {
    return static_cast<long>(write(descriptor, bytes, size));
}
void CloseDescriptor(int descriptor) {
    close(descriptor);
}
int StandardInputDescriptor() {
    return STDIN_FILENO;
}
int StandardOutputDescriptor() {
    return STDOUT_FILENO;
}
#endif

}  // namespace host::detail
