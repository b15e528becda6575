/*
 * Logs a fatal error first, then shows the same text in an error box.
 */
#include "app/win32/failure_box.h"

#include <string>

#include "app/failure_report.h"
#include "app/form_layout.h"
#include "automation/com/text.h"

namespace app::win32 {

using automation::com::toUtf16;

void reportFailure(Dialogs& dialogs, HWND owner, std::exception_ptr error) noexcept
{
    // An exception leaving a noexcept function would terminate the program at once, so a failed
    // conversion or box is swallowed.
    try {
        const std::string text = logFailure(error);
        dialogs.error(owner, toUtf16(kApplicationTitle), toUtf16(text));
    } catch (...) {
        // The program ends all the same.
    }
}

}  // namespace app::win32
