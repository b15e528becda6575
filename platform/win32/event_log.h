#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_log.h"

namespace platform::win32 {

// The source the records are reported under in the Application log.
inline constexpr const wchar_t* kEventSource = L"Kesmira";

// The event log's calls the records are made with. A test stands in for
// the system with calls of its own.
struct EventLogCalls {
    HANDLE(WINAPI* registerSource)(LPCWSTR server, LPCWSTR source) = ::RegisterEventSourceW;
    BOOL(WINAPI* report)
    (HANDLE log, WORD type, WORD category, DWORD eventId, PSID user, WORD stringCount, DWORD dataSize, LPCWSTR* strings,
     LPVOID data) = ::ReportEventW;
    BOOL(WINAPI* deregisterSource)(HANDLE log) = ::DeregisterEventSource;
};

// The message table's identifier of each kind of record, and the event
// type of each level.
DWORD eventIdOf(LogKind kind);
WORD eventTypeOf(LogLevel level);

// A record's strings, as its message's insertion strings: %1 its readable
// line, then its fields in their order.
std::vector<std::wstring> eventStrings(const LogRecord& record);

// The Application event log, one event a record, under the source
// "Kesmira", with the user the program runs as. The events are reported
// from a thread of their own, so that a write never waits on the event log
// service: it queues the records and returns. A log that refuses the
// source or a record, or a queue already full, loses the records, and a
// later write's answer says why.
class EventLog : public SystemLog {
public:
    explicit EventLog(EventLogCalls calls = {});
    // Waits a moment (kEventLogLastWait at most) for the records queued so
    // far, then leaves them to the thread.
    ~EventLog() override;
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    std::optional<std::string> write(const std::vector<LogRecord>& records) noexcept override;
    // Waits up to `bound` for every record queued so far to be reported;
    // whether they were.
    bool drain(std::chrono::milliseconds bound);

private:
    struct Reporter;
    std::shared_ptr<Reporter> reporter_;
};

// How long an ending program waits for its last records.
inline constexpr std::chrono::milliseconds kEventLogLastWait{1000};
// How many records may wait for the thread at once.
inline constexpr std::size_t kEventLogQueueLimit = 256;

}  // namespace platform::win32
