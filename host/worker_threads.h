// Work shared out among threads, for look-ups that wait on the disk one at a time otherwise.
#pragma once

#include <cstddef>
#include <thread>
#include <vector>

namespace host {

// Runs work on this thread and on up to threads - 1 more, and returns once every one has ended.
// When the system gives fewer threads, those it gave do it all: each call of work takes shares of
// what is left until nothing is, and throws nothing.
template <typename Work>
void RunOnThreads(std::size_t threads, Work& work) {
    std::vector<std::thread> helpers;
    try {
        for (std::size_t i = 1; i < threads; ++i) {
            helpers.emplace_back([&work] { work(); });
        }
    } catch (...) {
        // No more threads to be had (or no memory for one): the ones started do the rest.
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

}  // namespace host
