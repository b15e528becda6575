#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace automation {

// The one error type of the program: a number, as the platform's automation
// runtime numbers the same fault, and a description for the operator.
class Error : public std::runtime_error {
public:
    // What the panel itself found out about a failed call, beyond its
    // number. A report's advice, and what it says was written, rest on it
    // alone: a runtime may raise any number it likes.
    enum class Finding {
        None,
        // It gave up waiting for the answer: the call may still have been
        // carried out.
        TimedOut,
        // It gave up waiting for an answer that the operation's own call
        // needed first: that call was never made.
        TimedOutBeforeTheCall,
        // The runtime's process is gone.
        RuntimeGone,
        // The session bus the runtime was reached on went away: whether the
        // runtime still runs, nobody can tell.
        BusGone,
        // The runtime the panel attached to is gone, and another one now
        // owns its name: it was started anew.
        StartedAnew,
        // The runtime has let go of the object: it stopped, or it
        // registered a new one.
        Disconnected,
        // A lookup found nothing registered or running under the class
        // identifier, or no bus to look on.
        NotRunning,
        // The call returned, so it was carried out; only its answer is none
        // the panel can take.
        AnswerNotUnderstood,
    };

    Error(int number, std::string description, Finding finding = Finding::None)
        : std::runtime_error(description), number_(number), description_(std::move(description)), finding_(finding)
    {
    }

    int number() const noexcept { return number_; }
    const std::string& description() const noexcept { return description_; }
    Finding finding() const noexcept { return finding_; }
    // The panel gave up waiting for the runtime's answer: the call may still
    // have been carried out, which a report must not deny.
    bool timedOut() const noexcept { return finding_ == Finding::TimedOut; }
    // The call left the panel and no answer came back, whether the panel
    // gave up waiting or the runtime or its bus went away meanwhile: the
    // runtime may have carried it out.
    bool outcomeUnknown() const noexcept { return timedOut() || unanswered_; }
    // What a lookup raises when no runtime is there to find, rather than
    // one that is there and failed.
    bool meansNoRuntime() const noexcept
    {
        return finding_ == Finding::NotRunning || finding_ == Finding::RuntimeGone || finding_ == Finding::BusGone ||
               finding_ == Finding::Disconnected;
    }

    // The same number and description, with another finding.
    Error foundAs(Finding finding) const
    {
        Error copy(*this);
        copy.finding_ = finding;
        return copy;
    }
    // The same error, of a call that had been sent when it went unanswered,
    // or (false) of one that provably never reached the runtime.
    Error sentUnanswered(bool unanswered = true) const
    {
        Error copy(*this);
        copy.unanswered_ = unanswered;
        return copy;
    }

    struct TimedOut {};
    Error(int number, std::string description, TimedOut) : Error(number, std::move(description), Finding::TimedOut) {}

private:
    int number_;
    std::string description_;
    Finding finding_;
    bool unanswered_ = false;
};

namespace errors {

inline constexpr int kOverflow = 6;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kObjectNotSet = 91;
inline constexpr int kInvalidUseOfNull = 94;
inline constexpr int kObjectRequired = 424;
inline constexpr int kNotSupported = 438;
inline constexpr int kAutomationError = 440;
inline constexpr int kServerUnavailable = 462;

Error overflow();
Error typeMismatch();
Error typeMismatch(const std::string& detail);
Error objectNotSet();
Error invalidUseOfNull();
Error objectRequired();
Error notSupported();
Error automationError(const std::string& detail);
// 440: "Automation error: the runtime did not answer 'GetRealTimeDB' within
// 5 seconds". The error says it timed out.
Error noAnswer(std::string_view member);
// 462, found by the panel: the runtime's process or its bus is gone.
Error serverUnavailable();
// 462, found by the panel: the runtime has let go of the object.
Error disconnected();
// 462, found by the panel: the session bus itself went away.
Error busGone();
// 462, found by the panel: the runtime is gone and a new one owns its name.
Error startedAnew();

}  // namespace errors
}  // namespace automation
