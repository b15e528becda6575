#pragma once

#include <QVariant>

#include "quendra_sim/value.h"

namespace sim {

// The value as the D-Bus variant carries it: b, n, i, x, d, s, y, q, u, t, as.
QVariant toWire(const Value& value);

}  // namespace sim
