/*
 * Classifies a caught exception as a number and a description, and reports the error that ends the
 * program. reportFailure takes its texts from failureTexts, which itself calls reportOf.
 */
#include "app/failure_report.h"

#include <atomic>
#include <new>

#include "app/failure_text.h"
#include "app/standard_error.h"
#include "automation/error.h"

namespace app {
namespace {

constexpr int kOutOfMemory = 7;
constexpr int kInternalError = 51;

std::atomic<bool> reported{false};

}  // namespace

FailureReport reportOf(std::exception_ptr error)
{
    try {
        // The pointer must not be null. std::bad_alloc derives from std::exception, so its handler
        // has to come first to keep its own number.
        std::rethrow_exception(error);
    } catch (const automation::Error& e) {
        return {e.number(), e.description()};
    } catch (const std::bad_alloc&) {
        return {kOutOfMemory, "Out of memory"};
    } catch (const std::exception& e) {
        return {kInternalError, std::string("Internal error: ") + e.what()};
    } catch (...) {
        return {kInternalError, "Internal error"};
    }
}

ExitCode reportFailure(std::exception_ptr error, const ErrorBox& showError) noexcept
{
    // Set before anything is shown, so failureReported is already true while the box is up.
    reported = true;
    try {
        const FailureTexts texts = failureTexts(error);
        writeToStandardError(texts.standardError + "\n");
        showError(texts.box);
    } catch (...) {
        // Neither the log nor the box can stop the end.
    }
    return ExitCode::RuntimeError;
}

bool failureReported() noexcept { return reported; }

}  // namespace app
