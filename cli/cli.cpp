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

constexpr std::string_view kUsage =
    R"(Usage: bms-folder-renamer-cli [-t TEMPLATE] [--encoding ENC] [--apply] CHART...
       bms-folder-renamer-cli --undo LOG

Renames the folder that holds each chart after the chart's #ARTIST, #GENRE,
#TITLE and #PLAYLEVEL headers, keeping it in the same parent folder. Without
--apply nothing changes: the lines say what --apply would do.

  -t, --template TEMPLATE  naming template: 1 artist, 2 genre, 3 title,
                           4 level, 5 level as stars; other characters stay
                           (default "1 [2] 3 - 5")
      --encoding ENC       the charts' text encoding: auto (default: code page
                           932, UTF-8 or code page 949, chosen for each chart
                           from its header lines), cp932, utf-8 or cp949;
                           .bmson charts are always UTF-8
      --apply              rename the folders; the output is a log for --undo
      --undo LOG           give the folders renamed in LOG their old names back
  -h, --help               show this help
      --version            show the version

A CHART of "-" reads chart paths from standard input, one per line; the whole
list is read before the first folder is renamed.

Each output line holds five tab-separated fields: outcome, chart as given,
chart folder, target folder, reason. Backslashes and control characters are
escaped as \\, \t, \n, \r and \xHH. Outcomes: renamed, unchanged, skipped,
read-error, refused, failed (--undo: restored, not-renamed, failed). With
--apply the line of a rename is written before the folder is renamed; when it
cannot be written, that folder keeps its name and the run stops.

Exit status: 0 when nothing failed, 1 when something failed, was refused or
could not be read, 2 for a usage error or a list or log that cannot be read,
128 plus the signal's number when SIGINT, SIGTERM or SIGHUP stopped the run or
the undo (between two entries: the entry under way is finished and recorded).
)";

// The bytes an argument stands for: the argument itself on POSIX, UTF-8 on Windows.
std::string ArgumentBytes(const Argument& argument) {
    return host::PathBytes(fs::path(argument));
}

template <std::size_t N>
bool Is(const Argument& argument, const char (&text)[N]) {
    return argument == fs::path(text).native();
}

bool StartsWith(const Argument& argument, std::string_view prefix) {
    const Argument native = fs::path(prefix).native();
    return argument.compare(0, native.size(), native) == 0;
}

struct UsageError {
    std::string message;
};

// A list on standard input that cannot be read whole.
struct ListError {
    std::string message;
};

// What the arguments ask for.
struct Command {
    enum class Kind { Rename, Undo, Help, Version } kind = Kind::Rename;
    bool apply = false;
    std::optional<std::string> nameTemplate;  // UTF-8, as given
    naming::ChartEncoding encoding = naming::ChartEncoding::Auto;
    std::vector<Argument> charts;
    std::optional<Argument> undoLog;
};

// The value of an option: the rest of the argument after prefix ("-tVALUE", "--undo=LOG"), or
// the next argument when the argument is the option's name alone.
Argument OptionValue(const std::vector<Argument>& arguments, std::size_t& i, std::string_view name,
                     std::string_view prefix) {
    const Argument& argument = arguments[i];
    if (argument != fs::path(name).native())
        return argument.substr(prefix.size());
    if (i + 1 == arguments.size())
        throw UsageError{std::string(name) + " needs a value"};
    return arguments[++i];
}

// The encoding --encoding names.
naming::ChartEncoding ParseEncoding(const std::string& name) {
    static constexpr std::pair<std::string_view, naming::ChartEncoding> kNames[] = {
        {"auto", naming::ChartEncoding::Auto},
        {"cp932", naming::ChartEncoding::Cp932},
        {"utf-8", naming::ChartEncoding::Utf8},
        {"cp949", naming::ChartEncoding::Cp949},
    };
    for (const auto& [known, encoding] : kNames) {
        if (name == known)
            return encoding;
    }
    throw UsageError{"--encoding takes auto, cp932, utf-8 or cp949, not " + name};
}

