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

// Counts the writes answered, from the lines the runtime reports: a write's
// line is out before its answer, and the answer goes back as soon as its
// message has been handled.
class WriteCounter {
public:
    void operator()(const std::string& line)
    {
        quendra_sim::printLine(line);
        if (line.starts_with("call SetVariableValue "))
            ++answered_;
    }
    int answered() const { return answered_; }

private:
    int answered_ = 0;
};

// Serves until asked to stop; with --freeze-after-writes, once that many
// writes are answered, answers nothing more.
void pumpMessages(const quendra_sim::Options& options, const WriteCounter& writes,
                  const quendra_sim::com::StopRequests& stop)
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        if (options.freezeAfterWrites > 0 && writes.answered() >= options.freezeAfterWrites) {
            quendra_sim::printLine("frozen after " + std::to_string(writes.answered()) + " writes");
            stop.waitIgnoringCalls();
            return;
        }
    }
}

int serve(const quendra_sim::Options& options)
{
    automation::com::Apartment apartment(automation::com::Apartment::Kind::Server);
    if (quendra_sim::com::hasRunningObject(platform::win32::toUtf16(options.classId).c_str()))
        return complain("the class id " + options.classId + " is already served by another process");
    const quendra_sim::com::ProgIdRegistration registration(options.classId);
    WriteCounter writes;
    quendra_sim::Runtime runtime(options, std::ref(writes));
    const auto document = automation::com::com_ptr<quendra_sim::com::DocumentObject>::attach(
        new quendra_sim::com::DocumentObject(runtime, options.deferredErrors));
    const quendra_sim::com::StopRequests stopRequests("quendra-sim " + options.classId);
    quendra_sim::com::ActiveObject active(document.get(), registration.clsid());
    runtime.reportReady(quendra_sim::com::guidText(registration.clsid()));
    pumpMessages(options, writes, stopRequests);
    active.revoke();
    document->disconnect();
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
