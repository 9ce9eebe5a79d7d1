#include "cli/cli.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "bfr_version.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "host/input_file.h"
#include "host/native_path.h"
#include "host/stop_signals.h"
#include "host/terminal.h"
#include "naming/folder_name.h"
#include "renaming/dry_run.h"
#include "renaming/log_format.h"
#include "renaming/log_recorder.h"
#include "renaming/undo.h"

namespace cli {

namespace fs = std::filesystem;
using renaming::Outcome;
using renaming::Reason;

namespace {

constexpr std::string_view kProgram = "bms-folder-renamer-cli";

// A line of the chart list longer than this is no path (the longest a system takes is far
// shorter): the list is refused rather than held in memory without bound.
constexpr std::size_t kMaxListLineBytes = 1024 * 1024;

void SayError(const Streams& streams, std::string_view message) {
    streams.err << kProgram << ": " << message << '\n';
}

// A list on standard input that cannot be read whole.
struct ListError {
    std::string message;
};

// message, with what the system said of the read that failed when in is a file of the host.
std::string WithReason(const std::string& message, const std::istream& in) {
    const auto* file = dynamic_cast<const host::InputFile*>(in.rdbuf());
    if (file == nullptr || file->error().empty()) {
        return message;
    }
    return message + ": " + file->error();
}

struct Listed {
    std::vector<renaming::ChartEntry> entries;
    // Each entry's bytes as given, for the output; empty when they are the entry's path itself
    // (an absolute path without "." parts, a chart found under such a folder), so that a large
    // library's paths are not held twice.
    std::vector<std::string> given;
    std::size_t notListed = 0;  // folders whose charts could not all be listed

    void Add(fs::path chart, std::string givenBytes) {
        std::string storage;
        if (givenBytes == host::PathBytes(chart, storage)) {
            givenBytes = std::string();
        }
        entries.push_back({std::move(chart), false});
        given.push_back(std::move(givenBytes));
    }
};

// The text a chart found under a folder is given as: the folder as the user gave it joined with
// the chart's path below it, so the log says where the chart was found in the user's own terms.
std::string GivenBelow(std::string_view givenFolder, const fs::path& folder,
                       const fs::path& chart) {
    const fs::path::string_type& text = chart.native();
    const fs::path::string_type& prefix = folder.native();
    if (text.compare(0, prefix.size(), prefix) != 0) {
        return host::PathBytes(chart);
    }
    std::size_t start = prefix.size();
    while (start < text.size() &&
           fs::path::string_type::traits_type::eq(text[start], fs::path::preferred_separator)) {
        ++start;
    }
    std::string given(givenFolder);
    if (!given.empty() && !host::EndsInSeparator(given)) {
        given += static_cast<char>(fs::path::preferred_separator);
    }
    given += host::PathBytes(fs::path(text.substr(start)));
    return given;
}

// The paths the user gave, in their order, made absolute with ".." left for the system to
// resolve, and the bytes each was given as.
struct Gathered {
    std::vector<fs::path> paths;
    std::vector<std::string> given;

