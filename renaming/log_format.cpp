/*
 * Turns entry reports into tab-separated log lines and reads such lines back. Each field goes
 * through AppendEscaped so that no field holds a tab or line break, and UnescapeField reverses it.
 * FormatLine and ParseLine join and split those fields, with the identity as an optional sixth
 * field, and ParseIdentity accepts only the text IdentityText writes. ReadBoundedLine hands
 * ParseLine one line at a time without holding more than its bound. AppendEntryLine builds the
 * same line as FormatLine(EntryLine(...)) directly in the caller's buffer.
 */
#include "renaming/log_format.h"

#include "host/native_path.h"
#include "naming/utf8.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <system_error>

namespace renaming {

namespace {

// Bytes from 0x80 up are not control bytes here, so UTF-8 and other high bytes pass through
// unescaped.
bool IsControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

// Appends bytes to out with every backslash and control byte escaped.
void AppendEscaped(std::string& out, std::string_view bytes) {
    // Start of the run of plain bytes not yet copied, so that each run reaches out in one append.
    // For "ab", a tab and "c", out gets "ab", then \t, then "c" from the append after the loop.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c != '\\' && !IsControl(byte)) {
            continue;
        }
        out.append(bytes.substr(plain, i - plain));
        plain = i + 1;
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            // Any other control byte becomes \x and two hex digits, high nibble first, which
            // UnescapeField reads back.
            out += "\\x";
            out += naming::HexDigit(byte >> 4);
            out += naming::HexDigit(byte);
        }
    }
    out.append(bytes.substr(plain));
}

// Appends the fields, escaped and joined by tabs.
void AppendFields(std::string& out, std::initializer_list<std::string_view> fields) {
    // One byte per field for its tab (one more than is needed) plus the raw bytes. This is a lower
    // bound, since escapes make a field longer.
    std::size_t size = fields.size();
    for (const std::string_view field : fields) {
        size += field.size();
    }
    out.reserve(out.size() + size);
    bool first = true;
    for (const std::string_view field : fields) {
        if (!first) {
            out += '\t';
        }
        first = false;
        AppendEscaped(out, field);
    }
}

// The number a field's decimal digits stand for: no sign, no leading zero, nothing past 2^64 - 1.
std::optional<std::uint64_t> ParseNumber(std::string_view digits) {
    // A leading zero is refused so that each number has only the one text std::to_string makes:
    // "07" fails and "0" passes.
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    // For an unsigned type, from_chars takes no sign and reports an error past 2^64 - 1. The end
    // check refuses trailing text such as "12a".
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

// The reason field of entry's line; storage holds it when it is made up of parts.
std::string_view EntryReason(const EntryReport& entry, std::string& storage) {
    // A system error's text is the system's message alone, or "system error" when there is none.
    if (entry.reason == Reason::SystemError) {
        return entry.systemMessage.empty() ? std::string_view("system error")
                                           : std::string_view(entry.systemMessage);
    }
    // An unreadable chart with a message reads, for example, "chart cannot be read: <message>".
    // The returned view then points into storage, which must outlive it.
    if (entry.reason == Reason::ChartUnreadable && !entry.systemMessage.empty()) {
        storage = std::string(ReasonText(entry.reason)) + ": " + entry.systemMessage;
        return storage;
    }
    return ReasonText(entry.reason);
}

}  // namespace

std::string EscapeField(std::string_view bytes) {
    std::string out;
    // The reservation is a lower bound; escapes grow the string past it.
    out.reserve(bytes.size());
    AppendEscaped(out, bytes);
    return out;
}

