#pragma once

// The records a round leaves in the system's log, so that whoever asks
// later which values the panel set, from what and with what result, finds
// them where the system keeps its records. Who and when come from the log.

#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/variable_binding.h"
#include "exchange/variable_exchange.h"
#include "platform/system_log.h"

namespace app {

// A text the operator typed or the runtime gave is kept to this many
// characters in a record, escaped as a report shows it.
inline constexpr std::size_t kRecordTextLength = 200;

// The field names of each kind, in the order the records hold them.
namespace record_fields {
inline constexpr std::string_view kVariable = "VARIABLE";
inline constexpr std::string_view kRead = "READ";
inline constexpr std::string_view kTyped = "TYPED";
inline constexpr std::string_view kWritten = "WRITTEN";
inline constexpr std::string_view kResult = "RESULT";
inline constexpr std::string_view kError = "ERROR";
inline constexpr std::string_view kReason = "REASON";
inline constexpr std::string_view kWrittenRows = "WRITTEN_ROWS";
inline constexpr std::string_view kUnwrittenRows = "UNWRITTEN_ROWS";
inline constexpr std::string_view kRuntime = "RUNTIME";
inline constexpr std::string_view kBusName = "BUS_NAME";
}  // namespace record_fields

// The words of a row's result, as the records give them.
inline constexpr std::string_view kResultWritten = "written";
inline constexpr std::string_view kResultNotConfirmed = "not confirmed";
inline constexpr std::string_view kResultRefused = "refused";
inline constexpr std::string_view kResultNotWritten = "not written";

// The runtime a round ran against: the class identifier it was found by,
// and where it is served (on Linux its unique bus name).
struct RuntimeSeen {
    std::string classId;
    std::string location;
};

// What a Set Values round took, besides how it ended.
struct SetValuesRound {
    const std::array<std::string, exchange::kBindings.size()>& shownAtLoad;
    const exchange::WriteTrace& trace;
    RuntimeSeen runtime;
};

// The records of a Set Values round that ended so (`end` null: every row
// written): one per row the panel tried to write and one for the round, or,
// when the round stopped before it sent anything, one that says why.
std::vector<platform::LogRecord> setValuesRecords(const SetValuesRound& round, std::exception_ptr end);

// The records of a start-up that ended so: none when it filled the boxes.
std::vector<platform::LogRecord> startUpRecords(const RuntimeSeen& runtime, std::exception_ptr end);

// A log that keeps nothing: the panel's when it is given none.
platform::SystemLog& noSystemLog();

// Hands records to the log, and says on standard error, once for the
// program's life, that a log lost some. Never throws and never waits.
class RecordKeeper {
public:
    explicit RecordKeeper(platform::SystemLog& log) : log_(log) {}
    void keep(const std::function<std::vector<platform::LogRecord>()>& records) noexcept;

private:
    platform::SystemLog& log_;
    bool lossNoted_ = false;
};

}  // namespace app
