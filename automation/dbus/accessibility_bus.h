#pragma once

#include <chrono>

namespace automation::dbus {

class BusConnection;

// A bus answers a connection and its Hello, or a question, in milliseconds
// on a healthy desktop; one that takes longer than this is taken to be
// silent, and so of no use to the toolkit.
inline constexpr std::chrono::milliseconds kAccessibilityBound{500};

// The accessibility bus, as a toolkit's bridge finds it: the address in
// AT_SPI_BUS_ADDRESS when one is set, else the one that the owner of
// org.a11y.Bus on the session bus gives. The bridge connects to it on the
// main thread, and asks that owner, without a limit a program can set.
//
// True when what the bridge would use answers within `bound` at each step,
// or when there is nothing it would use: the owner answers whether
// accessibility is on, and when it is (or the bridge is `alwaysOn`) the bus
// it names, or the one set, accepts a connection, authenticates it and
// answers its Hello. False when some step does not answer. `session` is the
// panel's own connection, or null when the toolkit is kept off the session
// bus.
bool accessibilityBusAnswers(BusConnection* session, bool alwaysOn, std::chrono::milliseconds bound);

// Opens `session` not past `deadline`, as BusConnection::connect does, and
// checks the accessibility bus as above. The launcher's first question goes
// out with the connection's Hello, so that it costs the start no round trip
// of its own.
struct SessionStart {
    bool connected = false;
    bool accessibilityAnswers = true;
};
SessionStart connectCheckingAccessibility(BusConnection& session, std::chrono::steady_clock::time_point deadline,
                                          bool alwaysOn, std::chrono::milliseconds bound);

}  // namespace automation::dbus
