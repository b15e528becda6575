// Prints the user's regional number format as the panel reads it, so that a
// test can run it under chosen locale variables. No toolkit starts first: the
// format must not depend on one having set the process's locale.
#include <cstdio>

#include "platform/user_number_format.h"

int main()
{
    const automation::NumberFormat format = platform::userNumberFormat();
    std::printf("[%s][%s]\n", format.decimalSeparator.c_str(), format.groupSeparator.c_str());
    return 0;
}
