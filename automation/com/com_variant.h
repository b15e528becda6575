#pragma once

#include <ole2.h>
#include <windows.h>

#include <string>
#include <string_view>

#include "automation/com/unique_variant.h"
#include "automation/variant.h"

namespace automation::com {

// The automation value of a VARIANT that `member` answered. By-reference
// VARIANTs are read through. Currency, Date and Decimal become the text the
// platform writes for them in the user's locale, and an unsigned 64-bit
// value beyond LongLong the text of its digits: that is what the panel
// shows, and numeric text still converts exactly. A VARIANT type with no
// automation value raises Type mismatch (13).
Variant fromVariant(const VARIANT& value, std::string_view member);

// The VARIANT of an automation value. Only an object of this backend (or
// Nothing) can be passed; any other raises Type mismatch.
unique_variant toVariant(const Variant& value);

// A VT_BYREF VARIANT that points into `held`, of the held type: an Integer
// gives VT_I2 | VT_BYREF. Empty and Null give VT_VARIANT | VT_BYREF. It owns
// nothing, so `held` must outlive it.
VARIANT referenceTo(VARIANT& held);

// "VT_I2", "VT_ARRAY|VT_BSTR", "VT_I2|VT_BYREF", "VT_0x0049".
std::string vtName(VARTYPE type);

}  // namespace automation::com
