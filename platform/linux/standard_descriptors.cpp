#include "platform/linux/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

void keepStandardDescriptorsOpen() noexcept
{
    for (int wanted = 0; wanted <= 2; ++wanted) {
        if (::fcntl(wanted, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is the one that is closed: every number
        // below it is open by now.
        const int opened = ::open("/dev/null", wanted == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != wanted)
            ::close(opened);
    }
}

}  // namespace platform
