// The panel's calls against the same calls made by a minimal libdbus client
// (bench/minimal_client.h), and the stand-in against a minimal runtime and
// against itself with a million variables. Each figure's samples alternate
// with its yardstick's, so machine noise hits both.
//   bench_calls ROUNDS MINIMAL_ID SMALL_ID BIG_ID
// The panel attaches to the runtime under the first class identifier it
// tries (quendra-sim with its demo set); MINIMAL_ID is bench/minimal_runtime,
// SMALL_ID and BIG_ID are quendra-sim holding 10 and 1,000,000 variables.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/dbus/bus_mapping.h"
#include "automation/dbus/dbus_lookup.h"
#include "bench/bench_table.h"
#include "bench/minimal_client.h"
#include "exchange/variable_exchange.h"
#include "runtime_link/contract.h"
#include "runtime_link/runtime_link.h"
#include "tests/support/doubles.h"

namespace {

constexpr int kBatch = 20;  // operations per sample
constexpr int kWarmUp = 200;

class BenchHost : public runtime_link::Host {
    void showInformation(std::string_view) override {}
    [[noreturn]] void raiseProgramEnd(runtime_link::ExitCode) override
    {
        throw std::runtime_error("no runtime on the bus");
    }
};

using Action = std::function<void()>;

// Microseconds per operation over one batch.
double timeBatch(const Action& action)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i)
        action();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kBatch;
}

struct Figure {
    std::string name;
    std::optional<double> goal;
    Action action;
    Action yardstick;
    std::vector<double> samples;
    std::vector<double> yardstickSamples;
};

// The prebuilt calls of one runtime: the two of a read, of a write, and a Ping.
class PrebuiltCalls {
public:
    PrebuiltCalls(bench::MinimalClient& client, std::string_view classId) : client_(client)
    {
        const std::string owner = client.ownerOf(automation::dbus::busNameForClassId(classId));
        const std::string document(automation::dbus::kDocumentPath);
        const std::string db(runtime_link::kRealTimeDbPath);
        getDb_ = client.prebuild(owner, document, nullptr, std::string(runtime_link::kGetRealTimeDB));
        for (const char* path : {"VAR00001", "VAR00002", "ChildPrj\\VAR00001", "ChildPrj\\VAR00002"})
            gets_.push_back(client.prebuild(owner, db, nullptr, std::string(runtime_link::kGetVariableValue), path));
        const dbus_int16_t twelve = 12;
        set_ = client.prebuild(owner, db, nullptr, std::string(runtime_link::kSetVariableValue), "VAR00001", &twelve);
        ping_ = client.prebuild(owner, "/", DBUS_INTERFACE_PEER, "Ping");
    }

    void read(std::size_t row = 0)
    {
        client_.call(getDb_);
        client_.call(gets_[row]);
    }
    void write()
    {
        client_.call(getDb_);
        client_.call(set_);
    }
    void readAll()
    {
        for (std::size_t row = 0; row < gets_.size(); ++row)
            read(row);
    }
    void ping() { client_.call(ping_); }

private:
    bench::MinimalClient& client_;
    DBusMessage* getDb_ = nullptr;
    std::vector<DBusMessage*> gets_;
    DBusMessage* set_ = nullptr;
    DBusMessage* ping_ = nullptr;
};

void measure(std::vector<Figure>& figures, int rounds)
{
    for (int i = 0; i < kWarmUp; ++i) {
        for (Figure& figure : figures) {
            figure.action();
            figure.yardstick();
        }
    }
    for (int round = 0; round < rounds; ++round) {
        for (Figure& figure : figures) {
            // Alternate which goes first, so that neither always follows the other.
            if (round % 2 == 0)
                figure.yardstickSamples.push_back(timeBatch(figure.yardstick));
            figure.samples.push_back(timeBatch(figure.action));
            if (round % 2 != 0)
                figure.yardstickSamples.push_back(timeBatch(figure.yardstick));
        }
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_calls ROUNDS MINIMAL_ID SMALL_ID BIG_ID\n");
        return 2;
    }
    try {
        const int rounds = std::atoi(argv[1]);
        const automation::NumberFormat format{".", ","};
        automation::dbus::DBusObjectLookup lookup;
        BenchHost host;
        runtime_link::RuntimeLink link(lookup, host, format);
        link.Attach();
        tests::support::MemoryFields boxes;
        bench::MinimalClient client;
        PrebuiltCalls sim(client, runtime_link::kClassIds[0]);
        PrebuiltCalls minimal(client, argv[2]);
        PrebuiltCalls small(client, argv[3]);
        PrebuiltCalls big(client, argv[4]);

        std::vector<Figure> figures{
            {"RuntimeLink::ReadVariable / the two calls prebuilt",
             1.05,
             [&] { link.ReadVariable("VAR00001"); },
             [&] { sim.read(); },
             {},
             {}},
            {"RuntimeLink::WriteVariable / the two calls prebuilt",
             1.05,
             [&] { link.WriteVariable("VAR00001", 12); },
             [&] { sim.write(); },
             {},
             {}},
            {"ReadAll / four reads prebuilt",
             1.05,
             [&] { exchange::ReadAll(link, boxes, format); },
             [&] { sim.readAll(); },
             {},
             {}},
            {"one read / a Ping, minimal client", std::nullopt, [&] { sim.read(); }, [&] { sim.ping(); }, {}, {}},
            {"quendra-sim answering a read / minimal runtime",
             1.10,
             [&] { sim.read(); },
             [&] { minimal.read(); },
             {},
             {}},
            {"a read, 1,000,000 variables / 10 variables", 1.05, [&] { big.read(); }, [&] { small.read(); }, {}, {}},
        };
        measure(figures, rounds);
        for (const Figure& figure : figures)
            bench::printRatio(figure.name, figure.samples, figure.yardstickSamples, figure.goal, "us");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_calls: %s\n", e.what());
        return 1;
    }
    return 0;
}
