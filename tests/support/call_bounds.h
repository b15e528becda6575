#pragma once

#include "automation/call_bound.h"

namespace tests::support {

// A deadline of `n` call bounds, in the milliseconds that Qt's waits take.
// A deadline in bounds follows the product's own: a step that makes one call
// waits for it at most a bound, and a loaded machine's own delays get a
// bound or more on top.
constexpr int boundsMs(int n) { return n * int(automation::kCallBound.count()); }

}  // namespace tests::support
