#include "automation/com/call_thread.h"

#include <ole2.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include "platform/win32/unique_any.h"

namespace automation::com {
namespace {

using Clock = std::chrono::steady_clock;

using platform::win32::unique_handle;

// An auto-reset event: each set wakes one wait, and the wait takes it back.
unique_handle newEvent()
{
    unique_handle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!event)
        throw std::bad_alloc();
    return event;
}

struct Job {
    std::function<void()> work;
    HANDLE done = nullptr;                // set when the work has run; null when nobody waits
    std::shared_ptr<unique_handle> held;  // the event `done` is, when it is the job's own
};

// One call thread and its queue. The thread holds it too, so that a thread
// left waiting for a silent runtime keeps what it uses; once given up it
// ends when its queue is empty.
class CallThread : public std::enable_shared_from_this<CallThread> {
public:
    // The thread's one event for the calls waited for. A call nobody waits
    // for any more still sets it, but by then the thread is given up and
    // takes no more calls, so no wait sees that stale set.
    unique_handle& done() { return done_; }
    // True for the one caller that may wait on done(); another caller at the
    // same time makes an event of its own.
    bool takeDone() { return !doneTaken_.exchange(true); }
    void returnDone() { doneTaken_ = false; }

    void start()
    {
        std::thread([self = shared_from_this()] { self->serve(); }).detach();
    }

    void push(Job job)
    {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

    void giveUp()
    {
        {
            const std::lock_guard lock(mutex_);
            givenUp_ = true;
        }
        wake_.notify_one();
    }

private:
    void serve()
    {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        while (std::optional<Job> job = next()) {
            try {
                job->work();
            } catch (...) {
                // A job reports its own failures; nothing may end this thread.
            }
            if (job->done)
                SetEvent(job->done);
        }
        CoUninitialize();
    }

    std::optional<Job> next()
    {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !queue_.empty() || givenUp_; });
        if (queue_.empty())
            return std::nullopt;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        return job;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool givenUp_ = false;
    unique_handle done_ = newEvent();
    std::atomic<bool> doneTaken_{false};
};

// Which call thread takes the next call. Never destroyed: a call thread
// may still push work here while the program ends.
struct Current {
    std::mutex mutex;
    std::shared_ptr<CallThread> thread;
};

Current& current()
{
    static Current* const shared = new Current;
    return *shared;
}

std::atomic<bool> unanswered{false};

std::shared_ptr<CallThread> callThread()
{
    Current& now = current();
    const std::lock_guard lock(now.mutex);
    if (!now.thread) {
        now.thread = std::make_shared<CallThread>();
        now.thread->start();
    }
    return now.thread;
}

void giveUp(const std::shared_ptr<CallThread>& thread)
{
    unanswered = true;
    {
        Current& now = current();
        const std::lock_guard lock(now.mutex);
        if (now.thread == thread)
            now.thread = nullptr;
    }
    thread->giveUp();
}

// Lets this thread's windows paint while it waits; at most this many
// messages a round, since a window that never validates itself would keep
// the paint message coming.
constexpr int kMessagesPerRound = 100;

void paintWindows()
{
    MSG message;
    for (int i = 0; i < kMessagesPerRound; ++i) {
        // Sent messages are answered inside PeekMessage; only paint comes out.
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE))
            return;
        DispatchMessageW(&message);
    }
}

// Most calls are answered within a moment, and a plain wait for that
// moment wakes sooner when they are: the painting wait goes through the
// window system's queue as well. A window's repaint waits this long at most.
constexpr auto kPlainWait = std::chrono::milliseconds(10);

// Until `done` is set or the deadline has passed; true for the first.
bool waitPainting(HANDLE done, const Deadline& deadline)
{
    const auto plain = std::chrono::floor<std::chrono::milliseconds>(deadline.load() - Clock::now());
    if (WaitForSingleObject(done, static_cast<DWORD>(std::clamp(plain, {}, kPlainWait).count())) == WAIT_OBJECT_0)
        return true;
    for (;;) {
        const Clock::time_point now = Clock::now();
        const Clock::time_point end = deadline.load();
        if (now >= end) {
            if (WaitForSingleObject(done, 0) == WAIT_OBJECT_0)
                return true;
            // The work may have moved the deadline on since it was read.
            if (deadline.load() <= now)
                return false;
            continue;
        }
        // Rounded up, so that the wait never ends before the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now);
        const DWORD woke =
            MsgWaitForMultipleObjectsEx(1, &done, static_cast<DWORD>(left.count()), QS_PAINT | QS_SENDMESSAGE, 0);
        if (woke == WAIT_OBJECT_0)
            return true;
        if (woke == WAIT_OBJECT_0 + 1)
            paintWindows();
        else if (woke == WAIT_FAILED)
            Sleep(1);
    }
}

// A Release takes a moment where the runtime answers; where it does not,
// the program's end must not wait for it as long as a call would.
constexpr int kFinishingMs = 1000;

}  // namespace

bool runWithin(int timeoutMs, std::function<void()> work)
{
    return runUntil(std::make_shared<Deadline>(Clock::now() + std::chrono::milliseconds(timeoutMs)), std::move(work));
}

bool runUntil(std::shared_ptr<Deadline> deadline, std::function<void()> work)
{
    const std::shared_ptr<CallThread> thread = callThread();
    const bool shared = thread->takeDone();
    Job job{std::move(work), nullptr, nullptr};
    if (shared) {
        job.done = thread->done().get();
    } else {
        job.held = std::make_shared<unique_handle>(newEvent());
        job.done = job.held->get();
    }
    const HANDLE done = job.done;
    const std::shared_ptr<unique_handle> held = job.held;
    thread->push(std::move(job));
    const bool answered = waitPainting(done, *deadline);
    // A thread given up keeps its event taken: the call left on it may
    // still set it.
    if (!answered)
        giveUp(thread);
    else if (shared)
        thread->returnDone();
    return answered;
}

void runLater(std::function<void()> work) { callThread()->push(Job{std::move(work), nullptr, nullptr}); }

bool someCallWentUnanswered() { return unanswered; }

void finishQueuedCalls()
{
    bool started = false;
    {
        Current& now = current();
        const std::lock_guard lock(now.mutex);
        started = now.thread != nullptr;
    }
    if (started)
        runWithin(kFinishingMs, [] {});
}

}  // namespace automation::com