    void Add(fs::path path, std::string givenBytes) {
        paths.push_back(host::MakeAbsolute(std::move(path)));
        given.push_back(std::move(givenBytes));
    }
};

// A path the user gave, absolute, and what the file test found there: a chart, listed as given
// whatever its name, or a folder, which stands for every chart file in its tree. What keeps a
// folder's charts from being listed, or a folder without any, is said on standard error.
void AddGiven(Listed& listed, fs::path absolute, std::string given, host::FileKind kind,
              host::FileSystem& fileSystem, const Streams& streams) {
    if (kind == host::FileKind::NotAFile) {
        std::error_code error;
        std::vector<fs::path> charts =
            fileSystem.ChartFiles(absolute, host::ChartDepth::Tree, error);
        // Not a folder after all (a FIFO, a device, a dangling link): an entry as before, which
        // the walk reports as no regular file.
        const bool folder = !charts.empty() || (error != std::errc::not_a_directory &&
                                                error != std::errc::no_such_file_or_directory);
        if (folder) {
            const std::string shown = renaming::EscapeField(given);
            if (error) {
                ++listed.notListed;
                SayError(streams,
                         charts.empty()
                             ? "cannot list the charts under " + shown + ": " + error.message()
                             : "cannot list every chart under " + shown + ": " + error.message() +
                                   "; the charts found are listed");
            } else if (charts.empty()) {
                SayError(streams, shown + " holds no chart file (.bms, .bme, .bml, .pms, .bmson)");
            }
            // A folder given as its own path gives its charts as theirs.
            std::string storage;
            const bool givenAsItIs = given == host::PathBytes(absolute, storage);
            for (fs::path& chart : charts) {
                std::string below =
                    givenAsItIs ? std::string() : GivenBelow(given, absolute, chart);
                listed.Add(std::move(chart), std::move(below));
            }
            return;
        }
    }
    listed.Add(std::move(absolute), std::move(given));
}

// Lists what was gathered: every path is tested first, all at once, since on a cold disk a
// library's list tested one path after another would wait for the disk at each.
void ListGathered(Gathered& gathered, host::FileSystem& fileSystem, const Streams& streams,
                  Listed& listed) {
    const std::vector<host::FileTest> tests = fileSystem.TestFiles(gathered.paths);
    listed.entries.reserve(gathered.paths.size());
    listed.given.reserve(gathered.paths.size());
    for (std::size_t i = 0; i < gathered.paths.size(); ++i) {
        AddGiven(listed, std::move(gathered.paths[i]), std::move(gathered.given[i]), tests[i].kind,
                 fileSystem, streams);
    }
}

// Reads chart paths, one a line, raw, a trailing CR dropped and blank lines passed over; a line
// that names a folder stands for its charts, as a folder argument does. The whole list is read
// before anything is renamed; a list that cannot be read whole is an error.
void ReadChartLines(const Streams& streams, Gathered& gathered) {
    std::istream& in = streams.in;
    std::string line;
    bool ended = false;
    for (std::size_t number = 1;; ++number) {
        bool got = false;
        try {
            got = renaming::ReadBoundedLine(in, line, kMaxListLineBytes, ended);
        } catch (const renaming::LineTooLong&) {
            throw ListError{"line " + std::to_string(number) +
                            " of standard input is longer than any path"};
        }
        if (in.bad()) {
            throw ListError{WithReason("cannot read standard input", in)};
        }
        if (!got) {
            break;
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        if (line.find('\0') != std::string::npos) {
            throw ListError{"line " + std::to_string(number) +
                            " of standard input holds a NUL byte"};
        }
        auto path = host::PathFromInputLine(line);
        if (!path) {
            throw ListError{"line " + std::to_string(number) +
                            " of standard input is neither UTF-8 nor in the console's code page"};
        }
        // A line in the console's code page is given back in UTF-8, as every other field is.
        std::string given = host::PathBytes(*path);
        gathered.Add(std::move(*path), std::move(given));
    }
}

// Prints each entry's line through the log recorder (with --apply, the line of a rename before
// the rename), keeps the progress line, and asks the walk to stop when a stop signal came.
class LinePrinter final : public renaming::Reporter {
  public:
    LinePrinter(const Streams& streams, std::vector<std::string> given, bool apply)
        : streams_(streams),
          recorder_(streams.out, std::move(given), apply),
          progress_(streams.err) {}

    bool StopRequested() override { return host::CaughtStopSignal() != 0; }

    renaming::RecordFailure BeforeRename(std::size_t index,
                                         const renaming::EntryReport& plan) override {
        return recorder_.BeforeRename(index, plan);
    }

    renaming::RecordFailure EntryDone(std::size_t index, std::size_t count,
                                      const renaming::EntryReport& entry) override {
        renaming::RecordFailure failure = recorder_.EntryDone(index, entry);
        if (streams_.progress) {
            progress_.Update(index, count);
        }
        return failure;
    }

    void Finish() { progress_.Erase(); }

  private:
    const Streams& streams_;
    renaming::LogRecorder recorder_;
    ProgressLine progress_;
};

int Usage(const Streams& streams, std::string_view message) {
    streams.err << kProgram << ": " << message << " (see --help)\n";
    return kExitNotRun;
}

int RenameCharts(const Command& command, const Streams& streams, host::FileSystem& fileSystem) {
    Listed listed;
    try {
        Gathered gathered;
        for (const Argument& chart : command.charts) {
            if (IsStandardInput(chart)) {
                ReadChartLines(streams, gathered);
            } else {
                gathered.Add(fs::path(chart), ArgumentBytes(chart));
            }
        }
        ListGathered(gathered, fileSystem, streams, listed);
    } catch (const UsageError& error) {
        return Usage(streams, error.message);
    } catch (const ListError& error) {
        SayError(streams, error.message);
        return kExitNotRun;
    } catch (const fs::filesystem_error& error) {
        SayError(streams, std::string("cannot make the chart paths absolute: ") + error.what());
        return kExitNotRun;
    }

    // The list is whole: from here a stop signal stops the walk between two entries.
    if (streams.catchStopSignals) {
        host::CatchStopSignals();
    }
    renaming::NameTemplate nameTemplate = renaming::MakeNameTemplate(
        command.nameTemplate ? *command.nameTemplate : naming::kDefaultTemplate);
    nameTemplate.encoding = command.encoding;
    nameTemplate.song = command.song;
    renaming::DryRunFileSystem dryRun(fileSystem);
    host::FileSystem& target = command.apply ? fileSystem : static_cast<host::FileSystem&>(dryRun);
    const std::size_t notListed = listed.notListed;
    LinePrinter printer(streams, std::move(listed.given), command.apply);
    const renaming::BatchReport report = renaming::RenameFolders(
        listed.entries, nameTemplate, target, &printer, renaming::Keep::Counts);
    printer.Finish();
    streams.out.flush();
    const std::size_t left = report.listed - report.visited;
    int status = report.HasFailures() ? kExitFailures : kExitOk;
    switch (report.stop) {
        case renaming::Stop::None:
            if (!streams.out) {
                SayError(streams, "cannot write the output");
                status = kExitFailures;
            }
            break;
        case renaming::Stop::Requested: {
            const int signal = host::CaughtStopSignal();
            SayError(streams, "stopped by signal " + std::to_string(signal) + "; " +
                                  std::to_string(left) + " of " + std::to_string(report.listed) +
                                  " entries were left as they were");
            status = 128 + signal;
            break;
        }
        case renaming::Stop::RecordFailed:
        case renaming::Stop::Error:
            SayError(streams, "stopped: " + report.stopMessage + "; " + std::to_string(left) +
                                  " of " + std::to_string(report.listed) +
                                  " entries were left as they were");
            status = kExitFailures;
            break;
    }
    // A folder whose charts could not all be listed was not done whole.
    if (notListed != 0 && status == kExitOk) {
        status = kExitFailures;
    }
    // Every run ends with its counts, on standard error so that standard output stays the log;
    // folders not listed whole have no line of their own there, so the counts say them too.
    SayError(streams,
             std::string(command.apply ? "renamed " : "would rename ") +
                 std::to_string(report.renamed) + ", unchanged " +
                 std::to_string(report.unchanged) + ", skipped " + std::to_string(report.skipped) +
                 ", failed " + std::to_string(report.failed) +
                 (notListed == 0 ? std::string() : ", not listed " + std::to_string(notListed)));
    return status;
}

int Undo(const Argument& log, const Streams& streams, host::FileSystem& fileSystem) {
    const std::string logName = ArgumentBytes(log);
    renaming::UndoLog undoLog;
    try {
        undoLog = renaming::ReadUndoLogFile(fs::path(log));
    } catch (const renaming::LogError& error) {
        SayError(streams, error.what());
        return kExitNotRun;
    }
    // The log is read: from here a stop signal stops the undo between two renames.
    if (streams.catchStopSignals) {
        host::CatchStopSignals();
    }
    const renaming::UndoReport report = renaming::UndoRenames(
        undoLog, fileSystem,
        [&](const renaming::UndoResult& result) {
            streams.out << renaming::FormatLine(renaming::UndoLine(result)) << '\n';
            streams.out.flush();
        },
        [] { return host::CaughtStopSignal() != 0; });
    int status = report.HasFailures() ? kExitFailures : kExitOk;
    if (undoLog.cutLine) {
        SayError(streams, "the last line of the log " + logName +
                              " was cut short and records no rename: " +
                              renaming::EscapeField(*undoLog.cutLine));
        status = kExitFailures;
    }
    if (report.stopped) {
        const int signal = host::CaughtStopSignal();
        SayError(streams, "stopped by signal " + std::to_string(signal) + "; " +
                              std::to_string(undoLog.renames.size() - report.results.size()) +
                              " of " + std::to_string(undoLog.renames.size()) +
                              " renames were not undone");
        status = 128 + signal;
    }
    std::size_t restored = 0;
    std::size_t notRenamed = 0;
    for (const renaming::UndoResult& result : report.results) {
        restored += result.outcome == renaming::UndoOutcome::Restored ? 1 : 0;
        notRenamed += result.outcome == renaming::UndoOutcome::NotRenamed ? 1 : 0;
    }
    const std::size_t failed = report.results.size() - restored - notRenamed;
    if (!streams.out) {
        SayError(streams, "cannot write the output");
        status = kExitFailures;
    }
    SayError(streams, "restored " + std::to_string(restored) + ", not renamed " +
                          std::to_string(notRenamed) + ", failed " + std::to_string(failed));
    return status;
}

int RunCommand(const std::vector<Argument>& arguments, const Streams& streams,
               host::FileSystem& fileSystem);

}  // namespace

int Run(const std::vector<Argument>& arguments, const Streams& streams,
        host::FileSystem& fileSystem) {
    // What no entry can cause (no code page 932 converter on this system, no memory) ends the
    // run with its reason, before or between renames, never as a crash.
    try {
        return RunCommand(arguments, streams, fileSystem);
    } catch (const std::exception& error) {
        SayError(streams, error.what());
        return kExitNotRun;
    }
}

namespace {

int RunCommand(const std::vector<Argument>& arguments, const Streams& streams,
               host::FileSystem& fileSystem) {
    Command command;
    try {
        command = ParseArguments(arguments);
    } catch (const UsageError& error) {
        return Usage(streams, error.message);
    }
    switch (command.kind) {
        case Command::Kind::Help:
            streams.out << UsageText();
            return streams.out ? kExitOk : kExitFailures;
        case Command::Kind::Version:
            streams.out << kProgram << ' ' << BFR_VERSION << '\n';
            return streams.out ? kExitOk : kExitFailures;
        case Command::Kind::Undo:
            return Undo(*command.undoLog, streams, fileSystem);
        case Command::Kind::Rename:
            break;
    }
    return RenameCharts(command, streams, fileSystem);
}

}  // namespace

}  // namespace cli
