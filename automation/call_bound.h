#pragma once

#include <chrono>

namespace automation {

// A call into the runtime that gets no answer fails after this long, on
// every platform, so that a runtime that has stopped answering cannot hold
// the panel.
inline constexpr std::chrono::milliseconds kCallBound{5000};

// After a call has timed out on the session bus, the bus is asked whether
// the runtime is still connected. The bus answers that from its own tables
// at once; if it does not within this time, it cannot say, and the call
// counts as unanswered.
inline constexpr std::chrono::milliseconds kFollowUpQuestionBound{250};

// The call bound in whole seconds, as the reports give it.
inline constexpr long long kCallBoundSeconds = std::chrono::duration_cast<std::chrono::seconds>(kCallBound).count();

}  // namespace automation
