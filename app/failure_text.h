#pragma once

// The words of a failure report. The first lines are fixed, for scripts and
// tests that read them: "Run-time error 'N':", a blank line, the
// description. After them come paragraphs for the operator: where it
// happened, what was already written, and what to do next.

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "app/failure_report.h"
#include "automation/error.h"
#include "exchange/row_error.h"

namespace app {

struct FailureTexts {
    std::string box;
    std::string standardError;
};

// Both texts of the report of an error (call from a catch block, or with a
// captured exception).
FailureTexts failureTexts(std::exception_ptr error);

// Where a round stopped on a row, as its report says it: "Set Values stopped
// while writing VAR00002."
std::string whereItStopped(const exchange::RowError& error);

// What a report advises the operator to do after an error of a finding the
// panel made itself; empty for the rest.
std::string_view adviceFor(automation::Error::Finding finding);

// A text as a report shows it: escaped into one line, and cut after
// `characters` characters, followed by `cutMark` when it was cut.
std::string shownInOneLine(std::string_view text, std::size_t characters, std::string_view cutMark);

}  // namespace app
