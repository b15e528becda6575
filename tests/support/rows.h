#pragma once

// The rows of the binding table and the window's controls as the tests name
// them, so that a row added to the tables changes no expected text: the
// paths from a row on, as a report lists them, the count of rows, and the
// order in which Tab visits the controls.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "app/form_layout.h"
#include "exchange/variable_binding.h"

namespace tests::support {

inline constexpr std::size_t kRows = exchange::kBindings.size();

// The paths of rows first to end - 1 (0 is the first row), separated as a
// report separates them: "VAR00002, ChildPrj\VAR00001".
inline std::string pathsOf(std::size_t first, std::size_t end = kRows)
{
    std::string joined;
    for (std::size_t row = first; row < end; ++row)
        joined.append(joined.empty() ? "" : ", ").append(exchange::kBindings[row].path);
    return joined;
}

inline std::string path(std::size_t row) { return std::string(exchange::kBindings.at(row).path); }
inline std::string box(std::size_t row) { return std::string(exchange::kBindings.at(row).textBox); }
inline std::string lastPath() { return path(kRows - 1); }
inline std::string rowCount() { return std::to_string(kRows); }

// The controls that take the focus, in the order Tab visits them from the
// first.
inline std::vector<std::string> tabOrder()
{
    std::vector<const app::ControlSpec*> taking;
    for (const app::ControlSpec& entry : app::kControls)
        if (entry.focusOrder > 0)
            taking.push_back(&entry);
    std::ranges::sort(taking, {}, &app::ControlSpec::focusOrder);
    std::vector<std::string> names;
    for (const app::ControlSpec* entry : taking)
        names.emplace_back(entry->name);
    return names;
}

}  // namespace tests::support
