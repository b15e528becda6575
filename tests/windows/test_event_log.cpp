// The records in the Application event log. Wine keeps no event log, so a
// record cannot be read back: the message table in kesmira.exe is read
// with FormatMessageW for every message it holds, and each round of the
// panel is run against calls that stand in for the event log's, to see
// the type, identifier and strings of every event.
#include <windows.h>
// tlhelp32.h needs the types of windows.h first.
#include <tlhelp32.h>

#include <kesmira_events.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/panel.h"
#include "platform/win32/event_log.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_any.h"
#include "tests/support/doubles.h"
#include "tests/support/memory_runtime.h"
#include "tests/support/record_cases.h"
#include "tests/windows/harness.h"

using platform::LogKind;
using platform::LogRecord;
using platform::win32::toUtf16;
using platform::win32::toUtf8;
using tests::support::RecordCase;
using tests::support::recordCases;
using tests::support::StringField;
using tests::windows::check;
using tests::windows::checkEqual;
using tests::windows::fail;

namespace {

// What the message table says of each kind: its identifier, and the label
// of each insertion string after %1, in order, with the field it shows.
struct Message {
    DWORD id;
    std::vector<std::pair<std::string, std::string>> lines;  // label, field name
};

const std::map<LogKind, Message>& messages()
{
    static const std::map<LogKind, Message> table = {
        {LogKind::RowSent,
         {KESMIRA_ROW_SENT,
          {{"Variable", "VARIABLE"},
           {"Read at start", "READ"},
           {"Typed", "TYPED"},
           {"Written", "WRITTEN"},
           {"Result", "RESULT"},
           {"Error", "ERROR"},
           {"Runtime", "RUNTIME"}}}},
        {LogKind::RoundEnded,
         {KESMIRA_ROUND_ENDED,
          {{"Result", "RESULT"},
           {"Stopped at", "VARIABLE"},
           {"Error", "ERROR"},
           {"Written", "WRITTEN_ROWS"},
           {"Not written", "UNWRITTEN_ROWS"},
           {"Runtime", "RUNTIME"}}}},
        {LogKind::RoundNotSent,
         {KESMIRA_ROUND_NOT_SENT,
          {{"Variable", "VARIABLE"},
           {"Typed", "TYPED"},
           {"Error", "ERROR"},
           {"Reason", "REASON"},
           {"Runtime", "RUNTIME"}}}},
        {LogKind::StartUpFailed,
         {KESMIRA_START_UP_FAILED,
          {{"Variable", "VARIABLE"}, {"Error", "ERROR"}, {"Reason", "REASON"}, {"Runtime", "RUNTIME"}}}},
    };
    return table;
}

// The position of a field among a record's strings (%1 is 0).
std::size_t stringOf(const LogRecord& record, std::string_view name)
{
    for (std::size_t i = 0; i < record.fields.size(); ++i)
        if (record.fields[i].name == name)
            return i + 1;
    fail("no field " + std::string(name));
}

// One event as the panel reported it.
struct Reported {
    WORD type;
    DWORD id;
    bool withUser;
    std::vector<std::string> strings;
};

// The stand-in for the event log: what was asked of it, and how it answers.
struct FakeLog {
    std::vector<std::wstring> sources;
    std::vector<Reported> events;
    int deregistered = 0;
    int otherHandle = 0;  // events reported on another handle than the source's
    bool refuseSource = false;
    bool refuseEvents = false;
    HANDLE stuckUntil = nullptr;  // an event that each report waits for, when set
};
FakeLog* fake = nullptr;
HANDLE const kSource = reinterpret_cast<HANDLE>(0x4242);

HANDLE WINAPI fakeRegister(LPCWSTR, LPCWSTR source)
{
    fake->sources.emplace_back(source);
    if (fake->refuseSource) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return kSource;
}

BOOL WINAPI fakeReport(HANDLE log, WORD type, WORD, DWORD id, PSID user, WORD count, DWORD, LPCWSTR* strings, LPVOID)
{
    if (fake->stuckUntil)
        ::WaitForSingleObject(fake->stuckUntil, INFINITE);
    if (log != kSource)
        ++fake->otherHandle;
    Reported event{type, id, user != nullptr && ::IsValidSid(user), {}};
    for (WORD i = 0; i < count; ++i)
        event.strings.push_back(toUtf8(strings[i]));
    fake->events.push_back(event);
    if (fake->refuseEvents) {
        ::SetLastError(ERROR_LOG_FILE_FULL);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI fakeDeregister(HANDLE)
{
    ++fake->deregistered;
    return TRUE;
}

class SilentWindow : public app::PanelWindow {
public:
    void showInformation(std::string_view) override {}
    void showError(const std::string&) override {}
    void busyBegins() override {}
    void busyEnds() noexcept override {}
};

// Runs a case's rounds through the panel into a log: Load, then Set Values
// when the case types.
void runRounds(const RecordCase& row, platform::SystemLog& log, tests::support::MemoryRuntime& runtime)
{
    if (row.arrange)
        row.arrange(runtime);
    tests::support::MemoryLookup lookup(row.noRuntime ? nullptr : &runtime);
    SilentWindow window;
    app::Panel panel(lookup, window, {".", ","}, log);
    std::vector<std::string> boxes(exchange::kBindings.size());
    for (std::size_t i = 0; i < boxes.size(); ++i)
        panel.addTextField(exchange::kBindings[i].textBox, std::make_unique<StringField>(boxes[i]));
    try {
        panel.Load();
        if (!row.typed.empty()) {
            boxes.assign(row.typed.begin(), row.typed.end());
            panel.Command1_Click();
        }
    } catch (const app::ProgramEnd&) {
    }
}

// kesmira.exe beside this program, loaded for its resources only.
HMODULE panelResources()
{
    static HMODULE module = [] {
        wchar_t path[MAX_PATH];
        const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring folder(path, length);
        folder.erase(folder.find_last_of(L"\\/") + 1);
        return ::LoadLibraryExW((folder + L"kesmira.exe").c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    }();
    if (!module)
        fail("kesmira.exe could not be loaded for its resources");
    return module;
}

// The message identifiers the message table holds.
std::set<DWORD> tableIds()
{
    const HMODULE module = panelResources();
    const HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(1), RT_MESSAGETABLE);
    check(resource != nullptr, "kesmira.exe has no message table");
    const auto* data = static_cast<const MESSAGE_RESOURCE_DATA*>(::LockResource(::LoadResource(module, resource)));
    std::set<DWORD> ids;
    for (DWORD block = 0; block < data->NumberOfBlocks; ++block)
        for (DWORD id = data->Blocks[block].LowId; id <= data->Blocks[block].HighId; ++id)
            ids.insert(id);
    return ids;
}

// The text Event Viewer shows for a record.
std::string formatted(const LogRecord& record)
{
    const std::vector<std::wstring> strings = platform::win32::eventStrings(record);
    std::vector<DWORD_PTR> arguments;
    for (const std::wstring& string : strings)
        arguments.push_back(reinterpret_cast<DWORD_PTR>(string.c_str()));
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER, panelResources(),
        platform::win32::eventIdOf(record.kind), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
        reinterpret_cast<wchar_t*>(&text), 0, reinterpret_cast<va_list*>(arguments.data()));
    if (length == 0)
        fail("FormatMessageW found no message " + std::to_string(platform::win32::eventIdOf(record.kind)) + " (error " +
             std::to_string(::GetLastError()) + ")");
    std::string shown = toUtf8(std::wstring_view(text, length));
    ::LocalFree(text);
    return shown;
}

std::string expectedText(const LogRecord& record)
{
    std::string text = record.message + "\r\n\r\n";
    for (const auto& [label, name] : messages().at(record.kind).lines)
        text += label + ": " + record.fields[stringOf(record, name) - 1].value + "\r\n";
    return text;
}

// Every kind has a message, and the table holds no other.
void everyKindHasItsMessage()
{
    std::set<DWORD> expected;
    for (const auto& [kind, message] : messages()) {
        checkEqual(platform::win32::eventIdOf(kind), message.id, "the identifier of a kind");
        expected.insert(message.id);
    }
    check(tableIds() == expected, "the message table holds other identifiers than the four kinds'");
}

// The text of each record of a case, formatted from kesmira.exe's table.
void messagesShowEachRecord(const RecordCase& row)
{
    tests::support::MemoryRuntime runtime;
    tests::support::RecordingLog log;
    runRounds(row, log, runtime);
    checkEqual(log.records.size(), row.expected.size(), "records");
    for (const LogRecord& record : log.records)
        checkEqual(formatted(record), expectedText(record), "the event's text");
}

// Each round reports its records to the event log: type, identifier,
// user and strings, under the source Kesmira, registered once.
void roundsReportTheirEvents(const RecordCase& row)
{
    FakeLog calls;
    fake = &calls;
    {
        tests::support::MemoryRuntime runtime;
        platform::win32::EventLog log({fakeRegister, fakeReport, fakeDeregister});
        runRounds(row, log, runtime);
    }
    checkEqual(calls.sources.size(), std::size_t(1), "registrations of the source");
    check(calls.sources[0] == L"Kesmira", "the source is not Kesmira");
    checkEqual(calls.deregistered, 1, "deregistrations");
    checkEqual(calls.otherHandle, 0, "events reported on another handle than the source's");
    checkEqual(calls.events.size(), row.expected.size(), "events");
    for (std::size_t i = 0; i < calls.events.size(); ++i) {
        const Reported& event = calls.events[i];
        const tests::support::ExpectedRecord& expected = row.expected[i];
        const Message& message = messages().at(expected.kind);
        checkEqual(event.id, message.id, "event " + std::to_string(i) + "'s identifier");
        checkEqual(
            event.type,
            WORD(expected.level == platform::LogLevel::Warning ? EVENTLOG_WARNING_TYPE : EVENTLOG_INFORMATION_TYPE),
            "event " + std::to_string(i) + "'s type");
        check(event.withUser, "event " + std::to_string(i) + " carries no user");
        check(!event.strings.empty(), "an event without strings");
        checkEqual(event.strings[0], expected.message, "event " + std::to_string(i) + "'s %1");
        for (const auto& [name, value] : expected.fields) {
            std::size_t position = 0;
            for (std::size_t line = 0; line < message.lines.size(); ++line)
                if (message.lines[line].second == name)
                    position = line + 2;
            if (position == 0)
                continue;  // a field the message does not show
            check(position <= event.strings.size(), "event " + std::to_string(i) + " has too few strings");
            checkEqual(event.strings[position - 1], value,
                       "event " + std::to_string(i) + "'s %" + std::to_string(position) + " (" + name + ")");
        }
    }
}

// An event log that refuses the source or the events loses the records and
// says why; the round writes all the same.
struct RefusalRow {
    std::string name;
    bool refuseSource;
    bool refuseEvents;
    std::string why;
};

void aRefusingLogChangesNoRound(const RefusalRow& row)
{
    FakeLog calls;
    calls.refuseSource = row.refuseSource;
    calls.refuseEvents = row.refuseEvents;
    fake = &calls;
    tests::support::MemoryRuntime runtime;
    platform::win32::EventLog log({fakeRegister, fakeReport, fakeDeregister});
    const RecordCase& whole = recordCases().front();
    runRounds(whole, log, runtime);
    checkEqual(runtime.writes.size(), exchange::kBindings.size(), "writes");
    check(log.drain(std::chrono::seconds(5)), "the records were not handed over within 5 s");
    const std::optional<std::string> loss = log.write({LogRecord{LogKind::RoundEnded, {}, "x", {}}});
    check(loss.has_value(), "a refused record was not reported as lost");
    checkEqual(*loss, row.why, "why it was lost");
}

// An event log that takes the first event and never answers: the round
// still writes every row and ends while that call waits, and the records
// behind it wait their turn.
void aStuckLogHoldsNoRound()
{
    FakeLog calls;
    platform::win32::unique_handle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    calls.stuckUntil = release.get();
    fake = &calls;
    tests::support::MemoryRuntime runtime;
    {
        platform::win32::EventLog log({fakeRegister, fakeReport, fakeDeregister});
        runRounds(recordCases().front(), log, runtime);
        checkEqual(runtime.writes.size(), exchange::kBindings.size(), "writes while the event log is stuck");
        check(!log.drain(std::chrono::milliseconds(200)), "a stuck event log took the records");
        ::SetEvent(release.get());
        check(log.drain(std::chrono::seconds(5)), "the records were not reported once the event log came back");
    }
    checkEqual(calls.events.size(), recordCases().front().expected.size(), "events reported in the end");
}

// The threads this process has now.
int threadsNow()
{
    const platform::win32::unique_handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int threads = 0;
    for (BOOL more = ::Thread32First(snapshot.get(), &entry); more; more = ::Thread32Next(snapshot.get(), &entry))
        threads += entry.th32OwnerProcessID == ::GetCurrentProcessId();
    return threads;
}

// Only a round that leaves records starts the thread that reports them: a
// thread that only waits holds about a megabyte, and a Load that read every
// row has nothing to report.
void onlyRecordsStartTheThread(const RecordCase& row)
{
    FakeLog calls;
    fake = &calls;
    tests::support::MemoryRuntime runtime;
    platform::win32::EventLog log({fakeRegister, fakeReport, fakeDeregister});
    const int before = threadsNow();
    runRounds(row, log, runtime);
    check(log.drain(std::chrono::seconds(5)), "the records were not handed over within 5 s");
    checkEqual(threadsNow() - before, row.expected.empty() ? 0 : 1, "threads started");
    checkEqual(calls.events.size(), row.expected.size(), "events");
}

}  // namespace

int main()
{
    std::vector<tests::windows::Case> cases;
    cases.push_back({"the message table holds a message for every kind", everyKindHasItsMessage});
    std::vector<RecordCase> rows(recordCases().begin(), recordCases().end());
    struct Named {
        std::string name;
        RecordCase row;
    };
    std::vector<Named> named;
    for (const RecordCase& row : rows)
        named.push_back({row.name, row});
    tests::windows::addRows(cases, "message text:", named, [](const Named& n) { messagesShowEachRecord(n.row); });
    tests::windows::addRows(cases, "events:", named, [](const Named& n) { roundsReportTheirEvents(n.row); });
    tests::windows::addRows(
        cases, "refused:",
        std::vector<RefusalRow>{
            {"the source", true, false, "the Application event log refused the source Kesmira (error 5)"},
            {"the events", false, true, "the Application event log refused a record (error 1502)"},
        },
        aRefusingLogChangesNoRound);
    cases.push_back({"a stuck event log holds no round", aStuckLogHoldsNoRound});
    const auto caseNamed = [&named](std::string_view name) {
        for (const Named& n : named)
            if (n.name == name)
                return n;
        fail("no record case " + std::string(name));
    };
    tests::windows::addRows(
        cases, "thread:",
        std::vector<Named>{{"a Load that reads every row", {"a Load that reads every row", nullptr, false, {}, {}}},
                           caseNamed("no runtime at all")},
        [](const Named& n) { onlyRecordsStartTheThread(n.row); });
    return tests::windows::runCases("event log", cases);
}
