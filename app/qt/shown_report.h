#pragma once

class QWidget;

namespace app {

// For the start-up benchmark only. When KESMIRA_REPORT_SHOWN is set, the
// first time the window has been painted the program prints "shown" on
// standard error and ends with exit code 0. When it is not set this costs
// one look at the environment and changes nothing.
void reportShownIfAsked(QWidget& window);

}  // namespace app
