// Linked into the start-up benchmark's two programs only (kesmira_startup_probe,
// built from the panel's own sources, and bare_window), never into the panel:
// when the application object is made, it starts watching for the first paint
// of a top-level window. From the event loop right after that frame has been
// painted and handed to the platform, it prints "shown" on standard error and
// ends the program with 0.
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>

namespace {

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
        std::fputs("shown\n", stderr);
        std::fflush(stderr);
        QCoreApplication::exit(0);
    }
};

void watchForTheFirstFrame()
{
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(new ShownReporter(application));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForTheFirstFrame)
