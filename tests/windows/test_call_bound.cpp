// The bound on a call into the runtime, in one process: an in-process object
// that takes its time answering stands in for a runtime that does. A call
// answered before the bound succeeds; one that is not fails with 440 no
// earlier than the bound and within 0.2 s after it, and while it waits the
// calling thread's windows paint and answer sent messages, but receive none
// of the posted ones (input among them).
#include <ole2.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "automation/call_bound.h"
#include "automation/com/apartment.h"
#include "automation/com/com_object.h"
#include "automation/error.h"
#include "tests/windows/harness.h"

using tests::windows::check;
using tests::windows::checkEqual;

namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kForever = INFINITE;

// Answers GetIDsOfNames after `namesMs` and Invoke after `invokeMs`, with
// True or with the object `answer`; a wait of kForever lasts until the test
// lets it go (release()), so that no thread is left waiting when the program
// ends.
class SlowObject : public IDispatch {
public:
    SlowObject(DWORD namesMs, DWORD invokeMs, IDispatch* answer = nullptr)
        : namesMs_(namesMs),
          invokeMs_(invokeMs),
          answer_(answer),
          letGo_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          entered_(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
    }
    ~SlowObject()
    {
        CloseHandle(letGo_);
        CloseHandle(entered_);
    }

    void release() { SetEvent(letGo_); }
    int invoked() const { return invoked_; }
    // Whether an Invoke has begun within `ms`.
    bool entered(DWORD ms) const { return WaitForSingleObject(entered_, ms) == WAIT_OBJECT_0; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }  // owned by the test
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) override
    {
        WaitForSingleObject(letGo_, namesMs_);
        ids[0] = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                     UINT*) override
    {
        SetEvent(entered_);
        WaitForSingleObject(letGo_, invokeMs_);
        ++invoked_;
        if (answer_) {
            answer_->AddRef();
            V_VT(result) = VT_DISPATCH;
            V_DISPATCH(result) = answer_;
        } else {
            V_VT(result) = VT_BOOL;
            V_BOOL(result) = VARIANT_TRUE;
        }
        return S_OK;
    }

private:
    DWORD namesMs_;
    DWORD invokeMs_;
    IDispatch* answer_;
    HANDLE letGo_;
    HANDLE entered_;
    std::atomic<ULONG> references_{1};
    std::atomic<int> invoked_{0};
};

struct Outcome {
    int number = 0;  // 0: answered
    std::string description;
    double seconds = 0;
};

Outcome callOnce(automation::Object& object)
{
    Outcome outcome;
    const Clock::time_point start = Clock::now();
    try {
        object.call("GetRealTimeDB", {});
    } catch (const automation::Error& e) {
        outcome.number = e.number();
        outcome.description = e.description();
    }
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return outcome;
}

struct BoundRow {
    std::string name;
    DWORD namesMs;
    DWORD invokeMs;
    bool answered;
    double earliest;
    double latest;
};

void callIsBounded(const BoundRow& row)
{
    // Kept past the test: a call given up on may still be running in it.
    auto* object = new SlowObject(row.namesMs, row.invokeMs);
    Outcome outcome;
    {
        automation::com::ComObject panelSide(automation::com::com_ptr<IDispatch>::copy(object));
        outcome = callOnce(panelSide);
    }
    object->release();
    const std::string took = std::to_string(outcome.seconds) + " s";
    if (row.answered) {
        checkEqual(outcome.number, 0, "error number (" + outcome.description + ")");
    } else {
        checkEqual(outcome.number, 440, "error number");
        checkEqual(outcome.description,
                   "Automation error: the runtime did not answer 'GetRealTimeDB' within " +
                       std::to_string(automation::kCallBoundSeconds) + " seconds",
                   "description");
    }
    check(outcome.seconds >= row.earliest, "answered too soon: " + took);
    check(outcome.seconds <= row.latest, "took " + took);
}

// A window of this thread that counts what it receives.
struct Counted {
    std::atomic<int> paints{0};
    std::atomic<int> posted{0};
    std::atomic<int> sent{0};
};

Counted* countedOf(HWND window) { return reinterpret_cast<Counted*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

LRESULT CALLBACK countingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Counted* counted = countedOf(window);
    if (counted && message == WM_PAINT) {
        ++counted->paints;
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    if (counted && (message == WM_KEYDOWN || message == WM_LBUTTONDOWN || message == WM_COMMAND))
        ++counted->posted;
    if (counted && message == WM_APP)
        ++counted->sent;
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND countingWindow(Counted& counted)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = countingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"CountingWindow";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, L"CountingWindow", L"counting", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                        100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&counted));
    return window;
}

void takeAllMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

// While a call waits: the window is told to repaint, is sent a message from
// another thread, and has a key, a click and a command posted to it.
void waitingWindowPaintsButTakesNoInput()
{
    Counted counted;
    const HWND window = countingWindow(counted);
    check(window != nullptr, "no window");
    takeAllMessages();
    counted.paints = 0;
    auto* object = new SlowObject(0, 1500);
    std::atomic<bool> sentAnswered{false};
    std::atomic<bool> waiting{false};
    // Once the call waits in the object, not before.
    std::thread other([&] {
        waiting = object->entered(DWORD(automation::kCallBound.count()));
        InvalidateRect(window, nullptr, TRUE);
        PostMessageW(window, WM_KEYDOWN, VK_SPACE, 0);
        PostMessageW(window, WM_LBUTTONDOWN, 0, 0);
        PostMessageW(window, WM_COMMAND, 1, 0);
        DWORD_PTR ignored = 0;
        sentAnswered = SendMessageTimeoutW(window, WM_APP, 0, 0, SMTO_BLOCK, 1000, &ignored) != 0;
    });
    Outcome outcome;
    {
        automation::com::ComObject panelSide(automation::com::com_ptr<IDispatch>::copy(object));
        outcome = callOnce(panelSide);
    }
    other.join();
    check(waiting, "the call never reached the object");
    const int postedDuring = counted.posted;
    takeAllMessages();
    DestroyWindow(window);
    checkEqual(outcome.number, 0, "error number (" + outcome.description + ")");
    check(counted.paints >= 1, "the window did not paint while the call waited");
    check(sentAnswered, "a message sent to the window was not answered while the call waited");
    checkEqual(postedDuring, 0, "posted messages handled while the call waited");
    checkEqual(counted.posted.load(), 3, "posted messages handled after the call");
}

