// What the panel's Load costs in a process of its own, as at start-up: the
// bus connection, the lookup and the four reads, timed from before the
// lookup is made until the last value is in. Prints the milliseconds.
// bench/run.sh runs it many times and shows the median beside the start-up
// figures, as the part of the panel's start that the bare window does not have.
//   bench_fresh_load   (quendra-sim must be serving)
#include <chrono>
#include <cstdio>

#include "automation/dbus/dbus_lookup.h"
#include "exchange/variable_exchange.h"
#include "runtime_link/runtime_link.h"
#include "tests/support/doubles.h"

int main()
{
    try {
        const auto start = std::chrono::steady_clock::now();
        const automation::NumberFormat format{".", ","};
        automation::dbus::DBusObjectLookup lookup;
        tests::support::RecordingHost host;
        runtime_link::RuntimeLink link(lookup, host, format);
        tests::support::MemoryFields boxes;
        link.Attach();
        exchange::ReadAll(link, boxes, format);
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        std::printf("%.3f\n", spent.count());
    } catch (...) {
        std::fprintf(stderr, "bench_fresh_load: no runtime, or a read failed\n");
        return 1;
    }
    return 0;
}