Command ParseArguments(const std::vector<Argument>& arguments) {
    Command command;
    bool onlyCharts = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Argument& argument = arguments[i];
        const bool option = !onlyCharts && argument.size() > 1 && argument[0] == '-';
        if (!option) {
            if (argument.empty())
                throw UsageError{"an empty chart path was given"};
            command.charts.push_back(argument);
        } else if (Is(argument, "--")) {
            onlyCharts = true;
        } else if (Is(argument, "-h") || Is(argument, "--help")) {
            command.kind = Command::Kind::Help;
            return command;
        } else if (Is(argument, "--version")) {
            command.kind = Command::Kind::Version;
            return command;
        } else if (Is(argument, "--apply")) {
            command.apply = true;
        } else if (StartsWith(argument, "-t") && !StartsWith(argument, "--")) {
            command.nameTemplate = ArgumentBytes(OptionValue(arguments, i, "-t", "-t"));
        } else if (Is(argument, "--template") || StartsWith(argument, "--template=")) {
            command.nameTemplate =
                ArgumentBytes(OptionValue(arguments, i, "--template", "--template="));
        } else if (Is(argument, "--encoding") || StartsWith(argument, "--encoding=")) {
            command.encoding = ParseEncoding(
                ArgumentBytes(OptionValue(arguments, i, "--encoding", "--encoding=")));
        } else if (Is(argument, "--undo") || StartsWith(argument, "--undo=")) {
            if (command.undoLog)
                throw UsageError{"--undo was given twice"};
            command.undoLog = OptionValue(arguments, i, "--undo", "--undo=");
            if (command.undoLog->empty())
                throw UsageError{"--undo needs a log"};
        } else {
            throw UsageError{"unknown option " + ArgumentBytes(argument)};
        }
    }
    if (command.undoLog) {
        if (!command.charts.empty() || command.apply || command.nameTemplate ||
            command.encoding != naming::ChartEncoding::Auto)
            throw UsageError{"--undo takes no chart, template, encoding or --apply"};
        command.kind = Command::Kind::Undo;
    } else if (command.charts.empty()) {
        throw UsageError{"no chart was given"};
    }
    return command;
}

// message, with what the system said of the read that failed when in is a file of the host.
std::string WithReason(const std::string& message, const std::istream& in) {
    const auto* file = dynamic_cast<const host::InputFile*>(in.rdbuf());
    if (file == nullptr || file->error().empty())
        return message;
    return message + ": " + file->error();
}

struct Listed {
    std::vector<renaming::ChartEntry> entries;
    std::vector<std::string> given;  // each entry's bytes as given, for the output
};

// A chart path as the system means it: made absolute, ".." left for the system to resolve.
void AddChart(Listed& listed, fs::path path, std::string givenBytes) {
    listed.entries.push_back({host::MakeAbsolute(std::move(path)), false});
    listed.given.push_back(std::move(givenBytes));
}

// Reads chart paths, one a line, raw, a trailing CR dropped and blank lines passed over. The
// whole list is read before anything is renamed; a list that cannot be read whole is an error.
void ReadChartLines(std::istream& in, Listed& listed) {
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
        if (in.bad())
            throw ListError{WithReason("cannot read standard input", in)};
        if (!got)
            break;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line.find('\0') != std::string::npos)
            throw ListError{"line " + std::to_string(number) +
                            " of standard input holds a NUL byte"};
        auto path = host::PathFromInputLine(line);
        if (!path)
            throw ListError{"line " + std::to_string(number) +
                            " of standard input is neither UTF-8 nor in the console's code page"};
        // A line in the console's code page is given back in UTF-8, as every other field is.
        std::string given = host::PathBytes(*path);
        AddChart(listed, std::move(*path), std::move(given));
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

    void BeforeRename(std::size_t index, const renaming::EntryReport& plan) override {
        recorder_.BeforeRename(index, plan);
    }

    void EntryDone(std::size_t index, std::size_t count,
                   const renaming::EntryReport& entry) override {
        recorder_.EntryDone(index, entry);
        if (streams_.progress)
            progress_.Update(index, count);
    }

    void Finish() { progress_.Erase(); }

  private:
    const Streams& streams_;
    renaming::LogRecorder recorder_;
    ProgressLine progress_;
};

