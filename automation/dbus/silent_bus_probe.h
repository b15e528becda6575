#pragma once

#include <cstdint>
#include <vector>

namespace automation::dbus {

class BusConnection;

// Asks the bus daemon, on an open connection, whether it still answers,
// without going through libdbus: every step is a plain system call on the
// connection's socket, so it may be taken from a signal handler while the
// thread it interrupted is anywhere, libdbus included, as long as nothing
// else uses this connection meanwhile.
//
// Each step sends the daemon one GetId, made and serialized beforehand, and
// the next step finds whether the daemon has written anything to the panel
// since, by the bytes waiting on the socket (FIONREAD): nothing is read, so
// whatever arrived stays there for libdbus. The question carries a serial
// that libdbus does not give on this connection before four billion calls,
// so that its late answer is never taken for the answer to one of the
// panel's calls: the connection drops it as it drops every late answer.
class SilentBusProbe {
public:
    // Nothing is sent yet. Not usable when the connection is not open.
    explicit SilentBusProbe(BusConnection& bus);

    bool usable() const { return socket_ >= 0 && !question_.empty(); }

    // One step: false when the daemon has written nothing since the last
    // question was sent, or did not take the next one in full; otherwise
    // the next question is sent. Safe in a signal handler.
    bool stillAnswers() noexcept;

private:
    int socket_ = -1;
    std::vector<char> question_;
    bool asked_ = false;
    int waitingWhenAsked_ = 0;
};

}  // namespace automation::dbus
