// Writes the log of a walk as it goes: the record of a rename reaches the output before the
// folder is renamed.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "renaming/batch_rename.h"

namespace renaming {

// One line for each entry of a walk. With writeAhead, the line of a rename is written and
// flushed before the folder is renamed, and a rename that then fails gets a second line that
// says so; without it (a dry run) the lines are the same, only not flushed one by one.
class LogRecorder {
  public:
    // given holds each entry's chart as the user gave it; an entry beyond it, or whose text
    // there is empty (no chart is given as an empty text), is logged by its path, so a large
    // list keeps no second copy of the paths that were given as they are.
    LogRecorder(std::ostream& out, std::vector<std::string> given, bool writeAhead)
        : out_(out), given_(std::move(given)), writeAhead_(writeAhead) {}

    // Why the line could not be written, naming the folder left as it was; nullopt when it was.
    // The reason is what the system said of the failed write when out writes through a
    // host::OutputFile.
    RecordFailure BeforeRename(std::size_t index, const EntryReport& plan);

    // Why the line could not be written; nullopt when it was.
    RecordFailure EntryDone(std::size_t index, const EntryReport& entry);

  private:
    void Write(std::size_t index, const EntryReport& entry);

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    std::ostream& out_;
    std::vector<std::string> given_;
    std::string line_;  // the line being written, its room kept from one entry to the next
    bool writeAhead_;
    std::size_t recordedAhead_ = kNone;
};

}  // namespace renaming
