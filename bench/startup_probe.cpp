// Linked into the start-up benchmark's programs only (kesmira_startup_probe,
// built from the panel's own sources, floor_window and bare_window), never
// into the panel. The programs are linked with --wrap=main, so that the
// probe notes the moment main is entered before calling it. When the
// application object is made, it starts watching for the first paint of a
// top-level window. From the event loop right after that frame has been
// painted and handed to the platform, it prints "shown MS" on standard
// error, MS being the milliseconds from the entry of main, and ends the
// process at once, so that nothing the program does after its first frame
// counts in its peak memory.
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

std::chrono::steady_clock::time_point mainEntered;

class ShownReporter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &ShownReporter::report, Qt::QueuedConnection);
        }
        return false;
    }

private:
    static void report()
    {
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - mainEntered;
        std::fprintf(stderr, "shown %.3f\n", spent.count());
        std::fflush(stderr);
        ::_exit(0);
    }
};

void watchForTheFirstFrame()
{
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(new ShownReporter(application));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForTheFirstFrame)

extern "C" int __real_main(int argc, char* argv[]);

extern "C" int __wrap_main(int argc, char* argv[])
{
    mainEntered = std::chrono::steady_clock::now();
    return __real_main(argc, argv);
}
