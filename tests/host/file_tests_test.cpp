// Testing many paths at once: what goes wrong on one thread reaches the caller.
#include <atomic>
#include <filesystem>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "host/file_tests.h"

namespace {

// No memory for one path's test: the list's tests end and the caller gets the failure, with
// every thread ended, instead of a program ended by an exception no thread caught.
TEST(TestFilesAtOnce, AFailureOnAnyThreadReachesTheCaller) {
    const std::vector<std::filesystem::path> paths(5000, "a.bms");
    std::atomic<std::size_t> calls{0};
    EXPECT_THROW(host::TestFilesAtOnce(paths,
                                       [&](const std::filesystem::path&) {
                                           if (++calls == 1000) {
                                               throw std::bad_alloc();
                                           }
                                           return host::FileTest{host::FileKind::RegularFile, {}};
                                       }),
                 std::bad_alloc);
    EXPECT_LT(calls.load(), paths.size());
}

}  // namespace
