#include "automation/dbus/bus_connection.h"

#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "automation/dbus/bus_error.h"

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
// waits without a limit. It is made on a thread of its own, and waited for
// only until the deadline; a connect that comes through later is closed by
// that thread, and one that never does holds nothing but the thread.
class ConnectAttempt {
public:
    static DBusConnection* connectNotPast(const std::string& address, Clock::time_point deadline)
    {
        auto attempt = std::make_shared<ConnectAttempt>();
        std::thread([attempt, address] { attempt->finish(connectNow(address)); }).detach();
        std::unique_lock lock(attempt->mutex_);
        if (!attempt->done_.wait_until(lock, deadline, [&] { return attempt->finished_; })) {
            attempt->abandoned_ = true;
            return nullptr;
        }
        return attempt->connection_;
    }

private:
    static DBusConnection* connectNow(const std::string& address)
    {
        BusError error;
        return dbus_connection_open_private(address.c_str(), error.get());
    }

    void finish(DBusConnection* connection)
    {
        std::lock_guard lock(mutex_);
        if (abandoned_) {
            if (connection) {
                dbus_connection_close(connection);
                dbus_connection_unref(connection);
            }
            return;
        }
        connection_ = connection;
        finished_ = true;
        done_.notify_one();
    }

    std::mutex mutex_;
    std::condition_variable done_;
    DBusConnection* connection_ = nullptr;
    bool finished_ = false;
    bool abandoned_ = false;
};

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
    if (!connection_ && !failed_ && !open(deadline))
        failed_ = true;
    return !failed_ && dbus_connection_get_is_connected(connection_.get());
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

void BusConnection::giveUp() { failed_ = true; }

bool BusConnection::lost() const { return connection_ && !dbus_connection_get_is_connected(connection_.get()); }

// Connects, authenticates and says Hello within the first call's bound, so
// that a bus that has stopped answering, or never accepts, holds the panel
// no longer than any other call would. The authentication is read and
// written by the same bounded loop as every reply.
bool BusConnection::open(Clock::time_point deadline)
{
    const std::string address = sessionBusAddress();
    if (address.empty())
        return false;
    // The process's signal handling is the program's business, not ours;
    // libdbus writes with MSG_NOSIGNAL anyway.
    dbus_connection_set_change_sigpipe(FALSE);
    connection_.reset(ConnectAttempt::connectNotPast(address, deadline));
    if (!connection_)
        return false;
    dbus_connection_set_exit_on_disconnect(connection_.get(), FALSE);
    unique_message hello(dbus_message_new_method_call(kBusName.data(), kBusPath.data(), kBusName.data(), "Hello"));
    dbus_uint32_t serial = 0;
    if (hello)
        dbus_message_set_auto_start(hello.get(), FALSE);
    if (!hello || !dbus_connection_send(connection_.get(), hello.get(), &serial))
        throw std::bad_alloc();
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
