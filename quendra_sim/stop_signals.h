#pragma once

namespace quendra_sim {

// Turns SIGINT and SIGTERM into a byte on a pipe that the serving loop
// watches (the handler only writes that byte). Also ignores SIGPIPE, so that
// a reader going away does not end the serving. The handlers stay for the
// rest of the process: a second signal while it shuts down must not kill it
// halfway and turn a clean exit into a crash. One per process.
class StopSignals {
public:
    StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The end to poll for reading; -1 when no pipe could be made.
    int fd() const;
};

}  // namespace quendra_sim
