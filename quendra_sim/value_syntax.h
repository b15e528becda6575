#pragma once

#include <string_view>

#include "quendra_sim/value.h"

namespace quendra_sim {

// A value as written on the command line. Without a prefix its form decides:
//   an integer ("12", "-5", "+7")   Int16 if it fits, else Int32, else Int64;
//                                   beyond Int64 it is an error
//   a number with "." or exponent   Double ("3.75", "1e3", ".5"); "." is the
//                                   only decimal separator; out of range is an error
//   true / false, in any case       Boolean
//   anything else, "" too           Text, exactly as given (nothing trimmed)
// A prefix forces the kind: "text:", "int16:", "int32:", "int64:", "double:"
// (also "inf", "nan"), "bool:" (true/false in any case), and the wire-only
// "byte:", "uint16:", "uint32:", "uint64:" and "array:" (a one-element text
// array), and "null:", "empty:", "error:" and "object:" with nothing after
// them, which only the COM stand-in serves (the D-Bus contract has no such values; the Linux
// stand-in refuses them). Prefixes are lower case. A prefixed value that
// does not parse or does not fit raises UsageError.
Value parseValue(std::string_view text);

}  // namespace quendra_sim
