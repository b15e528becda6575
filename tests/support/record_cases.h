/*
 * Builds one constant table of test cases on the first call of recordCases() and hands out the
 * same table afterwards. Each case pairs a way to set up the runtime and the boxes with the log
 * records that must follow, so a test can walk the table without knowing the cases. Small local
 * builders fill in the record kinds, and the helpers of rows.h supply the row count and the lists
 * of paths, so these follow the binding table when rows are added at its end. The start values 12,
 * -5, 3.75 and abc of the first four rows are written out in the texts and must match the
 * in-memory runtime.
 */
#pragma once

// The records that the panel's rounds leave in the system's log, the same on
// both platforms: each case arranges the in-memory runtime and the boxes,
// runs Load and, when it types into the boxes, one Set Values, and gives every
// record in order, each with the fields that show what it is about.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "automation/error.h"
#include "platform/system_log.h"
#include "runtime_link/runtime_link.h"
#include "tests/support/memory_runtime.h"
#include "tests/support/rows.h"

namespace tests::support {

// The cases fill this by position, not by field name, so a field moved or put in between changes
// the meaning of the entries below.
struct ExpectedRecord {
    platform::LogKind kind;
    platform::LogLevel level;
    // The message shows the converted value and not the text of the box: " 40 " typed into the
    // second box gives "VAR00002 = 40", while the field TYPED keeps the blanks.
    std::string message;
    // The list may be partial or empty. A name left out means that the case states nothing about
    // that field, whereas a name paired with "" states that it is empty.
    std::vector<std::pair<std::string, std::string>> fields;  // by name; "" is a field left empty
};

struct RecordCase {
    const char* name;
    // An empty std::function throws when it is called, so test it before the call.
    std::function<void(MemoryRuntime&)> arrange;  // null: the runtime as it starts
    bool noRuntime;                               // no runtime at all
    // Texts go to the boxes from the first on. There may be fewer texts than rows, and the boxes
    // left over keep what Load showed. Typing the start value again still counts as a write: "12"
    // over 12 gives a record of its own.
    std::vector<std::string> typed;               // the boxes before Set Values; empty: no Set Values
    // A round that stops at the second row gives two RowSent records and then one RoundEnded, with
    // none for the rows after it. A text that cannot be converted gives a single RoundNotSent even
    // when the boxes before it were good, because no value is sent until the texts are converted.
    std::vector<ExpectedRecord> expected;
};

// The class identifier the in-memory runtime is found by: the first asked for.
inline const std::string kFoundBy = "Quendra.Document.10.1";

inline const std::vector<RecordCase>& recordCases()
{
    using platform::LogKind;
    using platform::LogLevel;
    const auto row = [](std::string message, LogLevel level, std::vector<std::pair<std::string, std::string>> fields) {
        return ExpectedRecord{LogKind::RowSent, level, std::move(message), std::move(fields)};
    };
    // Rounds that finish and rounds that stop at a write both end in this kind of record; the
    // level and RESULT tell them apart.
    const auto round = [](std::string message, LogLevel level,
                          std::vector<std::pair<std::string, std::string>> fields) {
        return ExpectedRecord{LogKind::RoundEnded, level, std::move(message), std::move(fields)};
    };
    // writtenBack uses this without capturing it, which compiles because it is a compile-time
    // constant that is only read by value.
    constexpr LogLevel info = LogLevel::Information;
    const LogLevel warning = LogLevel::Warning;
    // The rows a case types nothing into are written back as Load showed them.
    const auto writtenBack = [&row](std::vector<ExpectedRecord> typed) {
        // The last element of typed is the round's record, so size() - 1 is both the number of row
        // records given and the index of the first row without one. With four row records and six
        // rows, at runs over 4 and 5, and each new record goes in just before the round's record,
        // which therefore stays last. With four rows nothing is added.
        for (std::size_t at = typed.size() - 1; at < kRows; ++at)
            typed.insert(typed.end() - 1, row("Kesmira wrote " + path(at) + " = " + kRowsAtStart[at].shown + " (read " +
                                                  kRowsAtStart[at].shown + " at start): written",
                                              info, {}));
        return typed;
    };
    // The arrange functions stored here capture nothing, so they stay valid after this call
    // returns. The builders above are locals and must not be captured by them; they serve only
    // while the table is built.
    static const std::vector<RecordCase> cases = {
        {"a whole round, and no record of Load",
         nullptr,
         false,
         {"1", " 40 ", "3", "-7"},
         writtenBack({row("Kesmira wrote VAR00001 = 1 (read 12 at start): written", info,
                          {{"VARIABLE", "VAR00001"},
                           {"READ", "12"},
                           {"TYPED", "1"},
                           {"WRITTEN", "1"},
                           {"RESULT", "written"},
                           {"ERROR", ""},
                           {"RUNTIME", kFoundBy}}),
                      row("Kesmira wrote VAR00002 = 40 (read -5 at start): written", info,
                          {{"VARIABLE", "VAR00002"}, {"READ", "-5"}, {"TYPED", " 40 "}, {"WRITTEN", "40"}}),
                      row("Kesmira wrote ChildPrj\\VAR00001 = 3 (read 3.75 at start): written", info,
                          {{"VARIABLE", "ChildPrj\\VAR00001"}, {"READ", "3.75"}, {"WRITTEN", "3"}}),
                      row("Kesmira wrote ChildPrj\\VAR00002 = -7 (read abc at start): written", info,
                          {{"VARIABLE", "ChildPrj\\VAR00002"}, {"READ", "abc"}, {"WRITTEN", "-7"}}),
                      round("Kesmira's Set Values wrote " + rowCount() + " of " + rowCount() + " values", info,
                            {{"RESULT", "written"},
                             {"VARIABLE", ""},
                             {"ERROR", ""},
                             {"WRITTEN_ROWS", pathsOf(0)},
                             {"UNWRITTEN_ROWS", ""},
                             {"RUNTIME", kFoundBy}})})},
        {"a row the runtime refuses",
         [](MemoryRuntime& r) { r.failures.emplace("SetVariableValue VAR00002", automation::Error(5, "Read-only")); },
         false,
         {"12", "-5", "3.75", "7"},
         {row("Kesmira wrote VAR00001 = 12 (read 12 at start): written", info, {{"RESULT", "written"}}),
          row("Kesmira wrote VAR00002 = -5 (read -5 at start): refused (error 5)", warning,
              {{"VARIABLE", "VAR00002"}, {"RESULT", "refused"}, {"ERROR", "5"}}),
          round("Kesmira's Set Values wrote 1 of " + rowCount() +
                    " values, stopping at VAR00002: refused (error 5); not written: " + pathsOf(1),
                warning,
                {{"RESULT", "refused"},
                 {"VARIABLE", "VAR00002"},
                 {"ERROR", "5"},
                 {"WRITTEN_ROWS", "VAR00001"},
                 {"UNWRITTEN_ROWS", pathsOf(1)}})}},
        {"a write not confirmed",
         [](MemoryRuntime& r) { r.failures.emplace("SetVariableValue VAR00001", automation::errors::noAnswer("x")); },
         false,
         {"12", "-5", "3.75", "7"},
         {row("Kesmira wrote VAR00001 = 12 (read 12 at start): not confirmed (error 440)", warning,
              {{"RESULT", "not confirmed"}, {"ERROR", "440"}}),
          round("Kesmira's Set Values wrote 0 of " + rowCount() +
                    " values, stopping at VAR00001: not confirmed (error 440); not written: " + pathsOf(1),
                warning, {{"RESULT", "not confirmed"}, {"WRITTEN_ROWS", ""}})}},
        {"a write whose answer is not understood",
         [](MemoryRuntime& r) { r.answers.emplace("ChildPrj\\VAR00002", std::string("maybe")); },
         false,
         {"1", "2", "3", "4"},
         {row("Kesmira wrote VAR00001 = 1 (read 12 at start): written", info, {}),
          row("Kesmira wrote VAR00002 = 2 (read -5 at start): written", info, {}),
          row("Kesmira wrote ChildPrj\\VAR00001 = 3 (read 3.75 at start): written", info, {}),
          row("Kesmira wrote ChildPrj\\VAR00002 = 4 (read abc at start): written, its answer not understood "
              "(error 13)",
              warning, {{"RESULT", "written"}, {"ERROR", "13"}}),
          round("Kesmira's Set Values wrote 4 of " + rowCount() +
                    " values, stopping at ChildPrj\\VAR00002: written, its answer not understood (error 13)" +
                    (kRows > 4 ? "; not written: " + pathsOf(4) : ""),
                warning, {{"RESULT", "written"}, {"UNWRITTEN_ROWS", pathsOf(4)}})}},
        {"a write to a runtime that is gone",
         [](MemoryRuntime& r) {
             // The key is the member's name, a space and the path. This error says that the call
             // never went out, so the row counts as not written and heads the list of unwritten
             // rows: pathsOf(2) begins with the third row itself.
             r.failures.emplace("SetVariableValue ChildPrj\\VAR00001", automation::errors::serverUnavailable());
         },
         false,
         {"12", "-5", "3.75", "7"},
         {row("Kesmira wrote VAR00001 = 12 (read 12 at start): written", info, {}),
          row("Kesmira wrote VAR00002 = -5 (read -5 at start): written", info, {}),
          row("Kesmira wrote ChildPrj\\VAR00001 = 4 (read 3.75 at start): not written (error 462)", warning,
              {{"RESULT", "not written"}, {"ERROR", "462"}}),
          round("Kesmira's Set Values wrote 2 of " + rowCount() +
                    " values, stopping at ChildPrj\\VAR00001: not written (error 462); not written: " + pathsOf(2),
                warning, {{"RESULT", "not written"}, {"WRITTEN_ROWS", "VAR00001, VAR00002"}})}},
        {"a write to a runtime that went while the call was out",
         [](MemoryRuntime& r) {
             // With sentUnanswered() the same error 462 means that the call had gone out, so the
             // runtime may hold the value. The row becomes "not confirmed" and is in neither list:
             // two rows are written, and the unwritten ones start at pathsOf(3).
             r.failures.emplace("SetVariableValue ChildPrj\\VAR00001",
                                automation::errors::serverUnavailable().sentUnanswered());
         },
         false,
         {"12", "-5", "3.75", "7"},
         {row("Kesmira wrote VAR00001 = 12 (read 12 at start): written", info, {}),
          row("Kesmira wrote VAR00002 = -5 (read -5 at start): written", info, {}),
          row("Kesmira wrote ChildPrj\\VAR00001 = 4 (read 3.75 at start): not confirmed (error 462)", warning,
              {{"RESULT", "not confirmed"}, {"ERROR", "462"}}),
          round("Kesmira's Set Values wrote 2 of " + rowCount() +
                    " values, stopping at ChildPrj\\VAR00001: not confirmed (error 462); not written: " + pathsOf(3),
                warning, {{"RESULT", "not confirmed"}, {"WRITTEN_ROWS", "VAR00001, VAR00002"}})}},
        {"a text that is no number: nothing sent, the text escaped",
         nullptr,
         false,
         {"1", "4\n0\u202E", "3", "4"},
         {{LogKind::RoundNotSent,
           info,
           "Kesmira sent nothing: Set Values stopped while converting the text of VAR00002. Type mismatch (error 13)",
           {{"VARIABLE", "VAR00002"},
            {"TYPED", "4\\n0\\u202E"},
            {"ERROR", "13"},
            {"REASON", "Type mismatch"},
            {"RUNTIME", kFoundBy}}}}},
        {"a long text is cut",
         nullptr,
         false,
         {"1", "2", "3", std::string(300, 'x')},
         {{LogKind::RoundNotSent,
           info,
           "Kesmira sent nothing: Set Values stopped while converting the text of VAR00002 (Child). Type mismatch "
           "(error 13)",
           {{"TYPED", std::string(200, 'x') + " [... cut]"}}}}},
        {"a start-up that stops while reading",
         [](MemoryRuntime& r) { r.failures.emplace("GetVariableValue VAR00002", automation::Error(5, "Refused")); },
         false,
         {},
         {{LogKind::StartUpFailed,
           warning,
           "Kesmira: Start-up stopped while reading VAR00002. (error 5)",
           {{"VARIABLE", "VAR00002"},
            {"ERROR", "5"},
            {"REASON", "Start-up stopped while reading VAR00002."},
            {"RUNTIME", kFoundBy}}}}},
        {"a lookup that fails",
         [](MemoryRuntime& r) {
             // The errors stand in the order of the identifiers asked for. The first one is a real
             // failure, not a mere "not running", so start-up reports error 70 with the first
             // identifier instead of finding no runtime.
             failEveryLookup(r, {automation::Error(70, "Permission denied"), notRunning(), notRunning()});
         },
         false,
         {},
         {{LogKind::StartUpFailed,
           warning,
           "Kesmira: Start-up stopped while looking for Quendra as Quendra.Document.10.1. (error 70)",
           {{"VARIABLE", ""}, {"ERROR", "70"}, {"RUNTIME", kFoundBy}}}}},
        {"no runtime at all",
         nullptr,
         true,
         {},
         {{LogKind::StartUpFailed,
           info,
           "Kesmira found no running Quendra at start-up",
           {{"ERROR", ""}, {"REASON", std::string(runtime_link::kAbsenceMessage)}, {"RUNTIME", ""}}}}},
    };
    return cases;
}

}  // namespace tests::support
