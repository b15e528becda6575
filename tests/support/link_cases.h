#pragma once

// What RuntimeLink finds against the stand-in, the same for the D-Bus and
// the COM backend: which runtime it attaches to when several run, and what
// each value the stand-in can hold becomes once read. Each platform's test
// runs it against its own quendra-sim.

#include <cstdio>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "automation/variant.h"

namespace tests::support {

struct AttachOrderCase {
    const char* name;
    std::vector<std::string> running;  // the class identifiers served, in the order started
    std::string winner;
};

inline const std::vector<AttachOrderCase>& attachOrderCases()
{
    static const std::vector<AttachOrderCase> cases = {
        {"only 11.0", {"Quendra.Document.11.0"}, "Quendra.Document.11.0"},
        {"10.1 and 10.2", {"Quendra.Document.10.2", "Quendra.Document.10.1"}, "Quendra.Document.10.1"},
        {"10.2 and 11.0", {"Quendra.Document.11.0", "Quendra.Document.10.2"}, "Quendra.Document.10.2"},
    };
    return cases;
}

// A value read, as one backend gives it: the wire type it travels as, the
// kind it is read as and its value as shownValue() writes it. No wire type:
// the backend's contract has no form for the value.
struct WireSeen {
    const char* wire;
    const char* kind;
    const char* shown;
};

struct WireCase {
    const char* stored;  // as the stand-in's VAR00001=...
    WireSeen bus;
    WireSeen com;
};

inline const std::vector<WireCase>& wireCases()
{
    static const std::vector<WireCase> cases = {
        {"true", {"b", "Boolean", "1"}, {"VT_BOOL", "Boolean", "1"}},
        {"-5", {"n", "Integer", "-5"}, {"VT_I2", "Integer", "-5"}},
        {"40000", {"i", "Long", "40000"}, {"VT_I4", "Long", "40000"}},
        {"5000000000", {"x", "LongLong", "5000000000"}, {"VT_I8", "LongLong", "5000000000"}},
        {"3.75", {"d", "Double", "3.75"}, {"VT_R8", "Double", "3.75"}},
        {"text:12", {"s", "String", "12"}, {"VT_BSTR", "String", "12"}},
        {"text:Grüße €", {"s non-ASCII", "String", "Grüße €"}, {"VT_BSTR non-ASCII", "String", "Grüße €"}},
        {"byte:200", {"y", "Integer", "200"}, {"VT_UI1", "Integer", "200"}},
        {"uint16:65535", {"q", "Long", "65535"}, {"VT_UI2", "Long", "65535"}},
        {"uint32:4294967295", {"u", "LongLong", "4294967295"}, {"VT_UI4", "LongLong", "4294967295"}},
        // Beyond LongLong: the nearest Double over the bus, the digits as a
        // text through COM.
        {"uint64:18446744073709551615",
         {"t", "Double", "1.8446744073709552e+19"},
         {"VT_UI8", "String", "18446744073709551615"}},
        {"null:", {nullptr, nullptr, nullptr}, {"VT_NULL", "Null", ""}},
        {"empty:", {nullptr, nullptr, nullptr}, {"VT_EMPTY", "Empty", ""}},
    };
    return cases;
}

// A value as the tables write it: numbers in full, a Boolean as 1 or 0,
// and nothing for a value without content (Empty, Null, an object).
inline std::string shownValue(const automation::Variant& value)
{
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "1" : "0";
            } else if constexpr (std::is_floating_point_v<T>) {
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "%.17g", double(v));
                return buffer;
            } else if constexpr (std::is_arithmetic_v<T>) {
                return std::to_string(v);
            } else {
                return "";
            }
        },
        value);
}

}  // namespace tests::support
