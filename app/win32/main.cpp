#include <windows.h>

#include <commctrl.h>

#include "app/win32/dialogs.h"
#include "app/win32/dpi.h"
#include "app/win32/failure_box.h"
#include "app/win32/form1.h"
#include "app/win32/message_loop.h"
#include "automation/com/apartment.h"
#include "automation/com/com_lookup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand)
{
    app::win32::becomeDpiAware();
    // The visual-style controls that the manifest asks for.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    app::win32::MessageBoxDialogs dialogs;
    try {
        // First, so that every COM object is released before the apartment ends.
        automation::com::Apartment apartment;
        automation::com::ComObjectLookup lookup;
        app::win32::Form1 form(lookup, dialogs, automation::userNumberFormat());
        form.Load();
        form.show(showCommand);
        return app::win32::runMessageLoop(form.window());
    } catch (const app::ProgramEnd& end) {
        return end.exitCode;
    } catch (...) {
        app::win32::reportFailure(dialogs, nullptr, std::current_exception());
        return 2;
    }
}
