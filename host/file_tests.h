// File tests of many paths at once: a list of a library's charts is tested before its walk, and
// on a cold disk each test waits for the disk; many in flight keep it busy.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

#include "host/file_system.h"

namespace host {

// The threads a file system of this machine tests a long list of paths on.
inline constexpr std::size_t kFileTestThreads = 16;

// The result of test for each of paths, in their order, made on up to threads threads (this one
// among them) once the list is long enough to be worth them; test must allow calls from any
// thread. Throws what test throws (only std::bad_alloc for a file system's test).
std::vector<FileTest> TestFilesAtOnce(
    const std::vector<std::filesystem::path>& paths,
    const std::function<FileTest(const std::filesystem::path&)>& test,
    std::size_t threads = kFileTestThreads);

}  // namespace host
