#include "cli/options.h"

#include <filesystem>
#include <utility>

#include "host/native_path.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUsage =
    R"(Usage: bms-folder-renamer-cli [-t TEMPLATE] [--encoding ENC] [--song] [--apply]
                              CHART|FOLDER|-...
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
      --song               name each folder after its song: the title, artist and
                           genre most of the folder's charts share, a difficulty
                           tag such as [HYPER] left out, and the lowest level
      --apply              rename the folders; the output is a log for --undo
      --undo LOG           give the folders renamed in LOG their old names back
  -h, --help               show this help
      --version            show the version

A FOLDER stands for every chart file in its tree (.bms, .bme, .bml, .pms,
.bmson, any letter case, any depth; links to folders inside it are not
followed), in the order of their paths; a CHART is taken whatever its name.
"-" reads paths from standard input, one per line, each a chart or a folder.
Everything is listed before the first folder is renamed. A folder without
charts is told on standard error, and so is one whose charts cannot all be
listed: the counts then end with "not listed N" and the exit status is 1.

Each output line holds five tab-separated fields: outcome, chart as given
(under a FOLDER: the folder as given joined with the chart's path below it),
chart folder, target folder, reason. The line of a folder the run renames, or
would rename, has a sixth: the folder's identity, VOLUME:FILE in decimal
(device and inode numbers; on Windows volume serial number and file index;
none on FAT and exFAT), which --undo checks. Backslashes and control
characters are escaped as \\, \t, \n, \r and \xHH. Outcomes: renamed,
unchanged, skipped, read-error, refused, failed (--undo: restored,
not-renamed, refused when the folder under the new name is not the one the
log renamed, failed). With --apply the line of a rename is written before the
folder is renamed; when it cannot be written, that folder keeps its name and
the run stops.

Exit status: 0 when nothing failed, 1 when something failed, was refused or
could not be read (a folder too), 2 for a usage error or a list or log that
cannot be read, 128 plus the signal's number when SIGINT, SIGTERM or SIGHUP
stopped the run or the undo (between two entries: the entry under way is
finished and recorded).
)";

template <std::size_t N>
bool Is(const Argument& argument, const char (&text)[N]) {
    return argument == fs::path(text).native();
}

bool StartsWith(const Argument& argument, std::string_view prefix) {
    const Argument native = fs::path(prefix).native();
    return argument.compare(0, native.size(), native) == 0;
}

// The value of an option: the rest of the argument after prefix ("-tVALUE", "--undo=LOG"), or
// the next argument when the argument is the option's name alone.
Argument OptionValue(const std::vector<Argument>& arguments, std::size_t& i, std::string_view name,
                     std::string_view prefix) {
    const Argument& argument = arguments[i];
    if (argument != fs::path(name).native()) {
        return argument.substr(prefix.size());
    }
    if (i + 1 == arguments.size()) {
        throw UsageError{std::string(name) + " needs a value"};
    }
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
        if (name == known) {
            return encoding;
        }
    }
    throw UsageError{"--encoding takes auto, cp932, utf-8 or cp949, not " + name};
}

}  // namespace

Command ParseArguments(const std::vector<Argument>& arguments) {
    Command command;
    bool onlyCharts = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Argument& argument = arguments[i];
        const bool option = !onlyCharts && argument.size() > 1 && argument[0] == '-';
        if (!option) {
            if (argument.empty()) {
                throw UsageError{"an empty chart path was given"};
            }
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
        } else if (Is(argument, "--song")) {
            command.song = true;
        } else if (StartsWith(argument, "-t") && !StartsWith(argument, "--")) {
            command.nameTemplate = ArgumentBytes(OptionValue(arguments, i, "-t", "-t"));
        } else if (Is(argument, "--template") || StartsWith(argument, "--template=")) {
            command.nameTemplate =
                ArgumentBytes(OptionValue(arguments, i, "--template", "--template="));
        } else if (Is(argument, "--encoding") || StartsWith(argument, "--encoding=")) {
            command.encoding = ParseEncoding(
                ArgumentBytes(OptionValue(arguments, i, "--encoding", "--encoding=")));
        } else if (Is(argument, "--undo") || StartsWith(argument, "--undo=")) {
            if (command.undoLog) {
                throw UsageError{"--undo was given twice"};
            }
            command.undoLog = OptionValue(arguments, i, "--undo", "--undo=");
            if (command.undoLog->empty()) {
                throw UsageError{"--undo needs a log"};
            }
        } else {
            throw UsageError{"unknown option " + ArgumentBytes(argument)};
        }
    }
    if (command.undoLog) {
        if (!command.charts.empty() || command.apply || command.song || command.nameTemplate ||
            command.encoding != naming::ChartEncoding::Auto) {
            throw UsageError{"--undo takes no chart, template, encoding, --song or --apply"};
        }
        command.kind = Command::Kind::Undo;
    } else if (command.charts.empty()) {
        throw UsageError{"no chart was given"};
    }
    return command;
}

std::string ArgumentBytes(const Argument& argument) {
    return host::PathBytes(fs::path(argument));
}

bool IsStandardInput(const Argument& argument) {
    return Is(argument, "-");
}

std::string_view UsageText() {
    return kUsage;
}

}  // namespace cli
