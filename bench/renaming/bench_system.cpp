#include "bench_system.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

extern char** environ;

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "bench: " << message << '\n';
    std::exit(1);
}

std::vector<char*> ArgumentPointers(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const std::string& argument : argv) {
        pointers.push_back(const_cast<char*>(argument.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Spawns argv[0] with the file actions given; exits when the system refuses.
pid_t Spawn(const std::vector<std::string>& argv, const posix_spawn_file_actions_t& actions) {
    pid_t child = 0;
    std::vector<char*> pointers = ArgumentPointers(argv);
    const int error =
        posix_spawn(&child, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    if (error != 0) {
        Fail("cannot start " + argv[0] + ": " + std::strerror(error));
    }
    return child;
}

// Waits for child; its status and peak memory go into run.
void Wait(pid_t child, ProcessRun& run) {
    rusage usage{};
    if (wait4(child, &run.status, 0, &usage) != child) {
        Fail(std::string("wait4: ") + std::strerror(errno));
    }
    run.peakKiB = usage.ru_maxrss;
}

}  // namespace

Timing Summarise(std::vector<double> values) {
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2]};
}

ProcessRun RunProgram(const std::vector<std::string>& argv, const fs::path& in, const fs::path& out,
                      const fs::path& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in.empty() ? "/dev/null" : in.c_str(),
                                     O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ProcessRun run;
    const auto start = Clock::now();
    const pid_t child = Spawn(argv, actions);
    Wait(child, run);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

PipelineRun RunFindPipeline(const fs::path& root, std::vector<std::string> program,
                            const fs::path& out, const fs::path& err) {
    const std::vector<std::string> find = {"/usr/bin/find",
                                           root.string(),
                                           "-type",
                                           "f",
                                           "(",
                                           "-iname",
                                           "*.bms",
                                           "-o",
                                           "-iname",
                                           "*.bme",
                                           "-o",
                                           "-iname",
                                           "*.bml",
                                           "-o",
                                           "-iname",
                                           "*.pms",
                                           "-o",
                                           "-iname",
                                           "*.bmson",
                                           ")"};
    program.push_back("-");
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        Fail(std::string("pipe: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t findActions;
    posix_spawn_file_actions_init(&findActions);
    posix_spawn_file_actions_addopen(&findActions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&findActions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_t programActions;
    posix_spawn_file_actions_init(&programActions);
    posix_spawn_file_actions_adddup2(&programActions, pipeEnds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&programActions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&programActions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    PipelineRun run;
    const auto start = Clock::now();
    const pid_t finder = Spawn(find, findActions);
    const pid_t renamer = Spawn(program, programActions);
    // The pipe's ends are the children's now: the program sees the list end when find exits.
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    Wait(finder, run.find);
    run.find.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Wait(renamer, run.program);
    run.program.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.seconds = run.program.seconds;
    posix_spawn_file_actions_destroy(&findActions);
    posix_spawn_file_actions_destroy(&programActions);
    return run;
}

std::vector<std::string> DryRunArguments(const std::string& program, const fs::path& scratch) {
    const fs::path usage = scratch / "usage.txt";
    const ProcessRun run = RunProgram({program, "--help"}, {}, usage, "/dev/null");
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
        Fail(program + " --help failed");
    }
    std::ifstream in(usage, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(usage);
    if (text.find("--dry-run") != std::string::npos) {
        return {"--dry-run"};
    }
    return {};
}

std::optional<std::size_t> WouldRename(const fs::path& err) {
    std::ifstream in(err, std::ios::binary);
    std::string line;
    std::optional<std::size_t> count;
    while (std::getline(in, line)) {
        const std::size_t at = line.find("would rename ");
        if (at != std::string::npos) {
            count = std::strtoull(line.c_str() + at + std::strlen("would rename "), nullptr, 10);
        }
    }
    return count;
}

std::optional<std::string> CannotDropCaches() {
    if (geteuid() != 0) {
        return "dropping the page cache (sync; echo 3 > /proc/sys/vm/drop_caches) needs root";
    }
    if (access("/proc/sys/vm/drop_caches", W_OK) != 0) {
        return std::string("/proc/sys/vm/drop_caches cannot be written: ") + std::strerror(errno);
    }
    return std::nullopt;
}

void DropCaches() {
    sync();
    const int file = open("/proc/sys/vm/drop_caches", O_WRONLY);
    if (file < 0 || write(file, "3", 1) != 1) {
        Fail(std::string("cannot drop the page cache: ") + std::strerror(errno));
    }
    close(file);
}

std::optional<std::string> NotOnDisk(const fs::path& folder) {
    struct statfs volume;
    if (statfs(folder.c_str(), &volume) != 0) {
        return folder.string() + ": " + std::strerror(errno);
    }
    if (volume.f_type == TMPFS_MAGIC || volume.f_type == RAMFS_MAGIC) {
        return folder.string() + " is in memory (tmpfs), where nothing is read from a disk";
    }
    return std::nullopt;
}

double ReadFirstBlocks(const std::vector<fs::path>& charts, unsigned threads) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto readSome = [&] {
        char block[4096];
        for (std::size_t i = next++; i < charts.size(); i = next++) {
            const int file = open(charts[i].c_str(), O_RDONLY | O_CLOEXEC);
            if (file < 0 || read(file, block, sizeof block) <= 0) {
                failed = true;
            }
            if (file >= 0) {
                close(file);
            }
        }
    };
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < threads; ++i) {
        workers.emplace_back(readSome);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (failed) {
        Fail("the floor could not read every chart");
    }
    return seconds;
}

void ReadThrough(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    }
}

void WriteList(const fs::path& file, const std::vector<fs::path>& paths) {
    std::ofstream out(file, std::ios::binary);
    for (const fs::path& path : paths) {
        out << path.native() << '\n';
    }
    if (!out.flush()) {
        Fail("cannot write " + file.string());
    }
}

}  // namespace bench
