/*
 * Turns each log record into one datagram of named fields and sends it to a Unix socket found by
 * its path. Journal::write opens the socket with the first batch that holds a record and keeps it
 * in socket_ for later batches, until the destructor closes it. Records are built and sent one by
 * one, so a failed send does not hold back those after it; the answer tells of the first failure
 * alone.
 */
#include "platform/linux/journal.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// The journal's priorities are syslog's.
constexpr std::string_view kInformation = "6";
constexpr std::string_view kWarning = "4";

// A value without a line break goes as NAME=value. "a\nb" goes as the name, a line break, the
// length 3 in eight bytes, the three bytes themselves and a closing line break.
void appendField(std::string& datagram, std::string_view name, std::string_view value)
{
    datagram += name;
    if (value.find('\n') == std::string_view::npos) {
        datagram += '=';
        datagram += value;
    } else {
        datagram += '\n';
        std::uint64_t length = value.size();
        // Shifting puts the lowest byte first whatever the machine's own byte order: 300 (0x12C)
        // goes as 2C 01 and six zero bytes.
        for (int byte = 0; byte < 8; ++byte, length >>= 8)
            datagram += static_cast<char>(length & 0xFF);
        datagram += value;
    }
    datagram += '\n';
}

std::string failureOf(const std::string& socketPath, int error)
{
    return "the journal's socket " + socketPath + ": " + std::strerror(error);
}

}  // namespace

std::string_view journalMessageId(LogKind kind)
{
    switch (kind) {
    case LogKind::RowSent: return "0ddf6ac3a5984015ad939e9474c5a6fb";
    case LogKind::RoundEnded: return "dcd8037ac5a448a5b1cf7961c600684f";
    case LogKind::RoundNotSent: return "8a267cd07f894aafae1618e77c5ce303";
    case LogKind::StartUpFailed: return "1ae072ce7b444d7ea33ab202f378faac";
    }
    return {};
}

std::string journalDatagram(const LogRecord& record)
{
    std::string datagram;
    appendField(datagram, "MESSAGE", record.message);
    appendField(datagram, "MESSAGE_ID", journalMessageId(record.kind));
    appendField(datagram, "PRIORITY", record.level == LogLevel::Warning ? kWarning : kInformation);
    appendField(datagram, "SYSLOG_IDENTIFIER", "kesmira");
    for (const LogField& field : record.fields) {
        // Fields are found by name here, not by position, so an empty one can be left out.
        if (!field.value.empty())
            appendField(datagram, "KESMIRA_" + std::string(field.name), field.value);
    }
    return datagram;
}

Journal::Journal(std::string socketPath) : socketPath_(std::move(socketPath)) {}

Journal::~Journal()
{
    if (socket_ >= 0)
        ::close(socket_);
}

std::optional<std::string> Journal::write(const std::vector<LogRecord>& records) noexcept
{
    // Every round hands its records over, and most rounds have none: those
    // open no socket.
    if (records.empty())
        return std::nullopt;
    try {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path must leave room for the terminating zero, which the zeroed address already
        // holds.
        if (socketPath_.size() >= sizeof address.sun_path)
            return failureOf(socketPath_, ENAMETOOLONG);
        std::memcpy(address.sun_path, socketPath_.data(), socketPath_.size());
        if (socket_ < 0)
            socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (socket_ < 0)
            return failureOf(socketPath_, errno);
        // Addressed anew each time, so that a journal that has restarted
        // since is found again.
        std::optional<std::string> failure;
        for (const LogRecord& record : records) {
            const std::string datagram = journalDatagram(record);
            const ssize_t sent = ::sendto(socket_, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                                          reinterpret_cast<const sockaddr*>(&address), sizeof address);
            // Later failures leave the first one's reason in place.
            if (sent < 0 && !failure)
                failure = failureOf(socketPath_, errno);
        }
        return failure;
    } catch (...) {
        return "the journal's records could not be made";
    }
}

}  // namespace platform
