#pragma once

#include <dbus/dbus.h>

#include "quendra_sim/value.h"

namespace quendra_sim {

// Appends the value as a D-Bus variant: b, n, i, x, d, s, y, q, u, t or as.
// False when libdbus runs out of memory, or for Null and Empty, which have no
// D-Bus form.
bool appendVariant(DBusMessageIter& into, const Value& value);

}  // namespace quendra_sim
