#pragma once

#include <cstddef>

#include "automation/error.h"
#include "exchange/variable_binding.h"

namespace exchange {

// The step of a row that failed.
enum class Step {
    Reading,          // asking the runtime for the variable
    ConvertingValue,  // turning the value read into the box's text
    ConvertingText,   // turning the box's text into a 16-bit integer
    Writing,          // handing the integer to the runtime
};

// An error of the runtime or of a conversion, with the row and step it
// happened in and how far a write had come. It keeps the cause's number and
// description, so it is reported as the cause is.
class RowError : public automation::Error {
public:
    RowError(const automation::Error& cause, Step step, std::size_t row, std::size_t rowsWritten)
        : automation::Error(cause), step_(step), row_(row), rowsWritten_(rowsWritten)
    {
    }

    Step step() const noexcept { return step_; }
    std::size_t row() const noexcept { return row_; }
    const VariableBinding& binding() const noexcept { return kBindings[row_]; }
    // The rows before this one in kBindings were written and confirmed by
    // the runtime; none after the failing row were sent.
    std::size_t rowsWritten() const noexcept { return rowsWritten_; }

private:
    Step step_;
    std::size_t row_;
    std::size_t rowsWritten_;
};

}  // namespace exchange
