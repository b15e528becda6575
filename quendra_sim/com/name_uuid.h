#pragma once

#include <ole2.h>
#include <windows.h>

#include <string>
#include <string_view>

namespace quendra_sim::com {

// The name-based (version 5, SHA-1) UUID of a class identifier's UTF-8
// text in the stand-in's own namespace, aa75c568-d124-4812-a8d1-6ea72513c155:
// the same class identifier always gets the same CLSID, on every machine.
// Raises std::runtime_error when the system cannot hash.
GUID classIdUuid(std::string_view classId);

// "{12345678-9ABC-DEF0-1234-56789ABCDEF0}".
std::string guidText(const GUID& guid);

}  // namespace quendra_sim::com
