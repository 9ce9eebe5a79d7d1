// Test helpers for the command line: a fresh folder tree per test, a full listing of a tree, and
// the command line run in-process or as the real program.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/cli.h"
#include "tests/support/listing.h"
#include "tests/support/temp_folder.h"
#include "tests/support/utf8_path.h"

namespace cli_test {

namespace fs = std::filesystem;

// The tree of one test: a fresh temporary folder.
using TempTree = ::TempFolder;

// A chart whose only header is its title, lines ending in CR LF.
inline std::string Chart(std::string_view title) {
    return "#TITLE " + std::string(title) + "\r\n#BPM 120\r\n";
}

using ::Listing;

struct Result {
    int status = -1;
    std::string out;
    std::string err;      // standard error without the summary line
    std::string summary;  // the summary line that ends a run, without the program's name
};

// Takes the line of counts that ends every run off standard error, so that err holds only what
// went wrong.
inline void SplitSummary(Result& result) {
    static constexpr std::string_view kPrefix = "bms-folder-renamer-cli: ";
    std::string_view err = result.err;
    if (err.ends_with("\r\n")) {
        err.remove_suffix(2);
    } else if (err.ends_with('\n')) {
        err.remove_suffix(1);
    } else {
        return;
    }
    const std::size_t start = err.rfind('\n') == std::string_view::npos ? 0 : err.rfind('\n') + 1;
    const std::string_view line = err.substr(start);
    for (std::string_view counts : {"renamed ", "would rename ", "restored "}) {
        if (line.starts_with(std::string(kPrefix) + std::string(counts))) {
            result.summary = std::string(line.substr(kPrefix.size()));
            result.err.resize(start);
            return;
        }
    }
}

// Arguments given as UTF-8 text, in the system's own form.
inline std::vector<cli::Argument> Arguments(const std::vector<std::string>& texts) {
    std::vector<cli::Argument> arguments;
    for (const std::string& text : texts) {
        arguments.push_back(Utf8Path(text).native());
    }
    return arguments;
}

// Output lines with "/" between folders. On Windows the lines hold native paths, whose
// backslashes come escaped as "\\"; the expected lines are written with "/", so each escaped
// backslash is read back as "/" (no test path holds a backslash of its own there). The real
// program's lines are compared as they are.
inline std::string SlashLines(const std::string& lines) {
#ifdef _WIN32
    std::string slashed;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == '\\' && i + 1 < lines.size()) {
            // An escape is two characters; "\\\\" stands for a backslash.
            ++i;
            slashed += lines[i] == '\\' ? std::string("/") : std::string{'\\', lines[i]};
        } else {
            slashed += lines[i];
        }
    }
    return slashed;
#else
    return lines;
#endif
}

// The command line run in this process, with arguments as UTF-8 text.
inline Result RunInProcess(const std::vector<std::string>& arguments,
                           const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    Result result;
    result.status =
        cli::Run(Arguments(arguments), cli::Streams{in, out, err, false}, host::SystemFileSystem());
    result.out = SlashLines(out.str());
    result.err = err.str();
    SplitSummary(result);
    return result;
}

inline std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

#ifdef _WIN32
// A text quoted for cmd.exe and the program's argument parser; no test text holds a quote.
inline std::wstring Quoted(const fs::path& text) {
    if (text.native().find(L'"') != std::wstring::npos) {
        throw std::invalid_argument("a quote in a program argument");
    }
    return L"\"" + text.native() + L"\"";
}
#else
// A text quoted for the shell.
inline std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}
#endif

// The real program run from folder with input on its standard input; scratch holds the files
// that carry the streams. inFrom and outTo, when given, stand for the files that standard input
// and output are redirected from and to (a folder, /dev/full).
inline Result RunProgram(const std::vector<std::string>& arguments, const std::string& input,
                         const fs::path& folder, const fs::path& scratch,
                         const fs::path& inFrom = {}, const fs::path& outTo = {}) {
    fs::create_directories(scratch);
    std::ofstream(scratch / "in", std::ios::binary) << input;
#ifdef _WIN32
    std::wstring command = L"cd /d " + Quoted(folder) + L" && " + Quoted(Utf8Path(BFR_CLI_PROGRAM));
    for (const std::string& argument : arguments) {
        command += L" " + Quoted(Utf8Path(argument));
    }
    command += L" <" + Quoted(inFrom.empty() ? scratch / "in" : inFrom) + L" >" +
               Quoted(outTo.empty() ? scratch / "out" : outTo) + L" 2>" + Quoted(scratch / "err");
    Result result;
    result.status = _wsystem(command.c_str());
#else
    std::string command = "cd " + Quoted(folder.string()) + " && " + Quoted(BFR_CLI_PROGRAM);
    for (const std::string& argument : arguments) {
        command += " " + Quoted(argument);
    }
    command += " <" + Quoted((inFrom.empty() ? scratch / "in" : inFrom).string()) + " >" +
               Quoted((outTo.empty() ? scratch / "out" : outTo).string()) + " 2>" +
               Quoted((scratch / "err").string());
    const int raw = std::system(command.c_str());
    Result result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    result.out = ReadAll(scratch / "out");
    result.err = ReadAll(scratch / "err");
    SplitSummary(result);
    return result;
}

// Output lines with each folder identity, the sixth field, written as "#": its numbers are the
// system's and differ from run to run, while which lines carry one is what a test can state.
inline std::string Marked(const std::string& lines) {
    std::string marked;
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find('\n', start);
        end = end == std::string::npos ? lines.size() : end + 1;
        std::string line = lines.substr(start, end - start);
        // The fifth tab opens the sixth field.
        std::size_t tab = std::string::npos;
        for (std::size_t from = 0, tabs = 0; tabs < 5; ++tabs, from = tab + 1) {
            tab = line.find('\t', from);
            if (tab == std::string::npos) {
                break;
            }
        }
        if (tab != std::string::npos) {
            const bool ended = !line.empty() && line.back() == '\n';
            line = line.substr(0, tab + 1) + "#" + (ended ? "\n" : "");
        }
        marked += line;
        start = end;
    }
    return marked;
}

// Every occurrence of "@" replaced by the root's path.
inline std::string At(std::string_view text, const fs::path& root) {
    std::string out;
    for (char c : text) {
        out += c == '@' ? GenericUtf8(root) : std::string(1, c);
    }
    return out;
}

// Each argument with "@" replaced by the root's path.
inline std::vector<std::string> At(const std::vector<std::string>& arguments,
                                   const fs::path& root) {
    std::vector<std::string> out;
    out.reserve(arguments.size());
    for (const std::string& argument : arguments) {
        out.push_back(At(argument, root));
    }
    return out;
}

}  // namespace cli_test
