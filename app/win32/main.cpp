#include <windows.h>

#include <commctrl.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/standard_error.h"
#include "app/win32/dialogs.h"
#include "app/win32/dpi.h"
#include "app/win32/form1.h"
#include "automation/com/apartment.h"
#include "automation/com/com_lookup.h"
#include "platform/user_number_format.h"
#include "platform/win32/command_line_words.h"
#include "platform/win32/event_log.h"
#include "platform/win32/text.h"

namespace {

// The arguments after the program's name, from the system's UTF-16.
std::vector<std::string> arguments()
{
    const std::vector<std::wstring> words = platform::win32::splitCommandLine(::GetCommandLineW());
    std::vector<std::string> args;
    for (std::size_t i = 1; i < words.size(); ++i)
        args.push_back(platform::win32::toUtf8(words[i]));
    return args;
}

// A program without a console shows /?, --help and --version in a box; a
// usage error goes to a box and to standard error, for a script that reads it.
int show(app::win32::Dialogs& dialogs, const app::CommandLineAnswer& answer)
{
    if (answer.error.empty()) {
        std::string_view text = answer.text;
        if (text.ends_with('\n'))
            text.remove_suffix(1);
        app::win32::showInformation(dialogs, nullptr, text);
    } else {
        app::writeToStandardError(answer.error + "\n");
        app::win32::showError(dialogs, nullptr, answer.error);
    }
    return answer.exitCode;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand)
{
    app::win32::becomeDpiAware();
    // The visual-style controls that the manifest asks for.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    app::win32::MessageBoxDialogs dialogs;
    if (const auto answer = app::answerCommandLine(arguments()))
        return show(dialogs, *answer);
    try {
        // First, so that every COM object is released before the apartment ends.
        automation::com::Apartment apartment(automation::com::Apartment::Kind::Caller);
        automation::com::ComObjectLookup lookup;
        platform::win32::EventLog eventLog;
        app::win32::Form1 form(lookup, dialogs, platform::userNumberFormat(), eventLog);
        form.Load();
        form.show(showCommand);
        return form.run();
    } catch (const app::ProgramEnd& end) {
        return exitStatus(end.exitCode);
    } catch (...) {
        const auto showError = [&dialogs](const std::string& text) { app::win32::showError(dialogs, nullptr, text); };
        return exitStatus(app::reportFailure(std::current_exception(), showError));
    }
}
