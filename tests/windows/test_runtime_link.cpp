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
using tests::support::RecordingHost;
using tests::windows::check;
using tests::windows::checkEqual;
using tests::windows::SimProcess;

namespace {

// A link with its host and lookup, as the window holds them.
struct Panel {
    automation::com::ComObjectLookup lookup;
    RecordingHost host;
    runtime_link::RuntimeLink link{lookup, host, automation::NumberFormat{}};
};

int exitCodeOfAttach(Panel& panel)
{
    try {
        panel.link.Attach();
    } catch (const Ended& ended) {
        return ended.exitCode;
    }
    return -1;
}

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
    Panel panel;
    panel.link.Attach();
    return panel.link.ReadVariable(path);
}

void attachTriesClassIdsInOrder(const tests::support::AttachOrderCase& row)
{
    // Each runtime holds its own class identifier, so a read tells which
    // one the link attached to.
    std::vector<std::unique_ptr<SimProcess>> sims;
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
    checkEqual(panel.host.messages.front(), "Unable to find Quendra! Check if it's running.", "message");
    check(!panel.link.attached(), "attached all the same");
}

void everyReadAsksForTheDatabaseAnew()
{
    auto sim = startSim();
    Panel panel;
    panel.link.Attach();
    checkEqual(std::get<std::int16_t>(panel.link.ReadVariable("VAR00001")), 12, "VAR00001");
    checkEqual(std::get<std::int16_t>(panel.link.ReadVariable("VAR00002")), -5, "VAR00002");
    checkEqual(sim->count("call GetRealTimeDB"), 2, "GetRealTimeDB calls");
}

void writePassesAnInt16ByReference()
{
    auto sim = startSim({"VAR00001=int32:40000"});
    Panel panel;
    panel.link.Attach();
    panel.link.WriteVariable("VAR00001", -32768);
    check(sim->waitForLine("changed VAR00001 Int32 40000 -> Int16 -32768"), "no change line");
    check(contains(sim->stderrText(), "quendra-sim: arguments SetVariableValue VT_BSTR VT_I2|VT_BYREF\n"),
          "the value did not come as VT_I2|VT_BYREF: " + sim->stderrText());
    checkEqual(std::get<std::int16_t>(freshRead("VAR00001")), -32768, "value held");
}

void wireValues(const tests::support::WireCase& row)
{
    auto sim = startSim({"VAR00001=" + std::string(row.stored)});
    const Variant value = freshRead("VAR00001");
    checkEqual(std::string(automation::kindName(value)), std::string(row.com.kind), "kind");
    checkEqual(tests::support::shownValue(value), std::string(row.com.shown), "value");
}

void failedCallsMapToErrorNumbers(const FailureRow& row)
{
    auto sim = startSim(row.simArguments);
    Panel panel;
    panel.link.Attach();
    const Raised raised = raisedBy([&] { tests::support::perform(panel.link, panel.lookup, row.operation); });
    checkEqual(raised.number, row.number, "error number (" + raised.description + ")");
    check(contains(raised.description, row.described), "description: " + raised.description);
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
    panel.link.ReadVariable("VAR00001");
    row.end(*sim);
    checkEqual(raisedBy([&] { panel.link.ReadVariable("VAR00001"); }).number, 462, "read");
    checkEqual(raisedBy([&] { panel.link.WriteVariable("VAR00001", 1); }).number, 462, "write");
}

void restartedRuntimeIsANewObject()
{
    auto first = startSim();
    Panel panel;
    panel.link.Attach();
    first->kill();
    auto second = startSim();
    checkEqual(raisedBy([&] { panel.link.WriteVariable("VAR00001", 99); }).number, 462, "write");
    checkEqual(second->count("call "), 0, "calls the new runtime got");
    checkEqual(std::get<std::int16_t>(freshRead("VAR00001")), 12, "value held");
}

void releaseDropsTheReference()
{
    auto sim = startSim();
    Panel panel;
    panel.link.Attach();
    panel.link.Release();
    check(!panel.link.attached(), "still attached");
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
    for (const tests::support::AttachOrderCase& row : tests::support::attachOrderCases())
        all.push_back({std::string("attach order ") + row.name, [&row] { attachTriesClassIdsInOrder(row); }});
    all.push_back({"no runtime", noRuntimeShowsOneMessageAndEnds});
    all.push_back({"every read asks for the database anew", everyReadAsksForTheDatabaseAnew});
    all.push_back({"write passes VT_I2|VT_BYREF", writePassesAnInt16ByReference});
    for (const tests::support::WireCase& row : tests::support::wireCases())
        if (row.com.wire)
            all.push_back({std::string("wire value ") + row.com.wire, [&row] { wireValues(row); }});
    tests::windows::addRows<FailureRow>(all, "error", tests::support::failureRows("VT_ARRAY|VT_BSTR"),
                                        failedCallsMapToErrorNumbers);
    tests::windows::addRows<GoneRow>(all, "runtime gone between calls",
                                     {
                                         {"killed", [](SimProcess& sim) { sim.kill(); }},
                                         {"stopped", [](SimProcess& sim) { sim.stop(); }},
                                     },
                                     runtimeGoneBetweenCalls);
    all.push_back({"restarted runtime is a new object", restartedRuntimeIsANewObject});
    all.push_back({"release drops the reference", releaseDropsTheReference});
    all.push_back({"a stopped runtime is no longer found", stoppedRuntimeIsNoLongerFound});
    all.push_back({"a second instance refuses to serve", secondInstanceRefusesToServe});
    return all;
}

}  // namespace

int main()
{
    automation::com::Apartment apartment(automation::com::Apartment::Kind::Caller);
    return tests::windows::runCases("runtime link", cases());
}
