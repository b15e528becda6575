#pragma once

// The words of a failure report. The first lines are fixed, for scripts and
// tests that read them: "Run-time error 'N':", a blank line, the
// description. After them come paragraphs for the operator: where it
// happened, what was already written, and what to do next.

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "app/failure_report.h"

namespace app {

enum class ReportMedium {
    Box,            // the runtime's part cut to about kBoxDescriptionLength characters
    StandardError,  // whole
};

// A runtime may send a description of any length; the box shows this many
// characters of it, so that its button stays on screen.
inline constexpr std::size_t kBoxDescriptionLength = 500;

struct FailureTexts {
    std::string box;
    std::string standardError;
};

// Both texts of the report of an error (call from a catch block, or with a
// captured exception).
FailureTexts failureTexts(std::exception_ptr error);

// The paragraphs after the description, for the error being reported.
std::vector<std::string> detailsOf(std::exception_ptr error);

std::string reportText(const FailureReport& report, const std::vector<std::string>& details, ReportMedium medium);

}  // namespace app
