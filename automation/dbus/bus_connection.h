#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "automation/dbus/bus_owners.h"

namespace automation::dbus {

// The bus daemon's own name and object.
inline constexpr std::string_view kBusName = "org.freedesktop.DBus";
inline constexpr std::string_view kBusPath = "/org/freedesktop/DBus";

// The signal that interrupts a connect at its deadline, sent by a timer to
// the connecting thread only. Termination signals are the program's own
// business, so it is none of them.
inline constexpr int kConnectTimerSignal = SIGALRM;

// The panel's own connection to the user's session bus (or to another bus
// it names), used only from the thread that calls, one thread at a time. Every call is sent and its reply awaited right
// here: no thread of its own, no main loop. Whatever else arrives meanwhile (a late reply, a signal, a method call from
// some other client) is dealt with at once and forgotten, so it can neither hold memory nor hide the reply.
class BusConnection {
public:
    BusConnection() = default;
    // A bus at this address, not the session bus.
    explicit BusConnection(std::string address) : address_(std::move(address)) {}
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    enum class Outcome { Answered, TimedOut, Disconnected };
    struct Exchange {
        Outcome outcome;
        unique_message reply;  // a method return or an error, when answered
    };

    // Sends a method call without auto-start and waits for its reply, but not
    // past `bound` from now. Opens the connection first if needed; a bus that
    // cannot be reached, or that has once failed to answer, is Disconnected.
    Exchange exchange(DBusMessage* call, std::chrono::milliseconds bound);

    // Opens the connection now, if it is not open: connects, authenticates
    // and says Hello, not past `deadline`. False when the bus cannot be
    // reached or does not answer in time; it is then given up.
    bool connect(std::chrono::steady_clock::time_point deadline);

    // As connect(), and when the connection is opened here, `alongside` is
    // sent right behind Hello, before Hello's answer is awaited: its answer,
    // taken with answerTo(), then costs no round trip of its own. `serial`
    // is its serial, or 0 when it was not sent.
    bool connect(std::chrono::steady_clock::time_point deadline, DBusMessage* alongside, std::uint32_t& serial);

    // The answer to a call sent before, from `from` or from the bus, waited
    // for not past `bound` from now.
    Exchange answerTo(std::uint32_t serial, const char* from, std::chrono::milliseconds bound);

    // Asks the bus a question of its own (GetId) and waits for the answer
    // until `deadline`. True when it answered; a bus that does not is given
    // up, as below.
    bool answers(std::chrono::steady_clock::time_point deadline);

    // The bus has failed to answer a call of its own: it is given up, and
    // every later exchange is Disconnected at once.
    void giveUp();

    // The open connection's socket, or -1: for a watch that must not go
    // through libdbus (automation/dbus/silent_bus_probe.h).
    int socket() const;

private:
    bool open(std::chrono::steady_clock::time_point deadline, DBusMessage* alongside, std::uint32_t& serial);
    Exchange await(std::uint32_t serial, const char* from, std::chrono::steady_clock::time_point deadline);
    void dismiss(DBusMessage* message);

    std::optional<std::string> address_;
    unique_private_connection connection_;
    bool failed_ = false;
};

}  // namespace automation::dbus
