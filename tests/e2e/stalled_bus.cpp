// A session bus that stops answering, at a chosen point of a client's
// start, for the panel's start-up tests.
//
//   stalled_bus never-accepts PATH | never-accepts-tcp PORTFILE |
//               silent-auth PATH | hello-then-silent PATH | silent-owner NAME |
//               launcher ADDRESS
//
// never-accepts      listens on PATH and fills its own listen queue, so
//                    that a connect to it waits
// never-accepts-tcp  the same on a TCP port of the loopback, whose number
//                    it writes to PORTFILE; a connect to it waits for the
//                    handshake
// silent-auth        accepts every connection and never answers a byte;
//                    prints "connection" for each
// hello-then-silent  completes the first connection's authentication and
//                    answers its Hello, as a bus that stops right after a
//                    client has connected, and prints "answered Hello";
//                    nothing more, to anyone
// silent-owner       owns NAME on the session bus and never reads what it
//                    is sent, as a service that hangs
// launcher           owns org.a11y.Bus on the session bus, says that
//                    accessibility is on, and gives ADDRESS as the
//                    accessibility bus's, as a desktop with a screen reader
//
// Prints "ready" once listening, then runs until it is killed.
#include <arpa/inet.h>
#include <dbus/dbus.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "automation/dbus/bus_error.h"
#include "automation/dbus/bus_owners.h"

namespace {

[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "stalled_bus: %s\n", why.c_str());
    std::exit(2);
}

sockaddr_un addressOf(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        die("path too long");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

int listenOn(const std::string& path, int backlog)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(path);
    ::unlink(path.c_str());
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, backlog) != 0)
        die("cannot listen on " + path);
    return fd;
}

[[noreturn]] void ready()
{
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// Each connection is held open and never read, and said on the output, so
// that a test sees who came even after they left.
[[noreturn]] void acceptAndIgnore(int listener)
{
    std::printf("ready\n");
    std::fflush(stdout);
    std::vector<int> held;
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0 && errno == EINTR)
            continue;
        if (client < 0)  // out of descriptors: the kernel's queue holds the rest
            for (;;)
                ::pause();
        held.push_back(client);
        std::printf("connection\n");
        std::fflush(stdout);
    }
}

// Connects without waiting until the queue takes no more.
void fillListenQueue(const std::string& path)
{
    const sockaddr_un address = addressOf(path);
    for (int i = 0; i < 1024; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return;
        }
    }
    die("the listen queue never filled");
}

// The kernel completes the handshake for as many connects as the queue
// holds, and drops the rest of the SYNs, which a client then sends again
// for minutes. A few connects that nobody accepts fill a queue of one.
void listenOnTcpAndFill(const std::string& portFile)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 0) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        die("cannot listen on the loopback");
    for (int i = 0; i < 8; ++i) {
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    FILE* out = std::fopen(portFile.c_str(), "w");
    if (!out)
        die("cannot write " + portFile);
    std::fprintf(out, "%d\n", ntohs(address.sin_port));
    std::fclose(out);
}

std::string readLine(int fd, std::string& pending)
{
    for (;;) {
        if (const auto end = pending.find("\r\n"); end != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 2);
            return line;
        }
        char chunk[512];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0)
            die("the client left during authentication");
        pending.append(chunk, static_cast<std::size_t>(got));
    }
}

void writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put <= 0)
            die("cannot write to the client");
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

// The client's side of the handshake is a NUL byte, AUTH, perhaps
// NEGOTIATE_UNIX_FD, then BEGIN; whatever follows is its first message.
std::string authenticate(int fd)
{
    std::string pending;
    char nul = 1;
    if (::read(fd, &nul, 1) != 1 || nul != 0)
        die("no credentials byte");
    for (;;) {
        const std::string line = readLine(fd, pending);
        if (line.starts_with("AUTH"))
            writeAll(fd, "OK 0123456789abcdef0123456789abcdef\r\n");
        else if (line == "NEGOTIATE_UNIX_FD")
            writeAll(fd, "AGREE_UNIX_FD\r\n");
        else if (line == "BEGIN")
            return pending;
        else
            writeAll(fd, "ERROR\r\n");
    }
}

automation::dbus::unique_message readMessage(int fd, std::string pending)
{
    for (;;) {
        const int needed = dbus_message_demarshal_bytes_needed(pending.data(), static_cast<int>(pending.size()));
        if (needed > 0 && pending.size() >= static_cast<std::size_t>(needed)) {
            automation::dbus::BusError error;
            automation::dbus::unique_message message(dbus_message_demarshal(pending.data(), needed, error.get()));
            if (!message)
                die("a message that does not parse");
            return message;
        }
        char chunk[4096];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0)
            die("the client left before its Hello");
        pending.append(chunk, static_cast<std::size_t>(got));
    }
}

