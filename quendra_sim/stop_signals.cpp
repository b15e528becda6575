/*
 * Carries a signal from its handler to a polling loop through the process-wide pipeEnds: the
 * handler writes the signal number as one byte, and fd() gives the reading end.
 */
#include "quendra_sim/stop_signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace quendra_sim {
namespace {

int pipeEnds[2] = {-1, -1};

void onSignal(int signal)
{
    // write may change errno under the interrupted code, so it is put back.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

void install(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

StopSignals::StopSignals()
{
    install(SIGPIPE, SIG_IGN);
    // Made before the handlers that write to it; non-blocking, so a full pipe cannot hang them.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    install(SIGINT, onSignal);
    install(SIGTERM, onSignal);
}

int StopSignals::fd() const { return pipeEnds[0]; }

}  // namespace quendra_sim
