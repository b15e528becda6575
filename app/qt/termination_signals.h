#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace app::qt {

// SIGTERM, SIGINT and SIGHUP (a logout, a service stop, a closed terminal,
// Ctrl+C) are a close of the window, not a sudden end: a round of writes
// cut short by one would leave the runtime with some rows new and some old,
// and nobody told which.
//
// Call it first in main, while the program has one thread: it holds these
// signals back for every thread made afterwards, so that none of them is
// ever handled in the middle of a call, and a signal sent at any moment
// waits for TerminationSignals to read it. The mask outlives an exec of the
// program itself, whose main holds them again; the panel starts no other
// program. A signal that was ignored when the program started (nohup, or a
// shell's background job) stays ignored.
void holdTerminationSignals();

// Reads the held signals in the event loop. A round's calls wait outside
// the loop, so a signal sent during one is read once the round is over, or
// inside the round's report box; each one read closes the window as the
// operator's close would.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void()> close);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Whether a signal has arrived, read now or before.
    bool received();

    // What main returns. When a signal closed the window and the program
    // ends as a close does (0), it ends by that signal, as it would have
    // without this, so that the shell or service manager that sent it
    // sees it (a shell script stops on Ctrl+C, a shell prints 128 + its
    // number); any other status (a reported error's 2) is returned.
    int endWith(int status);

private:
    void readAll();

    std::function<void()> close_;
    int fd_ = -1;
    int first_ = 0;  // the first signal read
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace app::qt
