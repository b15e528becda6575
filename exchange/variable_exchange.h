#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "automation/number_format.h"
#include "exchange/text_field.h"
#include "exchange/variable_binding.h"
#include "runtime_link/runtime_link.h"

namespace exchange {

// Fills the four boxes from the runtime. Every read and conversion is made
// before the first box is set, so a failure leaves every box untouched.
void ReadAll(runtime_link::RuntimeLink& link, TextFields& boxes, const automation::NumberFormat& format);

// What a write took from the boxes, row by row, as far as it came: each
// box's text as it was read, and the integer it became.
struct WriteTrace {
    std::array<std::string, kBindings.size()> typed;
    std::array<std::optional<std::int16_t>, kBindings.size()> values;
};

// Writes the four boxes back as 16-bit integers. Every text is converted
// before the first write; a failed write leaves the rows before it written
// and the rows after it unwritten. `trace`, when given, keeps what was
// taken from the boxes, also when the write fails.
void WriteAll(runtime_link::RuntimeLink& link, TextFields& boxes, const automation::NumberFormat& format,
              WriteTrace* trace = nullptr);

}  // namespace exchange
