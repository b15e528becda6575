#include <windows.h>

#include <commctrl.h>

#include "app/win32/dialogs.h"
#include "app/win32/dpi.h"
#include "app/win32/form1.h"
#include "automation/com/apartment.h"
#include "automation/com/com_lookup.h"
#include "platform/user_number_format.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand)
{
    app::win32::becomeDpiAware();
    // The visual-style controls that the manifest asks for.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    app::win32::MessageBoxDialogs dialogs;
    try {
        // First, so that every COM object is released before the apartment ends.
        automation::com::Apartment apartment(automation::com::Apartment::Kind::Caller);
        automation::com::ComObjectLookup lookup;
        app::win32::Form1 form(lookup, dialogs, platform::userNumberFormat());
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
