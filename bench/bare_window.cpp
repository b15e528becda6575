// The start-up yardstick: a bare Qt window of the panel's size with its nine
// plain controls and font, and nothing else: no bus, no runtime, no values.
// It reports its first paint through the same probe as the panel's.
#include <QApplication>

#include "bench/bare_window.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    bench::buildBareWindow(window);
    window.show();
    return application.exec();
}
