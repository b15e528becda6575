#pragma once

#include <QPointer>
#include <QSocketNotifier>
#include <csignal>
#include <ctime>
#include <functional>

namespace app::qt {

// SIGTERM, SIGINT and SIGHUP (a logout, a service stop, a closed terminal,
// Ctrl+C) are a close of the window, not a sudden end: a round of writes
// cut short by one would leave the runtime with some rows new and some old,
// and nobody told which.
//
// Made at the top of main, while the program has one thread (and after the
// standard descriptors are in place, as it opens two), it holds these
// signals back for every thread made afterwards, so that none is ever
// handled in the middle of a call, and reads them from one descriptor.
// The mask outlives an exec of the program itself, whose main holds them
// again; the panel starts no other program. A signal that was ignored when
// the program started (nohup, or a shell script's background job) stays
// ignored.
class TerminationSignals {
public:
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Until the window takes them over (closeWith), the start looks for
    // them: nothing has been attached or written yet, so a signal
    // then ends the program at once, however long the toolkit's start is
    // held up (a bus or a display server that does not answer). Call it on
    // the main thread, before the toolkit starts.
    void watchTheStart();

    // From here on each signal read closes the window, as the operator's
    // close would. They are read in the event loop: a round's calls wait
    // outside it, so a signal sent during one is read once they are over,
    // or inside the round's report box. Call it once the application exists.
    void closeWith(std::function<void()> close);

    // Whether a signal has arrived, read now or before.
    bool received();

    // What main returns. When a signal closed the window and the program
    // ends as a close does (0), it ends by that signal, as it would have
    // without this, so that the shell or service manager that sent it
    // sees it (a shell script stops on Ctrl+C, a shell prints 128 + its
    // number); any other status (a reported error's 2) is returned.
    //
    // The toolkit ends the program itself, from inside its event loop, when
    // the display's connection breaks (at a logout, often before the signal
    // comes). It then ends as main would have: with 2 after a report, which
    // is on standard error already, else by a signal that came.
    int endWith(int status);

private:
    static void onToolkitExit();
    bool readSignals();
    void readAll();
    void stopStartWatch();

    int fd_ = -1;
    sigset_t held_{};  // the signals read from fd_
    timer_t startTimer_{};
    bool watching_ = false;  // the start's timer runs
    struct sigaction previousTickAction_ {};
    sigset_t previousMask_{};
    std::function<void()> close_;
    int first_ = 0;                       // the first signal read
    bool returning_ = false;              // main is returning its status
    QPointer<QSocketNotifier> notifier_;  // a child of the application, gone with it
};

}  // namespace app::qt
