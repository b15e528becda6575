#include "automation/dbus/silent_bus_probe.h"

#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <new>

#include "automation/dbus/bus_connection.h"

namespace automation::dbus {
namespace {

// libdbus counts a connection's serials up from 1.
constexpr dbus_uint32_t kSerialNotYetGiven = 0xFFFFFFFFu;

// A socket holding this much unread can say nothing of the daemon: a client
// that floods the panel may have filled it, and then the daemon's answer
// cannot come through however well it answers. That is not taken for
// silence.
constexpr int kUnreadBacklog = 64 * 1024;

std::vector<char> serializedGetId()
{
    unique_message ask(dbus_message_new_method_call(kBusName.data(), kBusPath.data(), kBusName.data(), "GetId"));
    if (!ask)
        throw std::bad_alloc();
    dbus_message_set_auto_start(ask.get(), FALSE);
    dbus_message_set_no_reply(ask.get(), FALSE);
    dbus_message_set_serial(ask.get(), kSerialNotYetGiven);
    char* bytes = nullptr;
    int length = 0;
    if (!dbus_message_marshal(ask.get(), &bytes, &length))
        throw std::bad_alloc();
    std::vector<char> serialized(bytes, bytes + length);
    dbus_free(bytes);
    return serialized;
}

int unread(int socket)
{
    int bytes = 0;
    return ::ioctl(socket, FIONREAD, &bytes) == 0 ? bytes : -1;
}

}  // namespace

SilentBusProbe::SilentBusProbe(BusConnection& bus) : socket_(bus.socket())
{
    if (socket_ >= 0)
        question_ = serializedGetId();
}

bool SilentBusProbe::stillAnswers() noexcept
{
    const int saved = errno;
    const int waiting = unread(socket_);
    bool answers = waiting >= 0;
    if (answers && asked_ && waiting <= waitingWhenAsked_)
        answers = waiting >= kUnreadBacklog;
    if (answers) {
        // Counted before the question goes out, so that an answer quicker
        // than the next system call is not counted as if it had been there.
        waitingWhenAsked_ = waiting;
        const ssize_t sent = ::send(socket_, question_.data(), question_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        // A daemon that leaves a few hundred bytes unread does not read.
        answers = sent == static_cast<ssize_t>(question_.size());
        asked_ = true;
    }
    errno = saved;
    return answers;
}

}  // namespace automation::dbus
