#pragma once

#include <string>
#include <string_view>

#include "quendra_sim/usage_error.h"

namespace quendra_sim {

// What only the COM stand-in does: serve Null and Empty, which the D-Bus
// contract has no form for, and freeze itself after a number of writes, at
// a point a test outside could not hit in time.
#ifdef _WIN32
inline constexpr bool kComStandIn = true;
#else
inline constexpr bool kComStandIn = false;
#endif

// Raises UsageError for `what` in any other stand-in.
inline void requireComStandIn(std::string_view what)
{
    if (!kComStandIn)
        throw UsageError(std::string(what) + " is for quendra-sim.exe only");
}

}  // namespace quendra_sim
