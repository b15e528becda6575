#pragma once

// What the hostile runtime holds in each row of the binding table unless it
// is told otherwise: 12, -5, 4 and 7 in the first four rows, and a row after
// them its own number.

#include <array>
#include <cstddef>
#include <cstdint>

#include "exchange/variable_binding.h"

namespace tests::faults {

inline std::int16_t heldAtStart(std::size_t row)
{
    constexpr std::array<std::int16_t, 4> kFirst = {12, -5, 4, 7};
    return row < kFirst.size() ? kFirst[row] : std::int16_t(row + 1);
}

}  // namespace tests::faults
