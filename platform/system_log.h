#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The kinds of record the panel leaves in the system's log. Each system
// gives every kind an identifier of its own (the journal's MESSAGE_ID, the
// event log's event identifier), so that a reader can ask for one kind.
enum class LogKind {
    RowSent,        // one row of a Set Values round that the panel tried to write
    RoundEnded,     // a Set Values round that sent at least one row, once it ended
    RoundNotSent,   // a Set Values round that stopped before it sent anything
    StartUpFailed,  // start-up (Load) that did not end with the boxes filled
};

enum class LogLevel {
    Information,
    Warning,
};

// A named value of a record. The name is upper case with underscores
// ("VARIABLE"); each system prefixes or positions it as it needs. The fields
// of a kind come always in the same order, with an empty value where the
// record has none, so that a system that knows its values only by position
// finds each one in its place.
struct LogField {
    std::string_view name;
    std::string value;
};

struct LogRecord {
    LogKind kind;
    LogLevel level;
    std::string message;  // one readable line
    std::vector<LogField> fields;
};

// Where the records go. Writing never waits on the log and never throws: a
// log that is full, absent, stuck or refusing loses the records, and the
// answer says why (nothing when they were handed over).
class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual std::optional<std::string> write(const std::vector<LogRecord>& records) noexcept = 0;
};

}  // namespace platform
