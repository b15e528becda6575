#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>

namespace platform {

// A POSIX timer whose signal goes to the calling thread alone, not to
// whichever thread of the process the kernel picks: the start's timers
// interrupt, or look in on, the very thread that waits.
inline bool makeThreadTimer(int signal, timer_t& timer)
{
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = signal;
    event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
    return ::timer_create(CLOCK_MONOTONIC, &event, &timer) == 0;
}

inline timespec timespecOf(std::chrono::nanoseconds span)
{
    const auto seconds = std::chrono::floor<std::chrono::seconds>(span);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((span - seconds).count())};
}

// Arms `timer` to fire after `first`, then every `every` (zero: once).
inline void armTimer(timer_t timer, std::chrono::nanoseconds first, std::chrono::nanoseconds every)
{
    const itimerspec when{timespecOf(every), timespecOf(first)};
    ::timer_settime(timer, 0, &when, nullptr);
}

}  // namespace platform
