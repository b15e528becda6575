#pragma once

#include <string_view>

namespace app {

// Writes text to standard error and flushes it. A write that fails (a
// closed pipe, a full disk) is ignored: the report must still reach the
// screen, and on a closed pipe the program must not die of SIGPIPE.
void writeToStandardError(std::string_view text) noexcept;

}  // namespace app
