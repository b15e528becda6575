#include "automation/dbus/bus_connection.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <utility>

#include "automation/dbus/bus_error.h"
#include "platform/linux/thread_timer.h"

namespace automation::dbus {
namespace {

using Clock = std::chrono::steady_clock;

// Answers to calls that nobody should be making stop once this much is
// waiting to be written: a client that floods the panel and never reads its
// answers cannot make it hold more.
constexpr long kUnaskedAnswerBacklog = 64 * 1024;

constexpr const char* kNoMethods = "org.freedesktop.DBus.Error.UnknownMethod";

// DBUS_SESSION_BUS_ADDRESS, else the user's bus socket in XDG_RUNTIME_DIR,
// where a systemd user session puts it. Nothing is ever launched to make
// one: no bus means no runtime to find.
std::string sessionBusAddress()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (!runtimeDir || !*runtimeDir)
        return {};
    const std::string socket = std::string(runtimeDir) + "/bus";
    struct stat info {};
    if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return {};
    char* escaped = dbus_address_escape_value(socket.c_str());
    if (!escaped)
        throw std::bad_alloc();
    std::string address = std::string("unix:path=") + escaped;
    dbus_free(escaped);
    return address;
}

// libdbus connects in blocking mode: to a unix socket whose listen queue
// is full, or a TCP peer that never completes the handshake, the connect
// waits without a limit. A timer on the calling thread interrupts it at the
// deadline, and again every few milliseconds after it, so that a connect
// that libdbus tries once more (the next address of a host) fails as well.
// The signal's handler does nothing: the connect fails with EINTR, which is
// all that is wanted. No thread is made for it, so that the program may
// still change its environment afterwards while it has only one.
class ConnectTimer {
public:
    explicit ConnectTimer(Clock::time_point deadline)
    {
        struct sigaction interrupt {};
        interrupt.sa_handler = [](int) {};
        sigemptyset(&interrupt.sa_mask);
        interrupt.sa_flags = 0;  // no SA_RESTART: the connect must fail, not resume
        ::sigaction(kConnectTimerSignal, &interrupt, &previous_);
        sigset_t own;
        sigemptyset(&own);
        sigaddset(&own, kConnectTimerSignal);
        ::pthread_sigmask(SIG_UNBLOCK, &own, &mask_);
        armed_ = platform::makeThreadTimer(kConnectTimerSignal, timer_);
        if (!armed_)
            return;
        const auto left = std::max(deadline - Clock::now(), Clock::duration(std::chrono::microseconds(1)));
        platform::armTimer(timer_, left, std::chrono::milliseconds(5));
    }
    ~ConnectTimer()
    {
        // A signal that has fired is delivered to the handler on the way out
        // of timer_delete at the latest, while the handler is still there.
        if (armed_)
            ::timer_delete(timer_);
        ::pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
        ::sigaction(kConnectTimerSignal, &previous_, nullptr);
    }
    ConnectTimer(const ConnectTimer&) = delete;
    ConnectTimer& operator=(const ConnectTimer&) = delete;

    // Without a timer the connect cannot be bounded, and is not made.
    bool armed() const { return armed_; }

private:
    struct sigaction previous_ {};
    sigset_t mask_{};
    timer_t timer_{};
    bool armed_ = false;
};

DBusConnection* connectNotPast(const std::string& address, Clock::time_point deadline)
{
    const ConnectTimer timer(deadline);
    if (!timer.armed())
        return nullptr;
    BusError error;
    return dbus_connection_open_private(address.c_str(), error.get());
}

bool sameName(const char* a, std::string_view b) { return a && std::string_view(a) == b; }

// A reply to our call: the right serial, from the peer that was called or
// from the bus speaking for it.
bool isReplyTo(DBusMessage* message, std::uint32_t serial, const char* from)
{
    const int type = dbus_message_get_type(message);
    if (type != DBUS_MESSAGE_TYPE_METHOD_RETURN && type != DBUS_MESSAGE_TYPE_ERROR)
        return false;
    if (dbus_message_get_reply_serial(message) != serial)
        return false;
    const char* sender = dbus_message_get_sender(message);
    return sameName(sender, kBusName) || (from && sender && std::strcmp(sender, from) == 0);
}

}  // namespace

bool BusConnection::connect(Clock::time_point deadline)
{
    std::uint32_t unused = 0;
    return connect(deadline, nullptr, unused);
}

bool BusConnection::connect(Clock::time_point deadline, DBusMessage* alongside, std::uint32_t& serial)
{
    serial = 0;
    if (!connection_ && !failed_ && !open(deadline, alongside, serial))
        failed_ = true;
    return !failed_ && dbus_connection_get_is_connected(connection_.get());
}

BusConnection::Exchange BusConnection::answerTo(std::uint32_t serial, const char* from, std::chrono::milliseconds bound)
{
    const auto deadline = Clock::now() + bound;
    if (failed_ || !connection_)
        return {Outcome::NotSent, {}};
    return await(serial, from, deadline);
}

