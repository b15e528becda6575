#include "app/qt/shown_report.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>

namespace app {
namespace {

// Waits for the window's first paint event, then reports from the event
// loop: the queued call runs after the whole frame, children included, has
// been painted and handed to the platform.
class ShownReporter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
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

}  // namespace

void reportShownIfAsked(QWidget& window)
{
    if (qEnvironmentVariableIsEmpty("KESMIRA_REPORT_SHOWN"))
        return;
    window.installEventFilter(new ShownReporter(&window));
}

}  // namespace app
