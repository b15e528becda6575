#pragma once

#include <windows.h>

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
// "Kesmira", with the user the program runs as. The source is registered
// for writing at the first record; a log that refuses it, or refuses a
// record, loses the record, and the answer says why.
class EventLog : public SystemLog {
public:
    explicit EventLog(EventLogCalls calls = {});
    ~EventLog() override;
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    std::optional<std::string> write(const std::vector<LogRecord>& records) noexcept override;

private:
    EventLogCalls calls_;
    HANDLE source_ = nullptr;
    std::vector<BYTE> user_;  // the process's user SID; empty when it could not be read
};

}  // namespace platform::win32