void SayError(const Streams& streams, std::string_view message) {
    streams.err << kProgram << ": " << message << '\n';
}

int Usage(const Streams& streams, std::string_view message) {
    streams.err << kProgram << ": " << message << " (see --help)\n";
    return kExitUsage;
}

int RenameCharts(const Command& command, const Streams& streams, host::FileSystem& fileSystem) {
    Listed listed;
    try {
        for (const Argument& chart : command.charts) {
            if (Is(chart, "-"))
                ReadChartLines(streams.in, listed);
            else
                AddChart(listed, fs::path(chart), ArgumentBytes(chart));
        }
    } catch (const UsageError& error) {
        return Usage(streams, error.message);
    } catch (const ListError& error) {
        SayError(streams, error.message);
        return kExitUsage;
    } catch (const fs::filesystem_error& error) {
        SayError(streams, std::string("cannot make the chart paths absolute: ") + error.what());
        return kExitUsage;
    }

    // The list is whole: from here a stop signal stops the walk between two entries.
    if (streams.catchStopSignals)
        host::CatchStopSignals();
    renaming::NameTemplate nameTemplate = renaming::MakeNameTemplate(
        command.nameTemplate ? *command.nameTemplate : naming::kDefaultTemplate);
    nameTemplate.encoding = command.encoding;
    renaming::DryRunFileSystem dryRun(fileSystem);
    host::FileSystem& target = command.apply ? fileSystem : static_cast<host::FileSystem&>(dryRun);
    LinePrinter printer(streams, std::move(listed.given), command.apply);
    const renaming::BatchReport report = renaming::RenameFolders(
        listed.entries, nameTemplate, target, &printer, renaming::Keep::Counts);
    printer.Finish();
    streams.out.flush();
    const std::size_t left = report.listed - report.visited;
    switch (report.stop) {
        case renaming::Stop::None:
            break;
        case renaming::Stop::Requested: {
            const int signal = host::CaughtStopSignal();
            SayError(streams, "stopped by signal " + std::to_string(signal) + "; " +
                                  std::to_string(left) + " of " + std::to_string(report.listed) +
                                  " entries were left as they were");
            return 128 + signal;
        }
        case renaming::Stop::Error:
            SayError(streams, "stopped: " + report.stopMessage + "; " + std::to_string(left) +
                                  " of " + std::to_string(report.listed) +
                                  " entries were left as they were");
            return kExitFailures;
    }
    if (!streams.out) {
        SayError(streams, "cannot write the output");
        return kExitFailures;
    }
    return report.HasFailures() ? kExitFailures : kExitOk;
}

int Undo(const Argument& log, const Streams& streams, host::FileSystem& fileSystem) {
    const std::string logName = ArgumentBytes(log);
    renaming::UndoLog undoLog;
    try {
        undoLog = renaming::ReadUndoLogFile(fs::path(log));
    } catch (const renaming::LogError& error) {
        SayError(streams, error.what());
        return kExitUsage;
    }
    // The log is read: from here a stop signal stops the undo between two renames.
    if (streams.catchStopSignals)
        host::CatchStopSignals();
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
    if (!streams.out) {
        SayError(streams, "cannot write the output");
        status = kExitFailures;
    }
    return status;
}

int RunCommand(const std::vector<Argument>& arguments, const Streams& streams,
               host::FileSystem& fileSystem);

}  // namespace

int Run(const std::vector<Argument>& arguments, const Streams& streams) {
    return Run(arguments, streams, host::SystemFileSystem());
}

int Run(const std::vector<Argument>& arguments, const Streams& streams,
        host::FileSystem& fileSystem) {
    // What no entry can cause (no code page 932 converter on this system, no memory) ends the
    // run with its reason, before or between renames, never as a crash.
    try {
        return RunCommand(arguments, streams, fileSystem);
    } catch (const std::exception& error) {
        SayError(streams, error.what());
        return kExitUsage;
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
            streams.out << kUsage;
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
