#include "automation/dbus/dbus_object.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QStringList>
#include <limits>

#include "automation/dbus/bus_mapping.h"
#include "automation/error.h"

namespace automation::dbus {
namespace {

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kErrorPrefix = QStringLiteral("org.freedesktop.DBus.Error.");

QString qText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

struct ToWire {
    QVariant operator()(bool v) const { return QVariant(v); }
    QVariant operator()(std::int16_t v) const { return QVariant::fromValue(short(v)); }
    QVariant operator()(std::int32_t v) const { return QVariant(int(v)); }
    QVariant operator()(std::int64_t v) const { return QVariant(qlonglong(v)); }
    QVariant operator()(double v) const { return QVariant(v); }
    QVariant operator()(const std::string& v) const { return QVariant(QString::fromStdString(v)); }
    QVariant operator()(const auto&) const { return {}; }
};

QVariant toWire(const Variant& value)
{
    QVariant wire = std::visit(ToWire{}, value);
    if (!wire.isValid())
        throw errors::typeMismatch(std::string("a value of kind ") + kindName(value) +
                                   " cannot be passed to the runtime");
    return wire;
}

// The D-Bus signature of a decoded value, for the description of one we
// cannot take.
QString wireSignature(const QVariant& value)
{
    const int type = value.userType();
    if (type == qMetaTypeId<QDBusArgument>())
        return value.value<QDBusArgument>().currentSignature();
    if (type == QMetaType::QStringList)
        return QStringLiteral("as");
    if (type == QMetaType::QByteArray)
        return QStringLiteral("ay");
    if (type == qMetaTypeId<QDBusSignature>())
        return QStringLiteral("g");
    if (type == qMetaTypeId<QDBusUnixFileDescriptor>())
        return QStringLiteral("h");
    return QString::fromLatin1(value.typeName());
}

bool peerStillOnBus(const QString& service)
{
    QDBusMessage ask = QDBusMessage::createMethodCall(kBusService, QStringLiteral("/org/freedesktop/DBus"),
                                                      kBusService, QStringLiteral("NameHasOwner"));
    ask << service;
    ask.setAutoStartService(false);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

Error errorOf(const QDBusMessage& call, const QDBusMessage& reply)
{
    const QString name = reply.errorName();
    if (!name.startsWith(kErrorPrefix))
        return errors::automationError((name + QStringLiteral(": ") + reply.errorMessage()).toStdString());
    const QString fault = name.mid(kErrorPrefix.size());
    if (fault == u"UnknownMethod" || fault == u"UnknownObject" || fault == u"UnknownInterface")
        return errors::notSupported();
    if (fault == u"ServiceUnknown" || fault == u"NameHasNoOwner" || fault == u"Disconnected")
        return errors::serverUnavailable();
    if (fault == u"NoReply" || fault == u"Timeout") {
        // No reply: either the peer left while we waited, or it is alive and
        // silent, which is worth an error of its own.
        if (call.service() != kBusService && !peerStillOnBus(call.service()))
            return errors::serverUnavailable();
        return errors::noAnswer(call.member().toStdString());
    }
    return errors::automationError((name + QStringLiteral(": ") + reply.errorMessage()).toStdString());
}

}  // namespace

QDBusMessage callOnBus(QDBusMessage message)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        throw errors::serverUnavailable();
    message.setAutoStartService(false);
    QDBusMessage reply = bus.call(message, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw errorOf(message, reply);
    return reply;
}

DBusObject::DBusObject(QString uniqueName, QString path)
    : uniqueName_(std::move(uniqueName)), path_(std::move(path))
{
}

Variant DBusObject::call(std::string_view member, const std::vector<Argument>& arguments)
{
    // No interface: the member is found by its name, as a late-bound call is.
    QDBusMessage message = QDBusMessage::createMethodCall(uniqueName_, path_, QString(), qText(member));
    QList<QVariant> wire;
    wire.reserve(qsizetype(arguments.size()));
    // The bus has no references: a by-reference argument travels as its value.
    for (const Argument& argument : arguments)
        wire << toWire(argument.value);
    message.setArguments(wire);
    return decodeReply(callOnBus(message), member);
}

Variant DBusObject::decodeReply(const QDBusMessage& reply, std::string_view member) const
{
    const QList<QVariant> answer = reply.arguments();
    if (answer.isEmpty())
        return Empty{};
    QVariant value = answer.first();
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    switch (value.userType()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::UChar: return std::int16_t(value.value<uchar>());
    case QMetaType::Short: return std::int16_t(value.value<short>());
    case QMetaType::UShort: return std::int32_t(value.value<ushort>());
    case QMetaType::Int: return std::int32_t(value.toInt());
    case QMetaType::UInt: return std::int64_t(value.toUInt());
    case QMetaType::LongLong: return std::int64_t(value.toLongLong());
    case QMetaType::ULongLong: {
        const qulonglong big = value.toULongLong();
        if (big <= qulonglong(std::numeric_limits<std::int64_t>::max()))
            return std::int64_t(big);
        return double(big);
    }
    case QMetaType::Double: return value.toDouble();
    case QMetaType::QString: return value.toString().toStdString();
    default: break;
    }
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return ObjectRef(std::make_shared<DBusObject>(uniqueName_, value.value<QDBusObjectPath>().path()));
    throw errors::typeMismatch("the runtime answered '" + std::string(member) +
                               "' with a value of D-Bus type '" + wireSignature(value).toStdString() +
                               "', which has no automation value");
}

}  // namespace automation::dbus
