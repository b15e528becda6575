/*
 * Keeps a constant table that pairs one fault each with the exact report it must produce, plus a
 * short selection from it for tests of the window. Faults come from an arranged runtime, from a
 * text put into one box, or from an answer the runtime gives to a write. The reports are assembled
 * from literal lines, the path lists of rows.h and the advice of the application itself, so added
 * rows or a reworded advice need no change here. The order of the table matters, since
 * windowReportCases() takes the first case of each kind.
 */
#pragma once

// The failure reports of the panel, the same on both platforms: each case
// arranges a fault in the in-memory runtime or a box, and gives the report's
// whole text, which the box and standard error both show.

#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/failure_text.h"
#include "automation/call_bound.h"
#include "automation/error.h"
#include "automation/number_format.h"
#include "tests/support/memory_runtime.h"
#include "tests/support/rows.h"

namespace tests::support {

// One failure the window reports, and the report it must give.
struct ReportCase {
    const char* name;
    // Null where the fault lies in the box's text alone; test it before calling.
    std::function<void(MemoryRuntime&)> arrange;
    // Null when no box is changed, and then text is null too. Neither may be turned into a
    // std::string without a test first.
    const char* box;  // for "Set Values": a box given this text first
    const char* text;
    // False when start-up itself must fail. True when start-up must succeed and the round after it
    // fails, which is why the faults of these cases touch writes and not reads.
    bool setValues;
    // The parts come in a fixed order: error number, description, the step that stopped, rows
    // written, the row in doubt, rows not written, and advice after a blank line. Parts that do
    // not apply are left out, and when no write took effect or is in doubt, "Nothing was written."
    // stands in place of the lists. The text ends without a line break.
    std::string expected;
    // The format in force when the round starts, when not the window's own.
    std::optional<automation::NumberFormat> format = std::nullopt;
};

// What a report advises after an error of a finding; the words are
// test_panel's to pin.
inline std::string advice(automation::Error::Finding finding) { return std::string(app::adviceFor(finding)); }
using Finding = automation::Error::Finding;

// A report's first lines when a call got no answer within the bound.
inline std::string noAnswerReport(const char* member)
{
    // The number of seconds comes from the bound itself, so changing the bound keeps the reports
    // right. The text ends with a blank line, so that a case can append its "stopped while" line
    // directly. The member has to become a std::string here, as two plain character pointers
    // cannot be joined with +.
    return "Run-time error '440':\n\nAutomation error: the runtime did not answer '" + std::string(member) +
           "' within " + std::to_string(automation::kCallBoundSeconds) + " seconds\n\n";
}

inline const std::vector<ReportCase>& reportCases()
{
    using namespace automation::errors;
    // Built once, on the first call. The stored functions capture nothing, so they can run long
    // after that. A case put ahead of the first start-up case or the first "Set Values" case also
    // changes what windowReportCases() returns.
    static const std::vector<ReportCase> cases = {
        {"start-up: a value that does not fit", [](MemoryRuntime& r) { r.values["VAR00002"] = std::int32_t(40000); },
         nullptr, nullptr, false,
         "Run-time error '6':\n\nOverflow\n\n"
         "Start-up stopped while converting the value of VAR00002.\nNothing was written."},
        {"start-up: a value that is no number", [](MemoryRuntime& r) { r.values["VAR00002"] = std::string("x"); },
         nullptr, nullptr, false,
         "Run-time error '13':\n\nType mismatch\n\n"
         "Start-up stopped while converting the value of VAR00002.\nNothing was written."},
        {"start-up: the runtime gone while reading",
         [](MemoryRuntime& r) { r.failures.emplace("GetVariableValue ChildPrj\\VAR00001", serverUnavailable()); },
         nullptr, nullptr, false,
         "Run-time error '462':\n\nThe remote server machine does not exist or is unavailable\n\n"
         "Start-up stopped while reading ChildPrj\\VAR00001.\nNothing was written.\n\n" +
             advice(Finding::RuntimeGone)},
        {"start-up: GetRealTimeDB answered Nothing", [](MemoryRuntime& r) { r.noDatabase = true; }, nullptr, nullptr,
         false,
         "Run-time error '424':\n\nObject required\n\n"
         "Start-up stopped while reading VAR00001.\nNothing was written."},
        {"start-up: no answer in time",
         [](MemoryRuntime& r) { r.failures.emplace("GetVariableValue VAR00001", noAnswer("GetVariableValue")); },
         nullptr, nullptr, false,
         noAnswerReport("GetVariableValue") + "Start-up stopped while reading VAR00001.\nNothing was written.\n\n" +
             advice(Finding::TimedOut)},
        {"Set Values: a text that is no number", nullptr, "Text3", "x", true,
         "Run-time error '13':\n\nType mismatch\n\n"
         "Set Values stopped while converting the text of VAR00001 (Child).\nNothing was written."},
        {"Set Values: a number that does not fit", nullptr, "Text2", "40000", true,
         "Run-time error '6':\n\nOverflow\n\n"
         "Set Values stopped while converting the text of VAR00002.\nNothing was written."},
        {"Set Values: the first write refused",
         [](MemoryRuntime& r) {
             // automationError() carries only a text; the report gives it the number 440 and the
             // words "Automation error: " in front. As the very first write is refused, no lists
             // of rows follow.
             r.failures.emplace("SetVariableValue VAR00001",
                                automationError("Quendra.Error.ReadOnly: VAR00001 is read-only"));
         },
         nullptr, nullptr, true,
         "Run-time error '440':\n\nAutomation error: Quendra.Error.ReadOnly: VAR00001 is read-only\n\n"
         "Set Values stopped while writing VAR00001.\nNothing was written."},
        {"Set Values: the runtime gone at the third write",
         [](MemoryRuntime& r) { r.failures.emplace("SetVariableValue ChildPrj\\VAR00001", serverUnavailable()); },
         nullptr, nullptr, true,
         "Run-time error '462':\n\nThe remote server machine does not exist or is unavailable\n\n"
         "Set Values stopped while writing ChildPrj\\VAR00001.\nAlready written: VAR00001, VAR00002.\n"
         "Not written: " +
             pathsOf(2) + ".\n\n" + advice(Finding::RuntimeGone)},
        // The call went out and the runtime went without answering it.
        {"Set Values: the runtime gone while the second write was out",
         [](MemoryRuntime& r) {
             // The row in doubt gets a line of its own and is kept out of both lists, so the
             // unwritten rows start at pathsOf(2), the third row. Without sentUnanswered() the
             // second row would be listed as not written.
             r.failures.emplace("SetVariableValue VAR00002", serverUnavailable().sentUnanswered());
         },
         nullptr, nullptr, true,
         "Run-time error '462':\n\nThe remote server machine does not exist or is unavailable\n\n"
         "Set Values stopped while writing VAR00002.\nAlready written: VAR00001.\n"
         "Not confirmed: VAR00002 (Quendra did not answer, so it may or may not hold the new value).\n"
         "Not written: " +
             pathsOf(2) + ".\n\n" + advice(Finding::RuntimeGone)},
        {"Set Values: the session bus gone before the first write",
         [](MemoryRuntime& r) { r.failures.emplace("SetVariableValue VAR00001", busGone()); }, nullptr, nullptr, true,
         "Run-time error '462':\n\nThe remote server machine does not exist or is unavailable\n\n"
         "Set Values stopped while writing VAR00001.\nNothing was written.\n\n" +
             advice(Finding::BusGone)},
        {"Set Values: Quendra started anew before the fourth write",
         [](MemoryRuntime& r) { r.failures.emplace("SetVariableValue ChildPrj\\VAR00002", startedAnew()); }, nullptr,
         nullptr, true,
         "Run-time error '462':\n\nThe remote server machine does not exist or is unavailable\n\n"
         "Set Values stopped while writing ChildPrj\\VAR00002.\n"
         "Already written: VAR00001, VAR00002, ChildPrj\\VAR00001.\nNot written: " +
             pathsOf(3) + ".\n\n" + advice(Finding::StartedAnew)},
        {"Set Values: out of memory in the second write",
         [](MemoryRuntime& r) {
             // Throws a C++ exception from inside the call instead of an automation::Error. The
             // report is then just the number and the description: it names no step and no rows,
             // although the first write had already gone through.
             r.duringCall = [](std::string_view member, const std::string& path) {
                 // The test of the member is needed because start-up reads VAR00002 too; without
                 // it the fault would strike there and the round would never begin. The parameter
                 // path hides the function path() of rows.h in here.
                 if (member == runtime_link::kSetVariableValue && path == "VAR00002")
                     throw std::bad_alloc();
             };
         },
         nullptr, nullptr, true, "Run-time error '7':\n\nOut of memory"},
        // The runtime's answer is read in the round's format, as the boxes are:
        // "1,5" is 1.5, which is True.
        {"Set Values: a write's answer read in the round's number format",
         [](MemoryRuntime& r) {
             r.answers["VAR00001"] = std::string("1,5");
             // A round that succeeds gives no report, so the second write is made to fail. That
             // VAR00001 then stands under "Already written" shows that its answer "1,5" was
             // understood; otherwise the round would have stopped at the first write with a type
             // mismatch.
             r.failures.emplace("SetVariableValue VAR00002",
                                automationError("Quendra.Error.ReadOnly: VAR00002 is read-only"));
         },
         nullptr, nullptr, true,
         "Run-time error '440':\n\nAutomation error: Quendra.Error.ReadOnly: VAR00002 is read-only\n\n"
         "Set Values stopped while writing VAR00002.\nAlready written: VAR00001.\n"
         "Not written: " +
             pathsOf(1) + ".",
         automation::NumberFormat{",", "."}},
        {"Set Values: no answer to the second write",
         [](MemoryRuntime& r) { r.failures.emplace("SetVariableValue VAR00002", noAnswer("SetVariableValue")); },
         nullptr, nullptr, true,
         noAnswerReport("SetVariableValue") +
             "Set Values stopped while writing VAR00002.\nAlready written: VAR00001.\n"
             "Not confirmed: VAR00002 (Quendra did not answer, so it may or may not hold the new value).\n"
             "Not written: " +
             pathsOf(2) + ".\n\n" + advice(Finding::TimedOut)},
        {"Set Values: no answer to the last write",
         [](MemoryRuntime& r) { r.failures.emplace("SetVariableValue " + lastPath(), noAnswer("SetVariableValue")); },
         nullptr, nullptr, true,
         noAnswerReport("SetVariableValue") + "Set Values stopped while writing " + lastPath() + ".\n" +
             "Already written: " + pathsOf(0, kRows - 1) + ".\n" + "Not confirmed: " + lastPath() +
             " (Quendra did not answer, so it may or may not hold the new value).\n\n" + advice(Finding::TimedOut)},
        // A write whose call returned was carried out, whatever it answered.
        {"Set Values: the first write answered with a text",
         [](MemoryRuntime& r) { r.answers["VAR00001"] = std::string("OK"); }, nullptr, nullptr, true,
         "Run-time error '13':\n\nType mismatch\n\n"
         "Set Values stopped while writing VAR00001.\n"
         "Written; its answer was not understood: VAR00001 (Quendra took the new value but did not answer True or "
         "False).\n"
         "Not written: " +
             pathsOf(1) + "."},
        {"Set Values: the third write answered Null",
         [](MemoryRuntime& r) { r.answers["ChildPrj\\VAR00001"] = automation::Null{}; }, nullptr, nullptr, true,
         "Run-time error '94':\n\nInvalid use of Null\n\n"
         "Set Values stopped while writing ChildPrj\\VAR00001.\nAlready written: VAR00001, VAR00002.\n"
         "Written; its answer was not understood: ChildPrj\\VAR00001 (Quendra took the new value but did not answer "
         "True or False).\n"
         "Not written: " +
             pathsOf(3) + "."},
        {"Set Values: the last write answered with an object",
         [](MemoryRuntime& r) { r.answers[lastPath()] = std::make_shared<MemoryDatabase>(r); }, nullptr, nullptr, true,
         "Run-time error '13':\n\nType mismatch\n\n"
         "Set Values stopped while writing " +
             lastPath() + ".\nAlready written: " + pathsOf(0, kRows - 1) +
             ".\nWritten; its answer was not understood: " + lastPath() +
             " (Quendra took the new value but did not answer True or False)."},
        // Advice only where the panel found out itself what it says.
        {"start-up: a 462 that the runtime raised itself",
         [](MemoryRuntime& r) {
             // Has the same number as serverUnavailable() but is built from a number and a text
             // alone, so the report shows that text and no advice. Advice depends on the finding
             // and not on the number 462.
             r.failures.emplace("GetVariableValue VAR00002", automation::Error(kServerUnavailable, "Busy elsewhere"));
         },
         nullptr, nullptr, false,
         "Run-time error '462':\n\nBusy elsewhere\n\n"
         "Start-up stopped while reading VAR00002.\nNothing was written."},
        {"Set Values: the runtime let go of the object",
         [](MemoryRuntime& r) { r.failures.emplace("SetVariableValue VAR00002", disconnected()); }, nullptr, nullptr,
         true,
         "Run-time error '462':\n\nThe remote server machine does not exist or is unavailable\n\n"
         "Set Values stopped while writing VAR00002.\nAlready written: VAR00001.\n"
         "Not written: " +
             pathsOf(1) + ".\n\n" + advice(Finding::Disconnected)},
        // A runtime that refuses the lookup is there: not the absence message.
        {"start-up: the lookup refused",
         [](MemoryRuntime& r) {
             // One error for each identifier, in the order they are asked for. "Not running" under
             // the first does not end the search, and the report names the second identifier with
             // its error; the third error does not appear.
             failEveryLookup(r, {notRunning(), automationError("0x80010001 (Call was rejected by callee.)"),
                                 automationError("0x80004005 (Unspecified error)")});
         },
         nullptr, nullptr, false,
         "Run-time error '440':\n\nAutomation error: 0x80010001 (Call was rejected by callee.)\n\n"
         "Start-up stopped while looking for Quendra as Quendra.Document.10.2: the lookup failed, so Kesmira cannot "
         "tell whether Quendra is running.\nNothing was written."},
    };
    return cases;
}

// The first start-up case and the first "Set Values" case: what a window
// adds to the panel's report, its box before and after it is shown.
inline std::vector<const ReportCase*> windowReportCases()
{
    std::vector<const ReportCase*> chosen;
    // Start-up comes first in the result, then "Set Values".
    for (const bool setValues : {false, true}) {
        for (const ReportCase& row : reportCases()) {
            if (row.setValues == setValues) {
                // row is a reference into the static table, so the pointer stays valid until the
                // program ends. Were row a copy, the pointer would dangle after this pass of the
                // loop.
                chosen.push_back(&row);
                // Leaves only the inner loop, so one case is taken for each value of setValues and
                // the search starts again from the top for the next.
                break;
            }
        }
    }
    // Holds two pointers as the table stands: the value 40000 that overflows at start-up, and the
    // text "x" in Text3. A kind without a case would simply be absent, so don't rely on an index
    // without checking the size.
    return chosen;
}

}  // namespace tests::support
