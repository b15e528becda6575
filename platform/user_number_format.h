#pragma once

#include "automation/number_format.h"

namespace platform {

// The number format of the user's regional settings, as the operating system
// gives it to every program.
automation::NumberFormat userNumberFormat();

}  // namespace platform
