#pragma once

namespace automation::com {

// COM for the life of the program, in a single-threaded apartment: calls
// into the thread arrive as window messages, so the thread must pump them.
// Construct it first in main and let it go last.
class Apartment {
public:
    Apartment();
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
    ~Apartment();
};

}  // namespace automation::com
