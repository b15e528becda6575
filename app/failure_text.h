#pragma once

// The words of a failure report. The first lines are fixed, for scripts and
// tests that read them: "Run-time error 'N':", a blank line, the
// description. After them come paragraphs for the operator: where it
// happened, what was already written, and what to do next.

#include <exception>
#include <string>

#include "app/failure_report.h"

namespace app {

struct FailureTexts {
    std::string box;
    std::string standardError;
};

// Both texts of the report of an error (call from a catch block, or with a
// captured exception).
FailureTexts failureTexts(std::exception_ptr error);

}  // namespace app
