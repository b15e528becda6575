#pragma once

#include <optional>

namespace app::qt {

// The exit code when there is no display to show the window on.
inline constexpr int kNoDisplayExitCode = 69;

// Without a display the toolkit can only abort. With neither DISPLAY nor
// WAYLAND_DISPLAY set, and no platform chosen by QT_QPA_PLATFORM, this
// prints one line on standard error that says so and what to set, and
// gives the exit code. Otherwise it gives nothing, and a display that the
// toolkit then fails to open ends the program the same way, after the
// toolkit's own lines.
std::optional<int> endWithoutDisplay();

}  // namespace app::qt
