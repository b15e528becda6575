#pragma once

#include <ole2.h>
#include <windows.h>

#include "automation/com/unique_variant.h"
#include "quendra_sim/value.h"

namespace quendra_sim::com {

// A variable's value as a VARIANT: VT_BOOL, VT_I2, VT_I4, VT_I8, VT_R8,
// VT_BSTR, VT_UI1, VT_UI2, VT_UI4, VT_UI8, VT_ARRAY|VT_BSTR for a list,
// VT_NULL, VT_EMPTY, VT_ERROR (DISP_E_PARAMNOTFOUND), and for an object a
// new reference to `object`.
automation::com::unique_variant toVariant(const Value& value, IDispatch* object);

}  // namespace quendra_sim::com
