#pragma once

// How the runtime's contract maps onto the D-Bus session bus: the bus name a
// class identifier is registered under, and the objects' paths and
// interfaces. The contract itself (members, errors) is not the bus's; it
// lives in runtime_link/contract.h.

#include <string>
#include <string_view>

namespace automation::dbus {

// The object that a runtime registers as its active object, and the
// interfaces of it and of its real-time database.
inline constexpr std::string_view kDocumentPath = "/Quendra/Document";
inline constexpr std::string_view kDocumentInterface = "Quendra.Document";
inline constexpr std::string_view kRealTimeDbInterface = "Quendra.RealTimeDB";

// The well-known bus name under which a class identifier is registered:
// each "."-separated element keeps A-Z, a-z, 0-9 and "_", every other
// character becomes "_", and an element that starts with a digit gets a
// leading "_". "Quendra.Document.10.1" becomes "Quendra.Document._10._1".
inline std::string busNameForClassId(std::string_view classId)
{
    std::string name;
    bool elementStart = true;
    for (char c : classId) {
        if (c == '.') {
            name += '.';
            elementStart = true;
            continue;
        }
        const bool digit = c >= '0' && c <= '9';
        const bool word = digit || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (elementStart && digit)
            name += '_';
        name += word ? c : '_';
        elementStart = false;
    }
    return name;
}

}  // namespace automation::dbus
