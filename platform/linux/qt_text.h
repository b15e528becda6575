#pragma once

// UTF-8 inside the program, QString at the toolkit's boundary. (In namespace
// platform, not platform::linux: "linux" is a predefined macro in GNU mode.)

#include <QString>
#include <string_view>

namespace platform {

inline QString toQString(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

}  // namespace platform
