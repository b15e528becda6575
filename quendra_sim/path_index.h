#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "quendra_sim/command_line.h"

namespace quendra_sim {

// Finds variables by path in a vector that the caller owns: a flat table of
// indices into it (open addressing, at most half full), so that a million
// variables are indexed with one allocation rather than one per path.
class PathIndex {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Room for `count` paths.
    explicit PathIndex(std::size_t count);

    // The slot for `path`: the index of the variable holding it, or kNone,
    // to be set to the index of a variable added with that path. Every index
    // set must stay valid in `variables` for as long as the slots are used.
    std::size_t& slot(std::string_view path, const std::vector<Variable>& variables);

private:
    std::vector<std::size_t> slots_;
    std::size_t mask_ = 0;
};

}  // namespace quendra_sim