void answerHello(int fd, DBusMessage* hello)
{
    if (std::strcmp(dbus_message_get_member(hello) ? dbus_message_get_member(hello) : "", "Hello") != 0)
        die("the first message was no Hello");
    automation::dbus::unique_message reply(dbus_message_new_method_return(hello));
    const char* name = ":1.1";
    dbus_message_append_args(reply.get(), DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    dbus_message_set_sender(reply.get(), "org.freedesktop.DBus");
    dbus_message_set_destination(reply.get(), name);
    dbus_message_set_serial(reply.get(), 1);
    char* bytes = nullptr;
    int length = 0;
    if (!dbus_message_marshal(reply.get(), &bytes, &length))
        die("out of memory");
    writeAll(fd, std::string_view(bytes, static_cast<std::size_t>(length)));
    dbus_free(bytes);
}

// The bus queues every call to the name, and nobody reads them.
[[noreturn]] void ownAndIgnore(const std::string& name)
{
    automation::dbus::BusError error;
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, error.get());
    if (!bus)
        die("no session bus");
    if (dbus_bus_request_name(bus, name.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, error.get()) !=
        DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
        die("cannot own " + name);
    ready();
}

void appendBooleanEntry(DBusMessageIter* dictionary, const char* name, dbus_bool_t value)
{
    DBusMessageIter entry, variant;
    dbus_message_iter_open_container(dictionary, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &name);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "b", &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &value);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(dictionary, &entry);
}

automation::dbus::unique_message launcherAnswer(DBusMessage* call, const std::string& address)
{
    automation::dbus::unique_message reply(dbus_message_new_method_return(call));
    if (dbus_message_is_method_call(call, "org.a11y.Bus", "GetAddress")) {
        const char* text = address.c_str();
        dbus_message_append_args(reply.get(), DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    } else if (dbus_message_is_method_call(call, "org.freedesktop.DBus.Properties", "GetAll")) {
        DBusMessageIter body, dictionary;
        dbus_message_iter_init_append(reply.get(), &body);
        dbus_message_iter_open_container(&body, DBUS_TYPE_ARRAY, "{sv}", &dictionary);
        appendBooleanEntry(&dictionary, "IsEnabled", TRUE);
        appendBooleanEntry(&dictionary, "ScreenReaderEnabled", TRUE);
        dbus_message_iter_close_container(&body, &dictionary);
    } else if (dbus_message_is_method_call(call, "org.freedesktop.DBus.Properties", "Get")) {
        DBusMessageIter body, variant;
        const dbus_bool_t on = TRUE;
        dbus_message_iter_init_append(reply.get(), &body);
        dbus_message_iter_open_container(&body, DBUS_TYPE_VARIANT, "b", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &on);
        dbus_message_iter_close_container(&body, &variant);
    } else {
        reply.reset(dbus_message_new_error(call, "org.freedesktop.DBus.Error.UnknownMethod", "no such method"));
    }
    return reply;
}

// Answers the launcher's calls until it is killed.
[[noreturn]] void launcherOf(const std::string& address)
{
    automation::dbus::BusError error;
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, error.get());
    if (!bus || dbus_bus_request_name(bus, "org.a11y.Bus", DBUS_NAME_FLAG_DO_NOT_QUEUE, error.get()) !=
                    DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
        die("cannot own org.a11y.Bus");
    std::printf("ready\n");
    std::fflush(stdout);
    while (dbus_connection_read_write(bus, -1)) {
        while (DBusMessage* raw = dbus_connection_pop_message(bus)) {
            const automation::dbus::unique_message call(raw);
            if (dbus_message_get_type(raw) == DBUS_MESSAGE_TYPE_METHOD_CALL && !dbus_message_get_no_reply(raw))
                dbus_connection_send(bus, launcherAnswer(raw, address).get(), nullptr);
        }
    }
    die("the session bus went away");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        die("usage: stalled_bus never-accepts|never-accepts-tcp|silent-auth|hello-then-silent PATH | silent-owner "
            "NAME");
    const std::string mode = argv[1];
    const std::string path = argv[2];
    if (mode == "never-accepts") {
        listenOn(path, 0);
        fillListenQueue(path);
        ready();
    }
    if (mode == "silent-owner")
        ownAndIgnore(path);
    if (mode == "launcher")
        launcherOf(path);
    if (mode == "never-accepts-tcp") {
        listenOnTcpAndFill(path);
        ready();
    }
    const int listener = listenOn(path, 64);
    if (mode == "silent-auth")
        acceptAndIgnore(listener);
    if (mode != "hello-then-silent")
        die("unknown mode " + mode);
    std::printf("ready\n");
    std::fflush(stdout);
    std::vector<int> held;  // open, and never read again
    const int first = ::accept(listener, nullptr, nullptr);
    if (first < 0)
        die("accept failed");
    answerHello(first, readMessage(first, authenticate(first)).get());
    std::printf("answered Hello\n");
    std::fflush(stdout);
    held.push_back(first);
    for (;;)
        ::pause();
}
