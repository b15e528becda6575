#pragma once

#include <exception>
#include <string>

namespace app {

// What the operator is told of an error that ended the program.
struct FailureReport {
    int number;
    std::string description;

    // "Run-time error '13':" over "Type mismatch", as the platform words it.
    std::string text() const;
};

// The report for the exception being handled (call from a catch block).
FailureReport reportOf(std::exception_ptr error);

}  // namespace app
