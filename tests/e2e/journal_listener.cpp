// A stand-in for the systemd journal's socket, for the records' end-to-end
// test: it binds a datagram socket at a path and writes every record it is
// sent to a file, one line each, as "\tNAME=value\t...\t" with tabs, line
// breaks, backslashes and other control characters escaped. A datagram that
// is not the journal's native protocol is written as "MALFORMED why".
//
//   journal_listener SOCKET FILE           reads and writes every record
//   journal_listener --stuck SOCKET FILE   fills its own queue and never reads
//
// Standard output, once bound (and, when stuck, once full): "ready".
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void die(const std::string& what)
{
    std::fprintf(stderr, "journal_listener: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(2);
}

std::string escaped(std::string_view value)
{
    std::string out;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (byte < 0x20 || byte == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else
            out += c;
    }
    return out;
}

bool validName(std::string_view name)
{
    if (name.empty() || name.size() > 64 || name[0] == '_' || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (const char c : name) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

// The native protocol: NAME=value\n, or NAME\n, a 64-bit little-endian
// length, the value and \n.
std::string lineOf(std::string_view datagram)
{
    std::string line = "\t";
    while (!datagram.empty()) {
        const std::size_t end = datagram.find_first_of("=\n");
        if (end == std::string_view::npos)
            return "MALFORMED a field without its end";
        const std::string_view name = datagram.substr(0, end);
        if (!validName(name))
            return "MALFORMED field name " + escaped(name);
        std::string_view value;
        if (datagram[end] == '=') {
            const std::size_t newline = datagram.find('\n', end);
            if (newline == std::string_view::npos)
                return "MALFORMED " + std::string(name) + " without its line break";
            value = datagram.substr(end + 1, newline - end - 1);
            datagram.remove_prefix(newline + 1);
        } else {
            if (datagram.size() < end + 1 + 8)
                return "MALFORMED " + std::string(name) + " without its length";
            std::uint64_t length = 0;
            for (int byte = 7; byte >= 0; --byte)
                length = length << 8 | static_cast<unsigned char>(datagram[end + 1 + byte]);
            const std::size_t start = end + 1 + 8;
            if (datagram.size() < start + length + 1 || datagram[start + length] != '\n')
                return "MALFORMED " + std::string(name) + " of a wrong length";
            value = datagram.substr(start, length);
            datagram.remove_prefix(start + length + 1);
        }
        line += std::string(name) + "=" + escaped(value) + "\t";
    }
    return line;
}

// Sends itself datagrams until its queue takes no more.
void fill(const sockaddr_un& address)
{
    const int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    if (sender < 0)
        die("socket");
    const std::string filler(512, 'x');
    while (::sendto(sender, filler.data(), filler.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                    sizeof address) >= 0) {
    }
    if (errno != EAGAIN)
        die("filling the queue");
    ::close(sender);
}

}  // namespace

int main(int argc, char* argv[])
{
    const bool stuck = argc == 4 && std::string_view(argv[1]) == "--stuck";
    if (argc != 3 && !stuck) {
        std::fprintf(stderr, "usage: journal_listener [--stuck] SOCKET FILE\n");
        return 2;
    }
    const char* path = argv[argc - 2];
    std::FILE* out = std::fopen(argv[argc - 1], "a");
    if (!out)
        die(argv[argc - 1]);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    const int socket = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    if (socket < 0 || ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0)
        die(path);
    if (stuck)
        fill(address);
    std::printf("ready\n");
    std::fflush(stdout);
    if (stuck) {
        for (;;)
            ::pause();
    }
    std::string buffer(1 << 20, '\0');
    for (;;) {
        const ssize_t got = ::recv(socket, buffer.data(), buffer.size(), 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            die("recv");
        }
        std::fprintf(out, "%s\n", lineOf(std::string_view(buffer.data(), static_cast<std::size_t>(got))).c_str());
        std::fflush(out);
    }
}
