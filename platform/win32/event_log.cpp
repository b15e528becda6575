/*
 * Reports log records to the Windows event log from a background thread. EventLog::write queues a
 * batch in the shared Reporter and starts the thread with the first record; serve then takes the
 * records one at a time and reports each without holding the mutex. Losses come back through
 * Reporter::failure, which a write returns and clears. One condition variable announces new work,
 * a finished report and the thread's end, so each waiter checks its own condition.
 */
#include "platform/win32/event_log.h"

#include <kesmira_events.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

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
    // The first call has no buffer and only asks for the size needed.
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        return {};
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
    // The SID found above points into the local buffer, so it is copied out before that buffer
    // goes.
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
    // An empty value is pushed too: leaving it out would move every later field to a lower
    // insertion number.
    for (const LogField& field : record.fields)
        strings.push_back(toUtf16(field.value));
    return strings;
}

// The queue and the thread's state, which the thread holds too: a thread
// left waiting on the event log when the program ends keeps what it uses.
struct EventLog::Reporter {
    explicit Reporter(EventLogCalls given) : calls(given) {}

    EventLogCalls calls;
    // Guards the members below. The calls above are set before the thread starts and only read
    // afterwards.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<LogRecord> queue;
    bool started = false;
    // Without it, drain would take an empty queue for finished work while the last record is still
    // being reported.
    bool reporting = false;  // a record taken from the queue and not yet reported
    bool stopping = false;
    bool finished = false;
    std::optional<std::string> failure;  // the first loss, until a write has said so

    // Takes the mutex itself, so the caller must not hold it.
    void lose(std::string why)
    {
        const std::lock_guard lock(mutex);
        if (!failure)
            failure = std::move(why);
    }

    // On the thread: every record in turn, until told to stop with none left.
    void serve()
    {
        // Belongs to the thread alone: report opens it when the first record comes, and it stays
        // open for the later ones.
        HANDLE source = nullptr;
        const std::vector<BYTE> user = processUser();
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || !queue.empty(); });
            // Reached with an empty queue only when stopping, so records still queued at that
            // point are reported first.
            if (queue.empty())
                break;
            const LogRecord record = std::move(queue.front());
            queue.pop_front();
            // Set under the same lock as the removal, so that no waiter sees the record neither
            // queued nor being reported.
            reporting = true;
            // Reporting may take long, and lose locks the mutex, so it must be free here.
            lock.unlock();
            report(source, user, record);
            lock.lock();
            reporting = false;
            changed.notify_all();
        }
        lock.unlock();
        if (source)
            calls.deregisterSource(source);
        lock.lock();
        // Set after the source is closed, so a destructor that sees it knows the thread has
        // nothing left to report or close.
        finished = true;
        changed.notify_all();
    }

    void report(HANDLE& source, const std::vector<BYTE>& user, const LogRecord& record)
    {
        try {
            // A refused source stays null, so the next record tries to register it again.
            if (!source)
                source = calls.registerSource(nullptr, kEventSource);
            if (!source) {
                lose(refusal("refused the source Kesmira", ::GetLastError()));
                return;
            }
            const std::vector<std::wstring> strings = eventStrings(record);
            // These point into the strings above, which must stay unchanged until the report call
            // returns.
            std::vector<LPCWSTR> pointers;
            for (const std::wstring& string : strings)
                pointers.push_back(string.c_str());
            const PSID sid = user.empty() ? nullptr : const_cast<BYTE*>(user.data());
            if (!calls.report(source, eventTypeOf(record.level), 0, eventIdOf(record.kind), sid,
                              static_cast<WORD>(pointers.size()), 0, pointers.data(), nullptr))
                lose(refusal("refused a record", ::GetLastError()));
        } catch (...) {
            lose("the event log's records could not be made");
        }
    }
};

EventLog::EventLog(EventLogCalls calls) : reporter_(std::make_shared<Reporter>(calls)) {}

EventLog::~EventLog()
{
    std::unique_lock lock(reporter_->mutex);
    // With no thread started, nobody would ever set finished, and the wait below would run its
    // full time.
    if (!reporter_->started)
        return;
    reporter_->stopping = true;
    reporter_->changed.notify_all();
    reporter_->changed.wait_for(lock, kEventLogLastWait, [this] { return reporter_->finished; });
}

std::optional<std::string> EventLog::write(const std::vector<LogRecord>& records) noexcept
{
    try {
        const std::lock_guard lock(reporter_->mutex);
        // A round that leaves no record, as a Load that read every row,
        // starts no thread: one that only waits holds about a megabyte.
        if (records.empty())
            return std::exchange(reporter_->failure, std::nullopt);
        if (!reporter_->started) {
            // The thread's copy of the shared pointer keeps the Reporter alive after the EventLog
            // is gone. If the thread cannot be created, started stays false and a later write
            // tries again.
            std::thread([reporter = reporter_] { reporter->serve(); }).detach();
            reporter_->started = true;
        }
        // A batch is queued whole or not at all: with 250 records waiting, 6 more fit and 7 are
        // refused together.
        if (reporter_->queue.size() + records.size() > kEventLogQueueLimit) {
            if (!reporter_->failure)
                reporter_->failure = "the Application event log takes no more records for now";
        } else {
            reporter_->queue.insert(reporter_->queue.end(), records.begin(), records.end());
            reporter_->changed.notify_all();
        }
        // May tell of an earlier batch's loss, since this one is reported later. Clearing it means
        // each loss kept is told once.
        return std::exchange(reporter_->failure, std::nullopt);
    } catch (...) {
        return "the event log's records could not be made";
    }
}

bool EventLog::drain(std::chrono::milliseconds bound)
{
    std::unique_lock lock(reporter_->mutex);
    // Records that other writes add during the wait must be reported too before this gives true.
    return reporter_->changed.wait_for(lock, bound,
                                       [this] { return reporter_->queue.empty() && !reporter_->reporting; });
}

}  // namespace platform::win32
