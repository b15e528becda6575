#pragma once

#include <QDBusVirtualObject>

namespace sim {

class Runtime;

// Serves the runtime on a connection. Registered at "/" for every sub-path,
// so that it answers every call itself: the document, the real-time DB, and
// UnknownObject for any other path. The interface field may be left out.
class BusObject : public QDBusVirtualObject {
public:
    explicit BusObject(Runtime& runtime) : runtime_(runtime) {}

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusMessage answer(const QDBusMessage& call);
    QDBusMessage answerDocument(const QDBusMessage& call);
    QDBusMessage answerRealTimeDb(const QDBusMessage& call);
    QDBusMessage answerIntrospect(const QDBusMessage& call) const;
    QDBusMessage reject(const QDBusMessage& call, const QString& errorName, const QString& text);

    Runtime& runtime_;
};

}  // namespace sim
