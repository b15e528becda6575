#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_log.h"

namespace platform {

// Where the systemd journal takes records from programs.
inline constexpr std::string_view kJournalSocket = "/run/systemd/journal/socket";

// The journal's identifier of each kind of record (its MESSAGE_ID), as the
// catalog entry names it.
std::string_view journalMessageId(LogKind kind);

// One record in the journal's native protocol: MESSAGE, PRIORITY,
// SYSLOG_IDENTIFIER, MESSAGE_ID and each field prefixed with KESMIRA_; a
// value that holds a line break goes with its length, as the protocol asks.
std::string journalDatagram(const LogRecord& record);

// The journal, written through its socket in its native protocol, one
// datagram a record. Each send is made without waiting (a non-blocking
// socket, MSG_DONTWAIT): a journal that is absent, full or stuck loses the
// record at once, and the answer says why.
class Journal : public SystemLog {
public:
    explicit Journal(std::string socketPath = std::string(kJournalSocket));
    ~Journal() override;
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    std::optional<std::string> write(const std::vector<LogRecord>& records) noexcept override;

private:
    std::string socketPath_;
    int socket_ = -1;
};

}  // namespace platform
