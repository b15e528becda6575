/*
 * Pumps the thread's messages, offering each to the dialog manager before normal dispatch.
 */
#include "app/win32/message_loop.h"

namespace app::win32 {

int runMessageLoop(HWND window)
{
    MSG message{};
    for (;;) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0)
            return static_cast<int>(message.wParam);
        // -1 is GetMessageW's failure, which a plain truth test would take for a message.
        if (got == -1)
            return 2;
        if (::IsWindow(window) && ::IsDialogMessageW(window, &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

}  // namespace app::win32
