#pragma once

#include <stdexcept>

namespace quendra_sim {

// A command line that the stand-in cannot run with; what() is one line.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace quendra_sim
