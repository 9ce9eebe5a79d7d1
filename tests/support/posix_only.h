// Table rows that need what only POSIX gives: FIFOs, sockets, permission bits that keep a file
// from being read, symbolic links (which mingw's libstdc++ cannot make), tabs or backslashes in
// names. BFR_POSIX_ONLY(windows, posix) stands for posix, and on Windows for windows, so that the
// POSIX code is not even compiled there.
#pragma once

#ifdef _WIN32
#define BFR_POSIX_ONLY(windows, ...) windows
#else
#define BFR_POSIX_ONLY(windows, ...) __VA_ARGS__
#endif
