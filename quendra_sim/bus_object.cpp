#include "quendra_sim/bus_object.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include "automation/dbus/bus_mapping.h"
#include "quendra_sim/runtime.h"
#include "quendra_sim/wire_value.h"
#include "runtime_link/contract.h"

namespace sim {
namespace {

namespace contract = automation::dbus;

const QString kIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

bool isIntrospect(const QDBusMessage& call)
{
    return call.member() == QLatin1String("Introspect") &&
           (call.interface().isEmpty() || call.interface() == kIntrospectable);
}

// Late binding: a call without an interface finds the member by name alone.
bool addressed(const QDBusMessage& call, std::string_view interface)
{
    return call.interface().isEmpty() || call.interface() == qs(interface);
}

QString methodXml(const char* name, const char* in, const char* out)
{
    return QStringLiteral(R"(<method name="%1">%2<arg direction="out" type="%3"/></method>)")
        .arg(QLatin1String(name), QLatin1String(in), QLatin1String(out));
}

QString interfaceXml(const QString& name, const QString& methods)
{
    return QStringLiteral(R"(<interface name="%1">%2</interface>)").arg(name, methods);
}

QString childrenXml(const QString& path)
{
    if (path == QLatin1String("/"))
        return QStringLiteral(R"(<node name="Quendra"/>)");
    if (path == QLatin1String("/Quendra"))
        return QStringLiteral(R"(<node name="Document"/><node name="RealTimeDB"/>)");
    return {};
}

}  // namespace

QString BusObject::introspect(const QString& path) const
{
    if (path == qs(contract::kDocumentPath))
        return interfaceXml(qs(contract::kDocumentInterface), methodXml("GetRealTimeDB", "", "o"));
    if (path == qs(runtime_link::kRealTimeDbPath))
        return interfaceXml(
            qs(contract::kRealTimeDbInterface),
            methodXml("GetVariableValue", R"(<arg name="path" type="s"/>)", "v") +
                methodXml("SetVariableValue",
                          R"(<arg name="path" type="s"/><arg name="value" type="n"/>)", "v"));
    return {};
}

bool BusObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    const QDBusMessage reply = answer(message);
    if (message.isReplyRequired())
        connection.send(reply);
    return true;
}

QDBusMessage BusObject::answer(const QDBusMessage& call)
{
    const QString path = call.path();
    if (path == qs(contract::kDocumentPath))
        return answerDocument(call);
    if (path == qs(runtime_link::kRealTimeDbPath))
        return answerRealTimeDb(call);
    if (isIntrospect(call) && !childrenXml(path).isEmpty())
        return answerIntrospect(call);
    return reject(call, QDBusError::errorString(QDBusError::UnknownObject),
                  QStringLiteral("No object at path %1").arg(path));
}

QDBusMessage BusObject::answerDocument(const QDBusMessage& call)
{
    if (isIntrospect(call))
        return answerIntrospect(call);
    if (!addressed(call, contract::kDocumentInterface) ||
        call.member() != QLatin1String("GetRealTimeDB"))
        return reject(call, QDBusError::errorString(QDBusError::UnknownMethod),
                      QStringLiteral("No method %1 on %2").arg(call.member(), call.path()));
    if (!call.signature().isEmpty())
        return reject(
            call, QDBusError::errorString(QDBusError::InvalidArgs),
            QStringLiteral("GetRealTimeDB takes no arguments, not (%1)").arg(call.signature()));
    const std::string path = runtime_.getRealTimeDb();
    return call.createReply(QVariant::fromValue(QDBusObjectPath(qs(path))));
}

QDBusMessage BusObject::answerRealTimeDb(const QDBusMessage& call)
{
    if (isIntrospect(call))
        return answerIntrospect(call);
    const QString member = call.member();
    const bool get = member == QLatin1String("GetVariableValue");
    const bool set = member == QLatin1String("SetVariableValue");
    if (!addressed(call, contract::kRealTimeDbInterface) || !(get || set))
        return reject(call, QDBusError::errorString(QDBusError::UnknownMethod),
                      QStringLiteral("No method %1 on %2").arg(member, call.path()));
    const QString expected = QLatin1String(get ? "s" : "sn");
    if (call.signature() != expected)
        return reject(
            call, QDBusError::errorString(QDBusError::InvalidArgs),
            QStringLiteral("%1 takes (%2), not (%3)").arg(member, expected, call.signature()));
    const std::string path = call.arguments().at(0).toString().toStdString();
    try {
        const Value value =
            get ? runtime_.getVariableValue(path)
                : runtime_.setVariableValue(path, call.arguments().at(1).value<qint16>());
        return call.createReply(QVariant::fromValue(QDBusVariant(toWire(value))));
    } catch (const Fault& fault) {
        return call.createErrorReply(qs(fault.errorName), qs(fault.message));
    }
}

QDBusMessage BusObject::answerIntrospect(const QDBusMessage& call) const
{
    const QString xml =
        QStringLiteral(
            "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection "
            "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
            "<node>%1%2%3</node>\n")
            .arg(interfaceXml(kIntrospectable, methodXml("Introspect", "", "s")),
                 introspect(call.path()), childrenXml(call.path()));
    return call.createReply(xml);
}

QDBusMessage BusObject::reject(const QDBusMessage& call, const QString& errorName,
                               const QString& text)
{
    runtime_.reportRejected(call.member().toStdString(), errorName.toStdString());
    return call.createErrorReply(errorName, text);
}

}  // namespace sim
