#include "app/standard_error.h"

#include <cstdio>

#ifndef _WIN32
#include <csignal>
#include <ctime>
#include <pthread.h>
#endif

namespace app {
namespace {

void writeAndFlush(std::string_view text) noexcept
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    std::clearerr(stderr);
}

}  // namespace

#ifdef _WIN32

void writeToStandardError(std::string_view text) noexcept { writeAndFlush(text); }

#else

// SIGPIPE is blocked for this thread while it writes, so that a pipe
// without a reader fails the write with EPIPE instead of ending the
// process; a SIGPIPE the write raised is taken before it is unblocked.
// The rest of the program keeps the default disposition.
void writeToStandardError(std::string_view text) noexcept
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previous;
    if (pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous) != 0) {
        writeAndFlush(text);
        return;
    }
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    const bool alreadyPending = sigismember(&pendingBefore, SIGPIPE) == 1;
    writeAndFlush(text);
    if (!alreadyPending) {
        const timespec noWait{};
        while (sigtimedwait(&pipeSignal, nullptr, &noWait) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

#endif

}  // namespace app
