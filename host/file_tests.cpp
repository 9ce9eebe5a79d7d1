#include "host/file_tests.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

#include "host/worker_threads.h"

namespace host {

namespace {

// Paths a thread takes at a time: few enough to share a short list, many enough that taking
// them costs nothing beside their tests.
constexpr std::size_t kPathsAtATime = 32;

}  // namespace

std::vector<FileTest> TestFilesAtOnce(
    const std::vector<std::filesystem::path>& paths,
    const std::function<FileTest(const std::filesystem::path&)>& test, std::size_t threads) {
    std::vector<FileTest> tests(paths.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto work = [&] {
        try {
            for (;;) {
                const std::size_t first = next.fetch_add(kPathsAtATime);
                if (first >= paths.size() || failed.load()) {
                    return;
                }
                const std::size_t end = std::min(paths.size(), first + kPathsAtATime);
                for (std::size_t i = first; i < end; ++i) {
                    tests[i] = test(paths[i]);
                }
            }
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            failed = true;
            if (!failure) {
                failure = std::current_exception();
            }
        }
    };
    // A short list is tested here alone: starting threads would cost more than they save.
    const std::size_t wanted = std::min(threads, paths.size() / (2 * kPathsAtATime));
    RunOnThreads(wanted, work);
    if (failure) {
        std::rethrow_exception(failure);
    }
    return tests;
}

}  // namespace host
