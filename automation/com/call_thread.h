#pragma once

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "automation/call_bound.h"
#include "automation/error.h"

namespace automation::com {

// Every call into the runtime runs on the call thread, a thread of the
// multithreaded apartment of its own, while the caller waits for it up to
// the call timeout. Neither of the platform's own ways to give up on a call
// (a message filter answering PENDINGMSG_CANCELCALL, or CoCancelCall) ends
// the wait under Wine 8, so the caller stops waiting instead.
//
// While it waits, the calling thread paints its windows and answers the
// messages sent to them, as COM's own wait does in a single-threaded
// apartment; keyboard and mouse input and posted messages stay queued, so no
// handler of the window can run inside a call.

// When the caller stops waiting. Work that makes more than one call moves it
// on, from the call thread, as it starts each call after the first, so that
// every call has the whole call timeout to itself.
using Deadline = std::atomic<std::chrono::steady_clock::time_point>;

// Gives the call that starts now the whole call timeout.
inline void startCall(Deadline& deadline) { deadline = std::chrono::steady_clock::now() + kCallBound; }

// Runs `work` on the call thread and waits for it until `deadline` has
// passed. False when the time passed first: the work then goes on, or not,
// with nobody waiting for it, so it must own everything it touches. A fresh
// call thread takes the calls after it.
bool runUntil(std::shared_ptr<Deadline> deadline, std::function<void()> work);

// The same until `timeoutMs` has passed.
bool runWithin(int timeoutMs, std::function<void()> work);

// Runs `work` on the call thread after what is queued there, not waiting.
void runLater(std::function<void()> work);

// True once any call has gone unanswered: from then on nothing more is said
// to the runtime, not even a Release, which would wait just as long.
bool someCallWentUnanswered();

// Waits a moment (a second at most) for the work queued so far: the
// releases of a program that ends.
void finishQueuedCalls();

// The answer of `work`, run on the call thread, or nothing when the call
// timeout passed first (or `deadline`, which the work may move on); what
// the work raises is raised here.
template <typename Work>
auto answerOrNothing(Work work, std::shared_ptr<Deadline> deadline = nullptr)
    -> std::optional<std::invoke_result_t<Work&>>
{
    using Result = std::invoke_result_t<Work&>;
    struct Slot {
        Work work;
        std::optional<Result> result;
        std::exception_ptr error;
    };
    auto slot = std::make_shared<Slot>(Slot{std::move(work), std::nullopt, nullptr});
    if (!deadline) {
        deadline = std::make_shared<Deadline>();
        startCall(*deadline);
    }
    const bool answered = runUntil(std::move(deadline), [slot] {
        try {
            slot->result.emplace(slot->work());
        } catch (...) {
            slot->error = std::current_exception();
        }
    });
    if (!answered)
        return std::nullopt;
    if (slot->error)
        std::rethrow_exception(slot->error);
    return std::move(slot->result);
}

// The same, raising 440 for `member` once the call timeout has passed.
template <typename Work>
auto answerWithinTimeout(std::string_view member, Work work) -> std::invoke_result_t<Work&>
{
    if (auto answer = answerOrNothing(std::move(work)))
        return std::move(*answer);
    throw errors::noAnswer(member);
}

}  // namespace automation::com
