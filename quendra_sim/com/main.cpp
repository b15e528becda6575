// quendra-sim.exe: the stand-in runtime on Windows. The command line, the
// variables and the output lines are the shared core's; this file only
// serves them as a running object over COM.
#include <fcntl.h>
#include <io.h>
#include <ole2.h>
#include <shellapi.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/com/apartment.h"
#include "automation/com/com_ptr.h"
#include "platform/win32/text.h"
#include "quendra_sim/com/active_object.h"
#include "quendra_sim/com/document_object.h"
#include "quendra_sim/com/name_uuid.h"
#include "quendra_sim/com/prog_id_registration.h"
#include "quendra_sim/com/stop_requests.h"
#include "quendra_sim/program.h"
#include "quendra_sim/runtime.h"

namespace {

using quendra_sim::complain;

// The lines are the same bytes as on every other system: UTF-8, "\n" ends.
void useBinaryOutput()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
}

// The command line as UTF-16 from the system, UTF-8 for the core.
std::vector<std::string> arguments()
{
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i)
        args.push_back(platform::win32::toUtf8(wide[i]));
    LocalFree(wide);
    return args;
}

// Counts the reads and writes answered, from the lines the runtime reports:
// a call's line is out before its answer, and the answer goes back as soon
// as its message has been handled.
class CallCounter {
public:
    explicit CallCounter(int holdFirstWriteMs) : print_(holdFirstWriteMs) {}

    void operator()(const std::string& line)
    {
        if (line.starts_with("call SetVariableValue "))
            ++writes_;
        if (line.starts_with("call GetVariableValue "))
            ++reads_;
        print_(line);
    }
    int writes() const { return writes_; }
    int reads() const { return reads_; }

private:
    quendra_sim::HeldFirstWrite print_;
    int writes_ = 0;
    int reads_ = 0;
};

// The document served and its entry in the running object table.
class Served {
public:
    Served(quendra_sim::Runtime& runtime, const CLSID& clsid, bool deferredErrors)
        : runtime_(runtime), clsid_(clsid), deferredErrors_(deferredErrors)
    {
        publish();
    }
    Served(const Served&) = delete;
    Served& operator=(const Served&) = delete;
    ~Served() { withdraw(); }

    // Cuts every client off the objects, and registers a new document.
    void renew()
    {
        withdraw();
        publish();
    }

private:
    void publish()
    {
        document_ = automation::com::com_ptr<quendra_sim::com::DocumentObject>::attach(
            new quendra_sim::com::DocumentObject(runtime_, deferredErrors_));
        active_.emplace(document_.get(), clsid_);
    }
    void withdraw()
    {
        active_.reset();
        if (document_)
            document_->disconnect();
    }

    quendra_sim::Runtime& runtime_;
    const CLSID& clsid_;
    bool deferredErrors_;
    automation::com::com_ptr<quendra_sim::com::DocumentObject> document_;
    std::optional<quendra_sim::com::ActiveObject> active_;
};

// Serves until asked to stop; with --freeze-after-writes, once that many
// writes are answered, answers nothing more; with --renew-after-reads, once
// that many reads are answered, renews what it serves, once.
void pumpMessages(const quendra_sim::Options& options, const CallCounter& calls, Served& served,
                  const quendra_sim::com::StopRequests& stop)
{
    bool renewed = false;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        if (options.freezeAfterWrites > 0 && calls.writes() >= options.freezeAfterWrites) {
            quendra_sim::printLine("frozen after " + std::to_string(calls.writes()) + " writes");
            stop.waitIgnoringCalls();
            return;
        }
        if (options.renewAfterReads > 0 && !renewed && calls.reads() >= options.renewAfterReads) {
            served.renew();
            renewed = true;
            quendra_sim::printLine("renewed after " + std::to_string(calls.reads()) + " reads");
        }
    }
}

// A message filter that refuses every incoming call, as a runtime does
// while it is busy; a caller without a filter of its own gets
// RPC_E_CALL_REJECTED at once. Lives as long as the process serves.
class RejectingFilter final : public IMessageFilter {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = iid == IID_IUnknown || iid == IID_IMessageFilter ? static_cast<IMessageFilter*>(this) : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override
    {
        return SERVERCALL_REJECTED;
    }
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD, DWORD) override { return DWORD(-1); }
    DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override { return PENDINGMSG_WAITDEFPROCESS; }
};

int serve(const quendra_sim::Options& options)
{
    automation::com::Apartment apartment(automation::com::Apartment::Kind::Server);
    static RejectingFilter rejecting;
    if (options.rejectCalls && FAILED(CoRegisterMessageFilter(&rejecting, nullptr)))
        return complain("cannot register the message filter");
    if (quendra_sim::com::hasRunningObject(platform::win32::toUtf16(options.classId).c_str()))
        return complain("the class id " + options.classId + " is already served by another process");
    const quendra_sim::com::ProgIdRegistration registration(options.classId);
    CallCounter calls(options.holdFirstWriteMs);
    quendra_sim::Runtime runtime(options, std::ref(calls));
    const quendra_sim::com::StopRequests stopRequests("quendra-sim " + options.classId);
    Served served(runtime, registration.clsid(), options.deferredErrors);
    runtime.reportReady(quendra_sim::com::guidText(registration.clsid()));
    pumpMessages(options, calls, served, stopRequests);
    return 0;
}

}  // namespace

int main()
{
    useBinaryOutput();
    int exitCode = 0;
    const std::optional<quendra_sim::Options> options = quendra_sim::optionsOrExit(arguments(), exitCode);
    if (!options)
        return exitCode;
    try {
        return serve(*options);
    } catch (const std::exception& error) {
        return complain(error.what());
    }
}
