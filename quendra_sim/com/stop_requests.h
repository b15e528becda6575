#pragma once

#include <string_view>

namespace quendra_sim::com {

// Ends the message loop (posts WM_QUIT) when the stand-in is asked to stop:
// Ctrl+C or Ctrl+Break, the console closing, logoff or shutdown, or
// WM_CLOSE to its hidden top-level window, which is what `taskkill` without
// /F sends. One per process.
class StopRequests {
public:
    explicit StopRequests(std::string_view title);
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;
    // A console close ends the process as soon as its handler returns; the
    // handler waits until this has run, so the clean-up before it happens.
    ~StopRequests();

    // Handles nothing but the stop requests until one comes: calls into the
    // stand-in stay queued, unanswered, as in a runtime that hangs.
    void waitIgnoringCalls() const;
};

}  // namespace quendra_sim::com