std::optional<std::string> UnescapeField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // A raw tab, CR, LF or other control byte is refused because EscapeField never leaves one.
        // Bytes from 0x80 up are kept as they are.
        if (IsControl(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last byte escapes nothing, so the field is refused.
        if (++i == field.size()) {
            return std::nullopt;
        }
        switch (field[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 'x': {
                // i is at the x, so the two digits need i + 2 < size. For example, "\x4" (size 3,
                // i is 1) fails.
                if (i + 2 >= field.size()) {
                    return std::nullopt;
                }
                const int high = naming::HexValue(field[i + 1]);
                const int low = naming::HexValue(field[i + 2]);
                if (high < 0 || low < 0) {
                    return std::nullopt;
                }
                // This accepts more than EscapeField writes: \x5C gives a backslash and \x41 gives
                // an A, though neither is escaped that way.
                out += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return out;
}

std::string FormatLine(const LogLine& line) {
    std::string out;
    // An empty identity writes five fields, so the line gets no trailing tab and reads back as a
    // five-field line.
    if (line.identity.empty()) {
        AppendFields(out, {line.outcome, line.chart, line.folder, line.target, line.reason});
    } else {
        AppendFields(
            out, {line.outcome, line.chart, line.folder, line.target, line.reason, line.identity});
    }
    return out;
}

std::optional<LogLine> ParseLine(std::string_view line) {
    // Dropping one CR lets lines ended by CRLF parse. A CR inside a field is written as \r and is
    // not touched.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    // Five fields in a log written before identities were recorded, six since.
    std::array<std::string, 6> fields;
    std::size_t count = 0;
    for (std::size_t start = 0;;) {
        // This is checked before each field is split off, so a seventh field fails the line.
        if (count == fields.size()) {
            return std::nullopt;
        }
        const std::size_t tab = line.find('\t', start);
        const std::size_t end = tab == std::string_view::npos ? line.size() : tab;
        // Splitting at raw tabs before unescaping works because an escaped field never holds a raw
        // tab.
        auto field = UnescapeField(line.substr(start, end - start));
        if (!field) {
            return std::nullopt;
        }
        fields[count++] = std::move(*field);
        if (tab == std::string_view::npos) {
            break;
        }
        start = tab + 1;
    }
    // A line without tabs is a single field, so an empty or plain line fails here. With five
    // fields, fields[5] stays empty, which is the identity of a five-field line.
    if (count < 5) {
        return std::nullopt;
    }
    return LogLine{std::move(fields[0]), std::move(fields[1]), std::move(fields[2]),
                   std::move(fields[3]), std::move(fields[4]), std::move(fields[5])};
}

bool ReadBoundedLine(std::istream& in, std::string& line, std::size_t maxBytes, bool& ended) {
    line.clear();
    ended = false;
    // The line is taken a piece at a time through getline, which searches the stream's buffer
    // for the line end at once instead of taking a character at a time. A piece that fills the
    // room given sets failbit with no line end taken: the line goes on.
    char piece[4096];
    for (;;) {
        // getline stores at most 4095 bytes; gcount also counts the line end when one was taken.
        in.getline(piece, sizeof piece);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (in.bad()) {
            // The buffer could not read on: the input ends in an error, not at its end.
            return false;
        }
        const bool atEnd = in.eof();
        // failbit without eofbit and a full piece means the room ran out before a line end.
        const bool full = in.fail() && !atEnd && got == sizeof piece - 1;
        // A line end was taken only when getline neither failed nor met the end of input. got then
        // includes the line end, hence got - 1.
        ended = !in.fail() && !atEnd;
        line.append(piece, ended ? got - 1 : got);
        // This is checked after each piece, so at most maxBytes plus one piece is held before the
        // throw.
        if (line.size() > maxBytes) {
            throw LineTooLong("line longer than " + std::to_string(maxBytes) + " bytes");
        }
        if (!full) {
            // At the end of input with nothing read, got is 0 and the line is empty, so this
            // returns false. An empty line closed by a line end returns true.
            return ended || !line.empty();
        }
        // Only failbit is cleared, so the next getline goes on with the rest of the same line.
        in.clear(in.rdstate() & ~std::ios::failbit);
    }
}

std::string_view OutcomeText(Outcome outcome) {
    switch (outcome) {
        case Outcome::Renamed:
            return "renamed";
        case Outcome::Unchanged:
            return "unchanged";
        case Outcome::Skipped:
            return "skipped";
        case Outcome::ReadFailure:
            return "read-error";
        case Outcome::Refused:
            return "refused";
        case Outcome::Failed:
            return "failed";
    }
    // Reached only for a value outside the enumerators.
    return "failed";
}

std::string_view ReasonText(Reason reason) {
    switch (reason) {
        case Reason::None:
            return "";
        case Reason::NoSuchFile:
            return "no such file";
        case Reason::FolderRenamedEarlier:
            return "folder renamed by an earlier entry";
        case Reason::NotAFile:
            return "not a regular file";
        case Reason::ChartUnreadable:
            return "chart cannot be read";
        case Reason::PathCut:
            return "path was cut";
        case Reason::NoParentFolder:
            return "no parent folder";
        case Reason::NameEmpty:
            return "name is empty";
        case Reason::NameDot:
            return "name is . or ..";
        case Reason::NameInvalidEncoding:
            return "name is not valid text";
        case Reason::NamePathSeparator:
            return "name holds a path separator";
        case Reason::NameControlCharacter:
            return "name holds a control character";
        case Reason::NameTooLong:
            return "name is too long";
        case Reason::NameIsDevice:
            return "name is reserved for a device";
        case Reason::NoTextValue:
            return "no title, artist or genre";
        case Reason::NoChartHeader:
            return "no chart header";
        case Reason::TargetExists:
            return "target exists";
        case Reason::SourceMissing:
            return "folder vanished";
        case Reason::SystemError:
            return "";
    }
    // Reached only for a value outside the enumerators; None and SystemError also give the empty
    // text.
    return "";
}

std::string_view UndoOutcomeText(UndoOutcome outcome) {
    switch (outcome) {
        case UndoOutcome::Restored:
            return "restored";
        case UndoOutcome::NotRenamed:
            return "not-renamed";
        case UndoOutcome::Refused:
            return "refused";
        case UndoOutcome::Failed:
            // Failed shares the fallback text below.
            break;
    }
    return "failed";
}

std::string IdentityText(const host::FolderIdentity& identity) {
    // For volume 2049 and file 131074, this gives "2049:131074"; such text holds nothing that
    // escaping would change.
    return std::to_string(identity.volume) + ':' + std::to_string(identity.file);
}

std::optional<host::FolderIdentity> ParseIdentity(std::string_view text) {
    // The first colon splits the text. A second colon falls into the file part and fails
    // ParseNumber, so "1:2:3" is refused.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const auto volume = ParseNumber(text.substr(0, colon));
    const auto file = ParseNumber(text.substr(colon + 1));
    if (!volume || !file) {
        return std::nullopt;
    }
    return host::FolderIdentity{*volume, *file};
}

LogLine EntryLine(std::string_view given, const EntryReport& entry) {
    // This is the storage EntryReason may point into. It lives until the function returns, past
    // the copy into the LogLine.
    std::string reason;
    return {std::string(OutcomeText(entry.outcome)),
            std::string(given),
            host::PathBytes(entry.folder),
            host::PathBytes(entry.target),
            std::string(EntryReason(entry, reason)),
            entry.identity ? IdentityText(*entry.identity) : std::string()};
}

void AppendEntryLine(std::string& out, std::string_view given, const EntryReport& entry) {
    // These hold the bytes that the views passed to AppendFields may refer to, so they must live
    // through the call.
    std::string folder, target, reason;
    AppendFields(out, {OutcomeText(entry.outcome), given, host::PathBytes(entry.folder, folder),
                       host::PathBytes(entry.target, target), EntryReason(entry, reason)});
    if (entry.identity) {
        // The identity is appended without escaping because IdentityText's text holds no backslash
        // or control byte.
        out += '\t';
        out += IdentityText(*entry.identity);
    }
}

}  // namespace renaming
