// RuntimeLink::ReadVariable and WriteVariable on Windows against a raw
// late-bound client that makes the same calls from the calling thread
// (raw_client.h): the document object's GetRealTimeDB invoked, then the
// real-time database object asked for GetVariableValue (SetVariableValue) by
// name and invoked, and released. The samples alternate, so that machine
// noise hits both.
//   bench_calls.exe ROUNDS   (quendra-sim.exe must be serving)
#include <ole2.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/com/apartment.h"
#include "automation/com/com_lookup.h"
#include "bench/bench_table.h"
#include "bench/windows/raw_client.h"
#include "runtime_link/contract.h"
#include "runtime_link/runtime_link.h"

namespace {

// Calls timed as one block, so the cost of the two clock readings is spread over 20 calls instead
// of falling on one.
constexpr int kBatch = 20;
constexpr int kWarmUp = 100;

// Stands in for the panel's side of the link: messages are dropped, and a request to end the
// program becomes an exception that main catches, giving exit code 1.
class BenchHost : public runtime_link::Host {
    void showInformation(std::string_view) override {}
    [[noreturn]] void raiseProgramEnd(runtime_link::ExitCode) override
    {
        throw std::runtime_error("no runtime in the running object table");
    }
};

// Mean microseconds per call: a batch that takes 500 us gives 25. The std::function call is inside
// the timing for both sides alike.
double timeBatch(const std::function<void()>& action)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i)
        action();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kBatch;
}

}  // namespace

int main(int argc, char* argv[])
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    try {
        // Declared first, so it is destroyed last, after the link and the raw client. RawClient
        // does not set up COM itself, so it must be made after this.
        automation::com::Apartment apartment(automation::com::Apartment::Kind::Caller);
        automation::com::ComObjectLookup lookup;
        BenchHost host;
        runtime_link::RuntimeLink link(lookup, host, automation::NumberFormat{".", ","});
        link.Attach();
        bench::RawClient raw;
        // Both actions hold references to the local link and client, so the figures must not
        // outlive them.
        struct Figure {
            const char* name;
            std::function<void()> panel, raw;
        };
        const Figure figures[] = {
            {"RuntimeLink::ReadVariable / raw late-bound client (Wine)", [&] { link.ReadVariable("VAR00001"); },
             [&] { raw.read(L"VAR00001"); }},
            {"RuntimeLink::WriteVariable / raw late-bound client (Wine)", [&] { link.WriteVariable("VAR00002", -5); },
             [&] { raw.write(L"VAR00002", -5); }},
        };
        for (const Figure& figure : figures) {
            // Untimed calls of both sides, which keep first-call costs out of the samples.
            for (int i = 0; i < kWarmUp; ++i) {
                figure.panel();
                figure.raw();
            }
            std::vector<double> samples, yardstick;
            for (int round = 0; round < rounds; ++round) {
                // Even rounds time the raw client first and odd rounds the panel, so four rounds
                // run raw, panel, panel, raw, raw, panel, panel, raw. Neither side always follows
                // the other, and both vectors end with one sample per round.
                if (round % 2 == 0)
                    yardstick.push_back(timeBatch(figure.raw));
                samples.push_back(timeBatch(figure.panel));
                if (round % 2 != 0)
                    yardstick.push_back(timeBatch(figure.raw));
            }
            bench::printRatio(figure.name, samples, yardstick, 1.02, "us");
        }
        // Skipped when something above throws; then only the destructors clean up.
        link.Release();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_calls.exe: %s\n", e.what());
        return 1;
    }
    return 0;
}
