// A client that floods quendra-sim with calls and vanishes without waiting
// for the answers: a mix of reads, writes to FloodTarget, wrong signatures,
// unknown members and every 1000th call a 1 MiB path. Once the first answers
// are back it ends at once, leaving the rest of its calls behind.
//   flood_client CALLS
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "automation/call_bound.h"
#include "automation/dbus/bus_mapping.h"
#include "platform/linux/qt_text.h"
#include "runtime_link/contract.h"

namespace {

using platform::toQString;

namespace contract = automation::dbus;

constexpr int kAnswersBeforeVanishing = 50;

QDBusMessage toDatabase(const char* member)
{
    return QDBusMessage::createMethodCall(toQString(contract::busNameForClassId("Quendra.Document.10.1")),
                                          toQString(runtime_link::kRealTimeDbPath), QString(), member);
}

QDBusMessage floodCall(int i)
{
    switch (i % 4) {
    case 0: return toDatabase("GetVariableValue") << (i % 1000 == 0 ? QString(1 << 20, 'P') : "VAR00001");
    case 1: return toDatabase("SetVariableValue") << "FloodTarget" << QVariant::fromValue(qint16(i));
    case 2: return toDatabase("GetVariableValue") << i;  // a wrong signature
    default: return toDatabase("NoSuchMember");
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int calls = argc > 1 ? std::atoi(argv[1]) : 20000;
    QDBusConnection bus = QDBusConnection::sessionBus();
    std::vector<QDBusPendingCall> pending;
    pending.reserve(std::size_t(calls));
    for (int i = 0; i < calls; ++i)
        pending.push_back(bus.asyncCall(floodCall(i), int(automation::kCallBound.count())));
    for (int i = 0; i < kAnswersBeforeVanishing && i < calls; ++i)
        pending[std::size_t(i)].waitForFinished();
    std::printf("vanishing after %d calls\n", calls);
    std::fflush(stdout);
    std::_Exit(0);  // no goodbye: the connection just drops
}
