// RuntimeLink and the COM backend against real quendra-sim.exe processes,
// under Wine: one wineserver, so one running object table, for all of them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "automation/com/apartment.h"
#include "automation/com/com_lookup.h"
#include "automation/error.h"
#include "runtime_link/runtime_link.h"
#include "tests/support/doubles.h"
#include "tests/support/link_cases.h"
#include "tests/support/link_failures.h"
#include "tests/windows/harness.h"
#include "tests/windows/sim_process.h"

using automation::Variant;
using tests::support::Ended;
using tests::support::FailureRow;
using tests::support::Raised;
using tests::support::raisedBy;
using tests::windows::check;
using tests::windows::checkEqual;
using tests::windows::SimProcess;

namespace {

// A link with its host and lookup, as the window holds them.
using Panel = tests::support::Panel<automation::com::ComObjectLookup>;

// Turns the way Attach ends into a number: the exit code carried by Ended, or -1 when Attach
// returned normally. Callers expect 1, so a link that attached after all fails the comparison as
// -1. Exceptions other than Ended pass through.
int exitCodeOfAttach(Panel& panel)
{
    try {
        panel.link.Attach();
    } catch (const Ended& ended) {
        return ended.exitCode;
    }
    return -1;
}

// Returns only once the process has reported ready, so a test may attach straight away. A process
// that is meant to fail at starting cannot come through here.
std::unique_ptr<SimProcess> startSim(const std::vector<std::string>& args = {})
{
    auto sim = std::make_unique<SimProcess>(args);
    check(sim->waitReady(), "the stand-in never got ready: " + sim->stderrText());
    return sim;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The variable's value as a fresh panel reads it.
Variant freshRead(const std::string& path)
{
    // A panel of its own attaches anew, so the value comes from the runtime registered now and not
    // from an object that an earlier panel still holds.
    Panel panel;
    panel.link.Attach();
    return panel.link.ReadVariable(path);
}

void attachTriesClassIdsInOrder(const tests::support::AttachOrderCase& row)
{
    // Each runtime holds its own class identifier, so a read tells which
    // one the link attached to.
    std::vector<std::unique_ptr<SimProcess>> sims;
    // Each process is ready before the next is started, so they register in the order of the row.
    // With the identifier stored as VAR00001's text, the value read can be compared with
    // row.winner directly.
    for (const std::string& classId : row.running)
        sims.push_back(startSim({"--class-id", classId, "VAR00001=text:" + classId}));
    Panel panel;
    panel.link.Attach();
    check(panel.link.attached(), "not attached");
    checkEqual(panel.host.messages.size(), 0u, "messages shown");
    checkEqual(std::get<std::string>(panel.link.ReadVariable("VAR00001")), row.winner, "runtime attached to");
}

void noRuntimeShowsOneMessageAndEnds()
{
    Panel panel;
    checkEqual(exitCodeOfAttach(panel), 1, "exit code");
    checkEqual(panel.host.messages.size(), 1u, "messages shown");
    checkEqual(panel.host.messages.front(), std::string(runtime_link::kAbsenceMessage), "message");
    check(!panel.link.attached(), "attached all the same");
}

void attachThroughFailingLookups(const tests::support::LookupRow& row)
{
    // The text returned is both verdict and report: empty when the attach went as the row says,
    // otherwise what differed.
    const std::string wrong = tests::support::attachAsInRow(row);
    check(wrong.empty(), wrong);
}

// Each inner list of sims becomes the command line of one process, started in that order. The
// winner is the text VAR00001 must hold in the runtime attached to, such as "second" for the one
// started with VAR00001=text:second.
struct RejectingRow {
    std::string name;
    std::vector<std::vector<std::string>> sims;  // each one's arguments
    std::string winner;                          // empty: none attaches
};

// A runtime whose message filter refuses every call is there: when no other
// is found, what it answered is raised, not the absence message. One that
// is passed over leaves the next class identifier to be tried.
void rejectingRuntimeIsNoAbsentOne(const RejectingRow& row)
{
    std::vector<std::unique_ptr<SimProcess>> sims;
    for (const std::vector<std::string>& args : row.sims)
        sims.push_back(startSim(args));
    Panel panel;
    // One number holds all three outcomes: 0 if Attach returned, the error's own number for a
    // LookupError, and the negated exit code for Ended. An ending with exit code 1 thus reads -1,
    // which matches neither the 0 nor the 440 expected below.
    int number = 0;
    std::string description;
    std::string classId;
    try {
        panel.link.Attach();
    } catch (const runtime_link::LookupError& e) {
        number = e.number();
        description = e.description();
        classId = e.classId();
    } catch (const Ended& ended) {
        number = -ended.exitCode;
    }
    // Holds for both kinds of row: neither passing over a refusing runtime nor raising its answer
    // may show the absence message.
    checkEqual(panel.host.messages.size(), 0u, "messages shown");
    if (!row.winner.empty()) {
        checkEqual(number, 0, "error number (" + description + ")");
        checkEqual(std::get<std::string>(panel.link.ReadVariable("VAR00001")), row.winner, "runtime attached to");
        return;
    }
    checkEqual(number, 440, "error number (" + description + ")");
    // Other failures are raised as 440 too, so only the code in the description tells that the
    // refused call was the cause.
    check(contains(description, "0x80010001"), "description: " + description);
    checkEqual(classId, "Quendra.Document.10.1", "class identifier");
}

void everyReadAsksForTheDatabaseAnew()
{
    auto sim = startSim();
    Panel panel;
    panel.link.Attach();
    checkEqual(std::get<std::int16_t>(panel.link.ReadVariable("VAR00001")), 12, "VAR00001");
    checkEqual(std::get<std::int16_t>(panel.link.ReadVariable("VAR00002")), -5, "VAR00002");
    // Two reads must make exactly two calls. A link that kept the database would give 1, and one
    // that also fetched it while attaching would give 3.
    checkEqual(sim->count("call GetRealTimeDB"), 2, "GetRealTimeDB calls");
}

void writePassesAnInt16ByReference()
{
    // 40000 lies above 32767, the largest 16-bit value, so the stored variable starts with a type
    // the write cannot have. The change line then shows type and value replaced together.
    auto sim = startSim({"VAR00001=int32:40000"});
    Panel panel;
    panel.link.Attach();
    panel.link.WriteVariable("VAR00001", -32768);
    // The line is written by another process and may arrive after the call has returned, so it is
    // waited for.
    check(sim->waitForLine("changed VAR00001 Int32 40000 -> Int16 -32768"), "no change line");
    // The newline is part of the text sought: it makes VT_I2|VT_BYREF the last argument on the
    // line, so an extra one would fail the check.
    check(contains(sim->stderrText(), "quendra-sim: arguments SetVariableValue VT_BSTR VT_I2|VT_BYREF\n"),
          "the value did not come as VT_I2|VT_BYREF: " + sim->stderrText());
    checkEqual(std::get<std::int16_t>(freshRead("VAR00001")), -32768, "value held");
}

void wireValues(const tests::support::WireCase& row)
{
    auto sim = startSim({"VAR00001=" + std::string(row.stored)});
    const Variant value = freshRead("VAR00001");
    // The kind is checked apart from the text, so a value converted to another type on the way
    // does not pass merely because it looks the same.
    checkEqual(std::string(automation::kindName(value)), std::string(row.com.kind), "kind");
    checkEqual(tests::support::shownValue(value), std::string(row.com.shown), "value");
}

void failedCallsMapToErrorNumbers(const FailureRow& row)
{
    auto sim = startSim(row.simArguments);
    Panel panel;
    panel.link.Attach();
    // Only the operation runs inside raisedBy. An error from Attach above would end the case
    // instead of being taken for the one the row expects.
    const Raised raised = raisedBy([&] { tests::support::perform(panel.link, panel.lookup, row.operation); });
    checkEqual(raised.number, row.number, "error number (" + raised.description + ")");
    check(contains(raised.description, row.described), "description: " + raised.description);
    // Compared both ways: a row that leaves the flag unset also fails if the error claims that the
    // call returned with an answer that was not understood.
    checkEqual(raised.finding == automation::Error::Finding::AnswerNotUnderstood, row.answerNotUnderstood,
               "the error says the call returned");
}

struct GoneRow {
    std::string name;
    std::function<void(SimProcess&)> end;
};

void runtimeGoneBetweenCalls(const GoneRow& row)
{
    auto sim = startSim();
    Panel panel;
    panel.link.Attach();
    // A read that succeeds first shows that the link worked, so the errors below come from the
    // runtime's end.
    panel.link.ReadVariable("VAR00001");
    row.end(*sim);
    // Both calls are made while the list is built, the read before the write, so the write goes
    // through a link that has already met the failure once.
    for (const Raised& raised : {raisedBy([&] { panel.link.ReadVariable("VAR00001"); }),
                                 raisedBy([&] { panel.link.WriteVariable("VAR00001", 1); })}) {
        checkEqual(raised.number, 462, "error number (" + raised.description + ")");
        // Either finding will do for a process that has ended. A runtime that still runs but has
        // dropped its object must give Disconnected, which the renewal test checks.
        check(raised.finding == automation::Error::Finding::RuntimeGone ||
                  raised.finding == automation::Error::Finding::Disconnected,
              "not found gone: " + std::to_string(static_cast<int>(raised.finding)));
    }
}

void restartedRuntimeIsANewObject()
{
    auto first = startSim();
    Panel panel;
    panel.link.Attach();
    first->kill();
    // Started before the write, so that a link which wrongly looked the runtime up again would
    // find one and the write would succeed. The first must be gone by then, as two processes
    // cannot serve the same class identifier.
    auto second = startSim();
    checkEqual(raisedBy([&] { panel.link.WriteVariable("VAR00001", 99); }).number, 462, "write");
    // Counted before freshRead, whose own calls would otherwise be included.
    checkEqual(second->count("call "), 0, "calls the new runtime got");
    checkEqual(std::get<std::int16_t>(freshRead("VAR00001")), 12, "value held");
}

// A runtime that drops its objects and registers a new document, as one
// that reloads, has let go of the panel's: the next call fails with 462,
// found as a disconnection, and a panel started since finds the new one.
void renewedRuntimeDisconnectsTheOldObject()
{
    auto sim = startSim({"--renew-after-reads", "1"});
    Panel panel;
    panel.link.Attach();
    panel.link.ReadVariable("VAR00001");
    // The read above triggers the renewal. Without this wait the write could still reach the old
    // object and succeed.
    check(sim->waitForLine("renewed after 1 reads"), "the stand-in did not renew");
    const Raised raised = raisedBy([&] { panel.link.WriteVariable("VAR00001", 99); });
    checkEqual(raised.number, 462, "error number (" + raised.description + ")");
    check(raised.finding == automation::Error::Finding::Disconnected,
          "not found disconnected: " + std::to_string(static_cast<int>(raised.finding)));
    // The write must fail before it reaches the runtime; together with the value still being 12,
    // this shows that nothing was changed.
    checkEqual(sim->count("call SetVariableValue"), 0, "writes taken");
    checkEqual(std::get<std::int16_t>(freshRead("VAR00001")), 12, "value held");
}

void releaseDropsTheReference()
{
    auto sim = startSim();
    Panel panel;
    panel.link.Attach();
    panel.link.Release();
    check(!panel.link.attached(), "still attached");
    // The runtime is still running, so the error is the link's own for having no object: 91, as
    // against 462 for a runtime that has gone.
    checkEqual(raisedBy([&] { panel.link.ReadVariable("VAR00001"); }).number, 91, "read");
}

void stoppedRuntimeIsNoLongerFound()
{
    auto sim = startSim();
    checkEqual(sim->stop(), 0, "exit code");
    Panel panel;
    checkEqual(exitCodeOfAttach(panel), 1, "attach after the stop");
}

void secondInstanceRefusesToServe()
{
    auto first = startSim({"VAR00001=1"});
    // Built directly and not by startSim, which would fail the test because this process never
    // gets ready. The differing values, 1 and 2, let the last read tell which process serves.
    SimProcess second({"VAR00001=2"});
    checkEqual(second.waitExit(), 1, "exit code of the second");
    checkEqual(second.count("ready"), 0, "ready lines of the second");
    checkEqual(second.stderrText(),
               "quendra-sim: the class id Quendra.Document.10.1 is already served by another process\n", "complaint");
    checkEqual(std::get<std::int16_t>(freshRead("VAR00001")), 1, "value served");
}

std::vector<tests::windows::Case> cases()
{
    std::vector<tests::windows::Case> all;
    // The lambda keeps a reference to the row and runs only after this function has returned, so
    // the rows must outlive the call to cases().
    for (const tests::support::AttachOrderCase& row : tests::support::attachOrderCases())
        all.push_back({std::string("attach order ") + row.name, [&row] { attachTriesClassIdsInOrder(row); }});
    all.push_back({"no runtime", noRuntimeShowsOneMessageAndEnds});
    tests::windows::addRows(all, "lookups", tests::support::lookupRows(), attachThroughFailingLookups);
    // The row type is spelled out because it cannot be deduced from a braced list.
    tests::windows::addRows<RejectingRow>(all, "rejecting runtime",
                                          {
                                              {"alone", {{"--reject-calls"}}, ""},
                                              {"before one that serves",
                                               {{"--reject-calls", "VAR00001=text:first"},
                                                {"--class-id", "Quendra.Document.10.2", "VAR00001=text:second"}},
                                               "second"},
                                          },
                                          rejectingRuntimeIsNoAbsentOne);
    all.push_back({"every read asks for the database anew", everyReadAsksForTheDatabaseAnew});
    all.push_back({"write passes VT_I2|VT_BYREF", writePassesAnInt16ByReference});
    for (const tests::support::WireCase& row : tests::support::wireCases())
        if (row.com.wire)
            all.push_back({std::string("wire value ") + row.com.wire, [&row] { wireValues(row); }});
    std::vector<FailureRow> failures = tests::support::failureRows("VT_ARRAY|VT_BSTR");
    // Answers that only COM can give.
    failures.push_back({"answer Null", {"--set-answer", "null:"}, "write VAR00001", 94, "Null", true});
    // Number 0 expects the write to succeed: an Empty answer counts as False, while the Null above
    // is error 94.
    failures.push_back({"answer Empty is False", {"--set-answer", "empty:"}, "write VAR00001", 0, ""});
    failures.push_back({"answer VT_ERROR", {"--set-answer", "error:"}, "write VAR00001", 13, "VT_ERROR", true});
    failures.push_back({"answer an object", {"--set-answer", "object:"}, "write VAR00001", 13, "", true});
    tests::windows::addRows<FailureRow>(all, "error", failures, failedCallsMapToErrorNumbers);
    // The fill-in is the runtime's: an address in its process, never called
    // here. The report is what the EXCEPINFO holds, the fault's scode.
    tests::windows::addRows<FailureRow>(
        all, "deferred details",
        {
            {"read", {"--deferred-errors"}, "read NOPE", 440, "Automation error: 0x80040201"},
            {"write",
             {"--deferred-errors", "--read-only", "VAR00001"},
             "write VAR00001",
             440,
             "Automation error: 0x80040202"},
        },
        failedCallsMapToErrorNumbers);
    tests::windows::addRows<GoneRow>(all, "runtime gone between calls",
                                     {
                                         {"killed", [](SimProcess& sim) { sim.kill(); }},
                                         {"stopped", [](SimProcess& sim) { sim.stop(); }},
                                     },
                                     runtimeGoneBetweenCalls);
    all.push_back({"restarted runtime is a new object", restartedRuntimeIsANewObject});
    all.push_back({"a renewed runtime disconnects the old object", renewedRuntimeDisconnectsTheOldObject});
    all.push_back({"release drops the reference", releaseDropsTheReference});
    all.push_back({"a stopped runtime is no longer found", stoppedRuntimeIsNoLongerFound});
    all.push_back({"a second instance refuses to serve", secondInstanceRefusesToServe});
    return all;
}

}  // namespace

int main()
{
    // Set up before any case runs and, as a local of main, torn down only after runCases has
    // returned, so the COM calls of every case fall within its lifetime.
    automation::com::Apartment apartment(automation::com::Apartment::Kind::Caller);
    return tests::windows::runCases("runtime link", cases());
}
