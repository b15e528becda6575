#pragma once

#include <string_view>

namespace app::qt {

// Whether the environment variable is set to something, not empty: the
// toolkit treats an empty one as unset.
bool isSet(const char* variable);

// Whether every platform in `platforms`, a list as QT_QPA_PLATFORM holds it
// ("name:option:...;name..."), is the toolkit's offscreen one. The toolkit
// tries the entries in turn, skipping empty ones, matches each name without
// regard to case, and takes the first whose plugin loads: when all of them
// are offscreen, the window can only be offscreen or not come at all. An
// empty list is false: the toolkit then picks a display's platform itself.
bool onlyOffscreen(std::string_view platforms);

// The offscreen platform starts no accessibility bridge: it never connects
// to the accessibility bus nor asks the session bus for one. The panel takes
// no toolkit options (-platform is a usage error), so the environment alone
// chooses the platform.
bool toolkitStartsAccessibilityBridge();

// Whether the toolkit may open D-Bus connections of its own as it starts.
// Its accessibility bridge does; so, on every platform, offscreen too, may a
// plugin that the environment names: an input method's (ibus connects to
// its own bus, or through the portal to the session bus) and a platform
// theme's (a desktop portal's theme asks the portal). Offscreen with neither
// named, it opens none: the process has one connection, the panel's.
bool toolkitOpensBusConnections();

}  // namespace app::qt
