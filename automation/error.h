#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace automation {

// The one error type of the program: a number, as the platform's automation
// runtime numbers the same fault, and a description for the operator.
class Error : public std::runtime_error {
public:
    Error(int number, std::string description)
        : std::runtime_error(description), number_(number), description_(std::move(description))
    {
    }

    int number() const noexcept { return number_; }
    const std::string& description() const noexcept { return description_; }
    // The panel gave up waiting for the runtime's answer: the call may still
    // have been carried out, which a report must not deny.
    bool timedOut() const noexcept { return timedOut_; }

    struct TimedOut {};
    Error(int number, std::string description, TimedOut) : Error(number, std::move(description)) { timedOut_ = true; }

private:
    int number_;
    std::string description_;
    bool timedOut_ = false;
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
Error serverUnavailable();

}  // namespace errors
}  // namespace automation
