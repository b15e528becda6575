// One client of the load test: OPERATIONS mixed reads and writes of its own
// VARIABLE through RuntimeLink, as the panel makes them. After WARMUP
// operations it prints "warm" and waits for a line on standard input, so that
// the test can take the runtime's memory with every client at the same point.
// At the end it prints "last N", the value it wrote last. A failed call, or a
// read that does not give back its own last write, ends it with 1; running
// past its time limit ends it with 3.
//   load_client VARIABLE OPERATIONS WARMUP
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>

#include "automation/convert.h"
#include "automation/dbus/dbus_lookup.h"
#include "automation/error.h"
#include "runtime_link/runtime_link.h"

namespace {

constexpr auto kTimeLimit = std::chrono::seconds(150);

class NoHost : public runtime_link::Host {
    void showInformation(std::string_view) override {}
    [[noreturn]] void raiseProgramEnd(runtime_link::ExitCode) override
    {
        throw std::runtime_error("no runtime on the bus");
    }
};

struct Client {
    std::string variable;
    runtime_link::RuntimeLink& link;
    std::minstd_rand random{static_cast<unsigned>(std::hash<std::string>{}(variable))};
    std::int16_t last = 0;  // the sim starts each variable at 0

    // One read or one write, half and half; a read must give back the last write.
    void operate()
    {
        if (random() % 2) {
            last = static_cast<std::int16_t>(static_cast<int>(random() % 65536) - 32768);
            link.WriteVariable(variable, last);
            return;
        }
        const std::int16_t read = automation::toInt16(link.ReadVariable(variable), {".", ","});
        if (read != last)
            throw std::runtime_error("read " + std::to_string(read) + ", last wrote " + std::to_string(last));
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: load_client VARIABLE OPERATIONS WARMUP\n");
        return 2;
    }
    const int operations = std::stoi(argv[2]);
    const int warmUp = std::stoi(argv[3]);
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    automation::dbus::DBusObjectLookup lookup;
    NoHost host;
    runtime_link::RuntimeLink link(lookup, host, {".", ","});
    Client client{argv[1], link};
    try {
        link.Attach();
        for (int i = 0; i < operations; ++i) {
            if (i == warmUp) {
                std::cout << "warm" << std::endl;
                std::string go;
                std::getline(std::cin, go);
            }
            if (std::chrono::steady_clock::now() > deadline) {
                std::fprintf(stderr, "%s: out of time after %d operations\n", argv[1], i);
                return 3;
            }
            client.operate();
        }
    } catch (const automation::Error& e) {
        std::fprintf(stderr, "%s: error %d: %s\n", argv[1], e.number(), e.description().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    std::cout << "last " << client.last << std::endl;
    return 0;
}
