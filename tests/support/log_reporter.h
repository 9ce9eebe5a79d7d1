// A reporter that writes the batch's log as the command line does, for tests that read it back.
#pragma once

#include <cstddef>
#include <ostream>

#include "renaming/batch_rename.h"
#include "renaming/log_recorder.h"

// Writes each entry's line to out; with writeAhead, each rename's line before the rename.
class LogReporter final : public renaming::Reporter {
  public:
    explicit LogReporter(std::ostream& out, bool writeAhead = true)
        : recorder_(out, {}, writeAhead) {}
    renaming::RecordFailure BeforeRename(std::size_t index,
                                         const renaming::EntryReport& plan) override {
        return recorder_.BeforeRename(index, plan);
    }
    renaming::RecordFailure EntryDone(std::size_t index, std::size_t,
                                      const renaming::EntryReport& entry) override {
        return recorder_.EntryDone(index, entry);
    }

  private:
    renaming::LogRecorder recorder_;
};