BusConnection::Exchange BusConnection::exchange(DBusMessage* call, std::chrono::milliseconds bound)
{
    const auto deadline = Clock::now() + bound;
    if (!connect(deadline))
        return {Outcome::NotSent, {}};
    // A message sent before keeps its serial; a copy gets a new one, so that
    // a late answer to the earlier send is never taken for this one's.
    unique_message copy;
    if (dbus_message_get_serial(call) != 0) {
        copy.reset(dbus_message_copy(call));
        if (!copy)
            throw std::bad_alloc();
        call = copy.get();
    }
    dbus_message_set_auto_start(call, FALSE);
    dbus_uint32_t serial = 0;
    if (!dbus_connection_send(connection_.get(), call, &serial))
        throw std::bad_alloc();
    return await(serial, dbus_message_get_destination(call), deadline);
}

bool BusConnection::answers(Clock::time_point deadline)
{
    unique_message ask(dbus_message_new_method_call(kBusName.data(), kBusPath.data(), kBusName.data(), "GetId"));
    if (!ask)
        throw std::bad_alloc();
    const auto bound = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (exchange(ask.get(), std::max(bound, std::chrono::milliseconds::zero())).outcome == Outcome::Answered)
        return true;
    giveUp();
    return false;
}

void BusConnection::giveUp() { failed_ = true; }

bool BusConnection::lost() const { return connection_ && !dbus_connection_get_is_connected(connection_.get()); }

int BusConnection::socket() const
{
    int fd = -1;
    if (failed_ || !connection_ || !dbus_connection_get_socket(connection_.get(), &fd))
        return -1;
    return fd;
}

// Connects, authenticates and says Hello within the first call's bound, so
// that a bus that has stopped answering, or never accepts, holds the panel
// no longer than any other call would. The authentication is read and
// written by the same bounded loop as every reply.
bool BusConnection::open(Clock::time_point deadline, DBusMessage* alongside, std::uint32_t& alongsideSerial)
{
    const std::string address = address_ ? *address_ : sessionBusAddress();
    if (address.empty())
        return false;
    // The process's signal handling is the program's business, not ours;
    // libdbus writes with MSG_NOSIGNAL anyway.
    dbus_connection_set_change_sigpipe(FALSE);
    connection_.reset(connectNotPast(address, deadline));
    if (!connection_)
        return false;
    dbus_connection_set_exit_on_disconnect(connection_.get(), FALSE);
    unique_message hello(dbus_message_new_method_call(kBusName.data(), kBusPath.data(), kBusName.data(), "Hello"));
    dbus_uint32_t serial = 0;
    if (hello)
        dbus_message_set_auto_start(hello.get(), FALSE);
    if (!hello || !dbus_connection_send(connection_.get(), hello.get(), &serial))
        throw std::bad_alloc();
    // The bus takes the messages of a connection in order: Hello is first.
    if (alongside) {
        dbus_message_set_auto_start(alongside, FALSE);
        dbus_uint32_t sent = 0;
        if (!dbus_connection_send(connection_.get(), alongside, &sent))
            throw std::bad_alloc();
        alongsideSerial = sent;
    }
    const Exchange answer = await(serial, kBusName.data(), deadline);
    const char* uniqueName = nullptr;
    if (answer.outcome == Outcome::Answered &&
        dbus_message_get_args(answer.reply.get(), nullptr, DBUS_TYPE_STRING, &uniqueName, DBUS_TYPE_INVALID) &&
        dbus_bus_set_unique_name(connection_.get(), uniqueName))
        return true;
    connection_.reset();
    return false;
}

BusConnection::Exchange BusConnection::await(std::uint32_t serial, const char* from, Clock::time_point deadline)
{
    for (;;) {
        while (DBusMessage* raw = dbus_connection_pop_message(connection_.get())) {
            unique_message message(raw);
            if (isReplyTo(raw, serial, from))
                return {Outcome::Answered, std::move(message)};
            dismiss(raw);
        }
        if (!dbus_connection_get_is_connected(connection_.get()))
            return {Outcome::Disconnected, {}};
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return {Outcome::TimedOut, {}};
        dbus_connection_read_write(connection_.get(), int(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    }
}

// The panel serves nothing. A method call gets an error at once, so that
// its caller need not wait; signals, and replies that come too late, are
// dropped.
void BusConnection::dismiss(DBusMessage* message)
{
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL || dbus_message_get_no_reply(message))
        return;
    if (dbus_connection_get_outgoing_size(connection_.get()) > kUnaskedAnswerBacklog)
        return;
    unique_message refusal(dbus_message_new_error(message, kNoMethods, "This client serves no methods"));
    if (refusal)
        dbus_connection_send(connection_.get(), refusal.get(), nullptr);
}

}  // namespace automation::dbus
