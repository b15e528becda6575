#include "platform/win32/event_log.h"

#include <kesmira_events.h>

#include "platform/win32/text.h"
#include "platform/win32/unique_any.h"

namespace platform::win32 {
namespace {

// The user the process runs as, for Event Viewer's User column.
std::vector<BYTE> processUser()
{
    unique_handle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put()))
        return {};
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        return {};
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
    std::vector<BYTE> user(::GetLengthSid(sid));
    if (!::CopySid(static_cast<DWORD>(user.size()), user.data(), sid))
        return {};
    return user;
}

std::string refusal(const char* what, DWORD error)
{
    return std::string("the Application event log ") + what + " (error " + std::to_string(error) + ")";
}

}  // namespace

DWORD eventIdOf(LogKind kind)
{
    switch (kind) {
    case LogKind::RowSent: return KESMIRA_ROW_SENT;
    case LogKind::RoundEnded: return KESMIRA_ROUND_ENDED;
    case LogKind::RoundNotSent: return KESMIRA_ROUND_NOT_SENT;
    case LogKind::StartUpFailed: return KESMIRA_START_UP_FAILED;
    }
    return 0;
}

WORD eventTypeOf(LogLevel level)
{
    return level == LogLevel::Warning ? EVENTLOG_WARNING_TYPE : EVENTLOG_INFORMATION_TYPE;
}

std::vector<std::wstring> eventStrings(const LogRecord& record)
{
    std::vector<std::wstring> strings{toUtf16(record.message)};
    for (const LogField& field : record.fields)
        strings.push_back(toUtf16(field.value));
    return strings;
}

EventLog::EventLog(EventLogCalls calls) : calls_(calls) {}

EventLog::~EventLog()
{
    if (source_)
        calls_.deregisterSource(source_);
}

std::optional<std::string> EventLog::write(const std::vector<LogRecord>& records) noexcept
{
    try {
        if (!source_) {
            source_ = calls_.registerSource(nullptr, kEventSource);
            if (!source_)
                return refusal("refused the source Kesmira", ::GetLastError());
            user_ = processUser();
        }
        std::optional<std::string> failure;
        for (const LogRecord& record : records) {
            const std::vector<std::wstring> strings = eventStrings(record);
            std::vector<LPCWSTR> pointers;
            for (const std::wstring& string : strings)
                pointers.push_back(string.c_str());
            const PSID user = user_.empty() ? nullptr : static_cast<PSID>(user_.data());
            if (!calls_.report(source_, eventTypeOf(record.level), 0, eventIdOf(record.kind), user,
                               static_cast<WORD>(pointers.size()), 0, pointers.data(), nullptr) &&
                !failure)
                failure = refusal("refused a record", ::GetLastError());
        }
        return failure;
    } catch (...) {
        return "the event log's records could not be made";
    }
}

}  // namespace platform::win32
