// bms-folder-renamer-cli: renames chart folders from the command line.
#include <iostream>
#include <memory>
#include <vector>

#include "cli/cli.h"
#include "host/file_system.h"
#include "host/input_file.h"
#include "host/output_file.h"
#include "host/terminal.h"

namespace {

int Main(std::vector<cli::Argument> arguments) {
    host::UseByteStdio();
    std::ios::sync_with_stdio(false);
    // Standard input through a buffer that tells a read error from the end of the list.
    const std::unique_ptr<host::InputFile> input = host::InputFile::StandardInput();
    std::istream in(input.get());
    // Standard output through a buffer that keeps why a write failed (a full disk, a reader
    // that left), which the log's error message then says.
    const std::unique_ptr<host::OutputFile> output = host::OutputFile::StandardOutput();
    std::ostream out(output.get());
    // When the lines themselves go to the terminal they show the progress; a rewritten line
    // between them would only garble them.
    const cli::Streams streams{in, out, std::cerr,
                               host::StderrIsTerminal() && !host::StdoutIsTerminal(), true};
    return cli::Run(arguments, streams, host::SystemFileSystem());
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    return Main({argv + 1, argv + argc});
}
#else
int main(int argc, char** argv) {
    return Main({argv + 1, argv + argc});
}
#endif
