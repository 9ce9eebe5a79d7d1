// The log of a batch rename: one line for each entry, five escaped fields and, on the line of a
// folder the walk renamed or set out to rename, a sixth with that folder's identity; the form in
// which the command line prints its results and from which an undo reads them back.
#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "renaming/batch_rename.h"

namespace renaming {

// What an undo did with one rename of the log.
enum class UndoOutcome {
    Restored,    // the folder has its old name again
    NotRenamed,  // the log recorded the rename ahead of it, but it never happened: nothing to do
    Refused,     // the folder under the new name is not the one the log renamed: left alone
    Failed,      // the folder could not be given its old name; nothing was replaced
};

// One output line: five fields and the identity, raw bytes before escaping.
struct LogLine {
    std::string outcome;
    std::string chart;   // the chart as given
    std::string folder;  // the chart folder
    std::string target;  // the folder's new path
    std::string reason;
    // IdentityText of the renamed folder; empty when none is known (every line of a log written
    // before identities were recorded), and then the line has only five fields.
    std::string identity;
};

// The field with every backslash as \\ and every control byte (0x00-0x1F, 0x7F) as \t, \n, \r or
// \xHH, so that no field holds a tab or a line break.
std::string EscapeField(std::string_view bytes);

// The bytes an escaped field stands for; nullopt for a stray backslash, a bad escape or a raw
// control byte.
std::optional<std::string> UnescapeField(std::string_view field);

// The line's escaped fields joined by tabs, without a line break: five, and the identity as a
// sixth when there is one.
std::string FormatLine(const LogLine& line);

// The fields of one line (a trailing CR is dropped); nullopt unless there are five or six fields
// that all unescape. A line of five fields has no identity, as has an empty sixth field.
std::optional<LogLine> ParseLine(std::string_view line);

// A line longer than the reader's bound.
class LineTooLong : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads one line of in without its line end into line; false when nothing was left. ended
// tells whether a line end closed it. Throws LineTooLong past maxBytes, so endless input (a
// device, a file without line ends) is never held whole. A read error sets in's badbit.
bool ReadBoundedLine(std::istream& in, std::string& line, std::size_t maxBytes, bool& ended);

// The log's word for an outcome: its first field.
std::string_view OutcomeText(Outcome outcome);

// The log's fixed phrase for a reason; empty for Reason::None and Reason::SystemError, whose
// text is the system's.
std::string_view ReasonText(Reason reason);

// The undo's word for an outcome: the first field of its line.
std::string_view UndoOutcomeText(UndoOutcome outcome);

// The undo's reason for UndoOutcome::NotRenamed.
inline constexpr std::string_view kNotRenamedReason =
    "the folder has its old name: the rename never happened or was undone";

// The log's text for a folder's identity: its two numbers in decimal, "volume:file" (on Linux
// what `stat -c %d:%i FOLDER` prints).
std::string IdentityText(const host::FolderIdentity& identity);

// The identity that text stands for; nullopt for any text IdentityText does not make.
std::optional<host::FolderIdentity> ParseIdentity(std::string_view text);

// The undo's reason for UndoOutcome::Refused.
inline constexpr std::string_view kNotTheRenamedFolderReason =
    "the folder under the new name is not the one this log renamed";

// The line that records entry; given is the chart as the user gave it.
LogLine EntryLine(std::string_view given, const EntryReport& entry);

// Appends FormatLine(EntryLine(given, entry)) to out without copying each field first: for a log
// written entry by entry.
void AppendEntryLine(std::string& out, std::string_view given, const EntryReport& entry);

}  // namespace renaming
