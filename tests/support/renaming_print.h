// Outcomes and reasons of the batch print by their log words in test failure messages.
#pragma once

#include <ostream>

#include "renaming/batch_rename.h"
#include "renaming/log_format.h"

namespace renaming {

inline void PrintTo(Outcome outcome, std::ostream* out) {
    *out << OutcomeText(outcome);
}

inline void PrintTo(Reason reason, std::ostream* out) {
    if (reason == Reason::SystemError) {
        *out << "system error";
    } else if (reason == Reason::None) {
        *out << "(none)";
    } else {
        *out << ReasonText(reason);
    }
}

}  // namespace renaming
