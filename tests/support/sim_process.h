#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "tests/support/call_bounds.h"

namespace tests::support {

// A running quendra-sim (KESMIRA_SIM_PATH), or another runtime program
// that prints the same "ready" line, started on the session bus of the test. Its stdout is read on demand: lines(),
// count() and the waits first take in whatever it has written so far. Since the stand-in prints its lines before it
// answers a call, they are all there once the answer has come back.
class SimProcess {
public:
    explicit SimProcess(QStringList args = {}, const QString& program = QStringLiteral(KESMIRA_SIM_PATH));
    ~SimProcess();  // kills it if still running
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Until the "ready" line; false if it exited or timed out first.
    bool waitReady(int ms = boundsMs(2));
    // Every complete stdout line so far.
    QStringList lines();
    // Until some line so far starts with prefix (true at once if one does).
    bool waitForLine(const QString& prefix, int ms = boundsMs(1));
    // How many lines so far start with prefix.
    int count(const QString& prefix);

    // SIGTERM, wait; its exit code, or -1 if it crashed or did not exit in
    // time (it is killed then).
    int terminate(int ms = boundsMs(1));
    // Until it has ended by itself; false if it still runs after ms.
    bool waitEnded(int ms = boundsMs(1));
    // SIGKILL, and waits for the death and for the bus to drop its name.
    void kill();
    void freeze();  // SIGSTOP
    void thaw();    // SIGCONT

    qint64 pid() const;
    QString stderrText();

private:
    void takeOutput();
    bool waitFor(const QString& prefix, int ms);
    void waitNameReleased();

    QProcess process_;
    QByteArray partial_;
    QStringList lines_;
    QByteArray stderr_;
    qint64 pid_ = 0;
};

// GetVariableValue over the bus (no interface field, as the panel calls it),
// the variant unwrapped; an invalid QVariant on any error.
QVariant busValue(const QString& classId, const QString& path);

}  // namespace tests::support
