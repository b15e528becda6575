#pragma once

#include "automation/number_format.h"
#include "exchange/text_field.h"
#include "runtime_link/runtime_link.h"

namespace exchange {

// Fills the four boxes from the runtime. Every read and conversion is made
// before the first box is set, so a failure leaves every box untouched.
void ReadAll(runtime_link::RuntimeLink& link, TextFields& boxes, const automation::NumberFormat& format);

// Writes the four boxes back as 16-bit integers. Every text is converted
// before the first write; a failed write leaves the rows before it written
// and the rows after it unwritten.
void WriteAll(runtime_link::RuntimeLink& link, TextFields& boxes, const automation::NumberFormat& format);

}  // namespace exchange
