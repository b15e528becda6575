#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "tests/support/call_bounds.h"

namespace tests::support {

// A quendra-sim (KESMIRA_SIM_PATH) for tests that make many calls: its
// standard output goes to a file, so that a pipe nobody reads never blocks
// it. Ready once its class identifier's bus name has an owner.
class LoggedSim {
public:
    explicit LoggedSim(QStringList args, QString classId = QStringLiteral("Quendra.Document.10.1"));
    ~LoggedSim();  // kills it if still running
    LoggedSim(const LoggedSim&) = delete;
    LoggedSim& operator=(const LoggedSim&) = delete;

    // Until the bus name is owned; false if it exited or timed out first.
    bool waitReady(int ms = boundsMs(2));
    bool running() const;
    // How many lines of its output so far start with prefix.
    int count(const QString& prefix) const;
    // Its resident memory (VmRSS) in KiB; 0 when it cannot be read.
    qint64 residentKiB() const;
    // SIGTERM, wait; its exit code, or -1 if it crashed or did not exit in time.
    int terminate(int ms = boundsMs(1));

private:
    QTemporaryDir dir_;
    QString classId_;
    QProcess process_;
};

}  // namespace tests::support
