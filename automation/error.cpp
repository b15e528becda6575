/*
 * Builds the program's errors as values and throws none itself; the caller throws what it gets. A
 * number alone does not identify a fault: two builders share 440 and four share 462, and the
 * finding separates them.
 */
#include "automation/error.h"

#include "automation/call_bound.h"

namespace automation::errors {

Error overflow() { return {kOverflow, "Overflow"}; }

Error typeMismatch() { return {kTypeMismatch, "Type mismatch"}; }

Error typeMismatch(const std::string& detail) { return {kTypeMismatch, "Type mismatch: " + detail}; }

Error objectNotSet() { return {kObjectNotSet, "Object variable or With block variable not set"}; }

Error objectRequired() { return {kObjectRequired, "Object required"}; }

Error invalidUseOfNull() { return {kInvalidUseOfNull, "Invalid use of Null"}; }

Error notSupported() { return {kNotSupported, "Object doesn't support this property or method"}; }

Error automationError(const std::string& detail) { return {kAutomationError, "Automation error: " + detail}; }

Error noAnswer(std::string_view member)
{
    // The tag picks the constructor that sets Finding::TimedOut, so timedOut() and
    // outcomeUnknown() hold here, unlike for automationError() with the same number.
    return {kAutomationError,
            "Automation error: the runtime did not answer '" + std::string(member) + "' within " +
                std::to_string(kCallBoundSeconds) + " seconds",
            Error::TimedOut{}};
}

namespace {

constexpr const char* kServerUnavailableText = "The remote server machine does not exist or is unavailable";

}  // namespace

// The four 462 errors read alike to the operator. None is marked as sent, so outcomeUnknown()
// stays false until sentUnanswered() is applied.
Error serverUnavailable() { return {kServerUnavailable, kServerUnavailableText, Error::Finding::RuntimeGone}; }

Error disconnected() { return {kServerUnavailable, kServerUnavailableText, Error::Finding::Disconnected}; }

Error busGone() { return {kServerUnavailable, kServerUnavailableText, Error::Finding::BusGone}; }

Error startedAnew() { return {kServerUnavailable, kServerUnavailableText, Error::Finding::StartedAnew}; }

}  // namespace automation::errors
