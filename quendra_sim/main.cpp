#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "automation/dbus/bus_mapping.h"
#include "quendra_sim/bus_object.h"
#include "quendra_sim/program.h"
#include "quendra_sim/runtime.h"
#include "quendra_sim/stop_signals.h"

namespace {

int complain(const QString& text) { return sim::complain(text.toStdString()); }

// Arguments come in the locale's encoding; the runtime keeps UTF-8.
std::vector<std::string> arguments(int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(QString::fromLocal8Bit(argv[i]).toStdString());
    return args;
}

// Calls are answered on the bus connection's own thread. Answered on the
// main thread, each call cost a hop to it and a hop back, and took half again
// as long as a bare round trip to this process.
void answerOnBusThread(QObject& object, const QDBusConnection& bus)
{
    object.moveToThread(bus.interface()->thread());
}

// Brings the object back once it has finished any call it is answering, so
// that it is destroyed on the thread that owns it.
void bringBack(QObject& object)
{
    QThread* here = QThread::currentThread();
    if (object.thread() != here)
        QMetaObject::invokeMethod(
            &object, [&object, here] { object.moveToThread(here); }, Qt::BlockingQueuedConnection);
}

int serve(const sim::Options& options)
{
    sim::StopSignals stopSignals;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return complain("no session bus: " + bus.lastError().message());
    sim::Runtime runtime(options, sim::printLine);
    sim::BusObject object(runtime);
    if (!bus.registerVirtualObject(QStringLiteral("/"), &object, QDBusConnection::SubPath))
        return complain(QStringLiteral("cannot register the objects on the bus"));
    const QString name =
        QString::fromStdString(automation::dbus::busNameForClassId(options.classId));
    const auto reply =
        bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid())
        return complain("cannot request the bus name " + name + ": " + reply.error().message());
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered)
        return complain("the bus name " + name + " is already owned by another process");
    runtime.reportReady(name.toStdString());
    answerOnBusThread(object, bus);  // after "ready", so that it stays the first line
    QObject::connect(&stopSignals, &sim::StopSignals::stopped, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    bus.interface()->unregisterService(name);
    bus.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    bringBack(object);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int exitCode = 0;
    const std::optional<sim::Options> options = sim::optionsOrExit(arguments(argc, argv), exitCode);
    if (!options)
        return exitCode;
    // Qt's own event dispatcher rather than GLib's main loop: each call costs
    // the stand-in two events, and with GLib a read took 3% longer.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    return serve(*options);
}
