#pragma once

namespace automation::com {

// COM for the life of the program; construct it first in main and let it go
// last.
//
// A server serves from a single-threaded apartment: calls into the thread
// arrive as window messages, so the thread must pump them. A caller joins
// the multithreaded apartment, where its calls run on the call thread
// (call_thread.h) and any thread may hold the objects they answer; its end
// waits a moment for the releases still queued there.
class Apartment {
public:
    enum class Kind { Server, Caller };

    explicit Apartment(Kind kind);
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
    ~Apartment();

private:
    Kind kind_;
};

}  // namespace automation::com
