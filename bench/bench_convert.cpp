// Text to 16-bit integer, the conversion behind every box the panel writes.
// bench/run.sh runs this under callgrind and counts the instructions spent
// inside measuredConversions only, so the figure does not depend on the
// machine's load.
//   bench_convert CALLS
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "automation/convert.h"

namespace {

// What operators type: plain, signed, blanks around, a fraction, grouping.
const std::vector<automation::Variant> kTexts = {
    std::string("12"),  std::string("-5"),    std::string("3.75"),  std::string(" -300 "),
    std::string("007"), std::string("1,234"), std::string("32767"), std::string("2.5"),
};

[[gnu::noinline]] long measuredConversions(long calls, const automation::NumberFormat& format)
{
    long sum = 0;
    for (long i = 0; i < calls; ++i)
        sum += automation::toInt16(kTexts[static_cast<std::size_t>(i) % kTexts.size()], format);
    return sum;
}

}  // namespace

int main(int argc, char* argv[])
{
    const long calls = argc > 1 ? std::atol(argv[1]) : 100000;
    const automation::NumberFormat format{".", ","};
    std::printf("%ld conversions, checksum %ld\n", calls, measuredConversions(calls, format));
    return 0;
}
