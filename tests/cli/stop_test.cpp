// The command line as a whole process stopped by Ctrl-C or SIGTERM while it reads a chart of a
// terabyte: it ends soon, with the documented status and message, and renames nothing (POSIX).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Only a guard against a hang, never a measure of speed: that is what the figure printed is for.
constexpr auto kHangGuard = std::chrono::seconds(60);

// The bytes the process has read so far (Linux); -1 where the system does not tell.
long long BytesRead(pid_t process) {
    std::ifstream io("/proc/" + std::to_string(process) + "/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return -1;
}

// Every entry under root with its kind and size: no file is read, the huge chart least of all.
std::vector<std::string> Entries(const fs::path& root) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string line = entry.path().lexically_relative(root).string();
        line += entry.is_directory() ? "/" : " " + std::to_string(entry.file_size());
        entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct SignalRow {
    const char* label;
    int signal;
};

class StopSignal : public testing::TestWithParam<SignalRow> {
  protected:
    TempFolder root_;
};

TEST_P(StopSignal, EndsARunWithinAHugeChart) {
    const int signal = GetParam().signal;
    // A chart of a terabyte of zeros, which holds no keyword: read whole, it would take hours.
    root_.MakeFolder("huge");
    const fs::path huge = root_ / "huge/a.bms";
    {
        const int file = open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(file, 0);
        ASSERT_EQ(ftruncate(file, 1LL << 40), 0) << "no sparse file of a terabyte here";
        close(file);
    }
    const fs::path song = root_.Write("song/b.bms", "#TITLE Song\r\n");
    const std::vector<std::string> before = Entries(root_.path());
    const fs::path out = root_.path().parent_path() / (root_.path().filename().string() + ".out");
    const fs::path err = root_.path().parent_path() / (root_.path().filename().string() + ".err");

    // Started as a shell starts it: the stop signals at their defaults, none blocked, so that
    // a test run from a background job still sees them caught.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int stop : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&defaults, stop);
    }
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::string program = BFR_CLI_PROGRAM;
    std::vector<std::string> arguments = {program, huge.string(), song.string()};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t process = 0;
    const int spawned =
        posix_spawn(&process, program.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ASSERT_EQ(spawned, 0) << program;

    // The signal comes once the chart is being read: the list is whole and the stop signals
    // are caught by then. Where the system does not tell what a process read, a moment's wait.
    const auto started = Clock::now();
    long long read = 0;
    while ((read = BytesRead(process)) >= 0 && read < (64LL << 20) &&
           Clock::now() - started < kHangGuard) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (read < 0) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    const auto signalled = Clock::now();
    ASSERT_EQ(kill(process, signal), 0);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(process, &status, WNOHANG)) == 0 &&
           Clock::now() - signalled < kHangGuard) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (ended == 0) {
        kill(process, SIGKILL);
        waitpid(process, &status, 0);
        FAIL() << "still running a minute after the signal";
    }
    const double milliseconds =
        std::chrono::duration<double, std::milli>(Clock::now() - signalled).count();
    std::cout << "ended " << milliseconds << " ms after signal " << signal << ", having read "
              << read / (1 << 20) << " MiB\n";

    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself, not the program";
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    const std::string said = Contents(err);
    EXPECT_NE(said.find("bms-folder-renamer-cli: stopped by signal " + std::to_string(signal) +
                        "; 2 of 2 entries were left as they were\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(Contents(out), "");
    EXPECT_EQ(Entries(root_.path()), before);
    fs::remove(out);
    fs::remove(err);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal,
                         testing::Values(SignalRow{"CtrlC", SIGINT}, SignalRow{"Sigterm", SIGTERM}),
                         [](const testing::TestParamInfo<SignalRow>& info) {
                             return std::string(info.param.label);
                         });

}  // namespace
