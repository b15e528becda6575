#pragma once

#include <QObject>

class QSocketNotifier;

namespace sim {

// Turns SIGINT and SIGTERM into the stopped() signal, delivered from the
// event loop (the handler only writes a byte to a pipe). Also ignores
// SIGPIPE, so that a reader going away does not end the serving. The
// handlers stay for the rest of the process: a second signal while it shuts
// down must not kill it halfway and turn a clean exit into a crash.
class StopSignals : public QObject {
    Q_OBJECT
public:
    StopSignals();

signals:
    void stopped(int signal);

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace sim
