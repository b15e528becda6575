#pragma once

#include <array>
#include <string_view>

namespace exchange {

enum class ReadMode {
    IntegerRead,  // shown as the 16-bit integer the value converts to
    PlainRead,    // shown in the value's own text form
};

struct VariableBinding {
    std::string_view textBox;
    std::string_view path;
    ReadMode mode;
};

inline constexpr std::array<VariableBinding, 4> kBindings = {{
    {"Text1", "VAR00001", ReadMode::IntegerRead},
    {"Text2", "VAR00002", ReadMode::IntegerRead},
    {"Text3", "ChildPrj\\VAR00001", ReadMode::PlainRead},
    {"Text4", "ChildPrj\\VAR00002", ReadMode::PlainRead},
}};

}  // namespace exchange