// The call thread that waits for a silent object is given up; the next call
// goes to a fresh one and is answered at once, and the call given up on may
// still end later without harm.
void callAfterASilentOneIsAnswered()
{
    auto* silent = new SlowObject(0, kForever);
    auto* quick = new SlowObject(0, 0);
    Outcome first;
    Outcome second;
    {
        automation::com::ComObject silentSide(automation::com::com_ptr<IDispatch>::copy(silent));
        automation::com::ComObject quickSide(automation::com::com_ptr<IDispatch>::copy(quick));
        first = callOnce(silentSide);
        second = callOnce(quickSide);
    }
    silent->release();
    tests::windows::waitUntil([&] { return silent->invoked() != 0; }, automation::kCallBound);
    checkEqual(first.number, 440, "the silent call");
    checkEqual(second.number, 0, "the next call (" + second.description + ")");
    check(second.seconds < 1.0, "the next call took " + std::to_string(second.seconds) + " s");
    checkEqual(silent->invoked(), 1, "the given-up call ran to its end");
}

// A call through the object that another call answers, as a read is made:
// each of the two calls has the whole bound, and a failure names the one
// that failed and says whether the first had answered.
struct ThroughRow {
    std::string name;
    DWORD firstMs;
    bool firstGivesObject;
    DWORD secondMs;
    int number;  // 0: answered
    std::string failedMember;
    bool firstAnswered;
    double earliest;
    double latest;
};

void callThroughIsBoundedPerCall(const ThroughRow& row)
{
    // Kept past the test, as above.
    auto* second = new SlowObject(0, row.secondMs);
    auto* first = new SlowObject(0, row.firstMs, row.firstGivesObject ? second : nullptr);
    Outcome outcome;
    bool firstAnswered = false;
    {
        automation::com::ComObject panelSide(automation::com::com_ptr<IDispatch>::copy(first));
        const Clock::time_point start = Clock::now();
        try {
            panelSide.callThrough("GetRealTimeDB", "GetVariableValue", {}, firstAnswered);
        } catch (const automation::Error& e) {
            outcome.number = e.number();
            outcome.description = e.description();
        }
        outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    first->release();
    second->release();
    const std::string took = std::to_string(outcome.seconds) + " s";
    checkEqual(outcome.number, row.number, "error number (" + outcome.description + ")");
    if (row.number == 440)
        checkEqual(outcome.description,
                   "Automation error: the runtime did not answer '" + row.failedMember + "' within " +
                       std::to_string(automation::kCallBoundSeconds) + " seconds",
                   "description");
    checkEqual(firstAnswered, row.firstAnswered, "the first call answered");
    check(outcome.seconds >= row.earliest, "answered too soon: " + took);
    check(outcome.seconds <= row.latest, "took " + took);
}

std::vector<tests::windows::Case> cases()
{
    std::vector<tests::windows::Case> all;
    // The test's margin for the machine's own delays is 0.2 s.
    const DWORD boundMs = static_cast<DWORD>(automation::kCallBound.count());
    const double bound = boundMs / 1000.0;
    tests::windows::addRows<BoundRow>(
        all, "bound",
        {
            {"answered at once", 0, 0, true, 0.0, 1.0},
            {"answered 0.2 s inside the bound", 0, boundMs - 200, true, bound - 0.2, bound},
            {"never answered", 0, kForever, false, bound, bound + 0.2},
            {"name lookup never answered", kForever, 0, false, bound, bound + 0.2},
            // The name lookup and the call share one bound.
            {"three fifths of the bound for the name, as much for the call", boundMs * 3 / 5, boundMs * 3 / 5, false,
             bound, bound + 0.2},
        },
        callIsBounded);
    // Two calls through one object: each has a bound of its own.
    tests::windows::addRows<ThroughRow>(
        all, "through",
        {
            {"both answered at once", 0, true, 0, 0, "", true, 0.0, 1.0},
            {"each answered at three fifths of the bound", boundMs * 3 / 5, true, boundMs * 3 / 5, 0, "", true,
             1.2 * bound, 1.2 * bound + 0.5},
            {"the first never answered", kForever, true, 0, 440, "GetRealTimeDB", false, bound, bound + 0.2},
            {"the second never answered, after a fifth of the bound for the first", boundMs / 5, true, kForever, 440,
             "GetVariableValue", true, 1.2 * bound, 1.2 * bound + 0.3},
            {"the first answered no object", 0, false, 0, automation::errors::kObjectRequired, "", false, 0.0, 1.0},
        },
        callThroughIsBoundedPerCall);
    all.push_back({"a waiting call lets the window paint, and takes no input", waitingWindowPaintsButTakesNoInput});
    all.push_back({"a call after a silent one is answered", callAfterASilentOneIsAnswered});
    return all;
}

}  // namespace

int main()
{
    automation::com::Apartment apartment(automation::com::Apartment::Kind::Caller);
    return tests::windows::runCases("call bound", cases());
}
