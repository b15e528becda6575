#pragma once

#include <cstdint>
#include <string>

#include "automation/number_format.h"
#include "automation/variant.h"

namespace automation {

// The platform's standard conversions of an automation value. Each raises an
// Error: Overflow (6), Type mismatch (13) or Invalid use of Null (94).
std::int16_t toInt16(const Variant& value, const NumberFormat& format);
std::string toText(const Variant& value, const NumberFormat& format);
bool toBoolean(const Variant& value, const NumberFormat& format);

}  // namespace automation
