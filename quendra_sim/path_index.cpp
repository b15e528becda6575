/*
 * Hashes a path to a slot and probes onward from there; the caller writes the index into a free
 * slot.
 */
#include "quendra_sim/path_index.h"

#include <functional>

namespace quendra_sim {

PathIndex::PathIndex(std::size_t count)
{
    std::size_t capacity = 8;
    // Count 5 gives 16 slots: a power of two for the mask, with free ones to end a probe.
    while (capacity < 2 * count)
        capacity *= 2;
    slots_.assign(capacity, kNone);
    mask_ = capacity - 1;
}

std::size_t& PathIndex::slot(std::string_view path, const std::vector<Variable>& variables)
{
    std::size_t at = std::hash<std::string_view>{}(path)&mask_;
    while (slots_[at] != kNone && variables[slots_[at]].path != path)
        at = (at + 1) & mask_;
    return slots_[at];
}

}  // namespace quendra_sim
