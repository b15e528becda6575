// Sixteen client processes against one quendra-sim on the test's private
// bus, each making 5,000 mixed reads and writes of a variable of its own.
// No call may fail, no client may see another's writes, each variable must
// end at its client's last write, and the stand-in's memory must not grow
// with the number of calls.
#include <QProcess>
#include <QtTest>
#include <memory>
#include <vector>

#include "tests/support/logged_sim.h"
#include "tests/support/sim_process.h"

namespace {

constexpr int kClients = 16;
constexpr int kOperations = 5000;
constexpr int kWarmUp = 63;  // 16 x 63: the first thousand calls
constexpr int kRunMs = 180000;
constexpr qint64 kGrowthKiB = 1024;
const QString kClassId = QStringLiteral("Quendra.Document.10.1");

// Half of them in a child project, as the panel's own rows are.
QString variableOf(int client)
{
    const QString name = QStringLiteral("Load%1").arg(client, 2, 10, QChar('0'));
    return client % 2 ? "LoadPrj\\" + name : name;
}

bool waitForLine(QProcess& process, const QDeadlineTimer& deadline)
{
    while (!process.canReadLine()) {
        if (process.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    return true;
}

}  // namespace

class TestLoad : public QObject {
    Q_OBJECT

private slots:
    void sixteenClientsKeepTheirOwnValues();
};

void TestLoad::sixteenClientsKeepTheirOwnValues()
{
    QStringList values;
    for (int i = 0; i < kClients; ++i)
        values << variableOf(i) + "=0";
    tests::support::LoggedSim sim(values, kClassId);
    QVERIFY(sim.waitReady());

    std::vector<std::unique_ptr<QProcess>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<QProcess>());
        clients.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        clients.back()->start(QStringLiteral(KESMIRA_LOAD_CLIENT_PATH),
                              {variableOf(i), QString::number(kOperations), QString::number(kWarmUp)});
    }
    const QDeadlineTimer deadline(kRunMs);
    for (auto& client : clients) {
        QVERIFY(waitForLine(*client, deadline));
        QCOMPARE(client->readLine(), QByteArray("warm\n"));
    }
    const qint64 warmKiB = sim.residentKiB();
    QVERIFY(warmKiB > 0);
    for (auto& client : clients) {
        client->write("go\n");
        client->waitForBytesWritten();  // now, not once the test waits on this client
    }

    for (int i = 0; i < kClients; ++i) {
        QProcess& client = *clients[std::size_t(i)];
        QVERIFY2(waitForLine(client, deadline), qPrintable(variableOf(i) + " did not finish"));
        QVERIFY(client.waitForFinished(int(qMax<qint64>(1, deadline.remainingTime()))));
        QCOMPARE(client.exitCode(), 0);
        const QByteArray last = client.readLine().trimmed();
        QVERIFY(last.startsWith("last "));
        QCOMPARE(tests::support::busValue(kClassId, variableOf(i)), QVariant::fromValue(qint16(last.mid(5).toInt())));
    }
    // Two calls per operation (GetRealTimeDB, then the read or the write),
    // every one of them answered and none with an error; and the test's own
    // sixteen reads just now.
    QCOMPARE(sim.count("call "), kClients * kOperations * 2 + kClients);
    QCOMPARE(sim.count("error "), 0);

    const qint64 grownKiB = sim.residentKiB() - warmKiB;
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory back in quarantine, so here
    // resident memory says nothing about what the stand-in keeps.
    Q_UNUSED(grownKiB);
#else
    QVERIFY2(grownKiB <= kGrowthKiB, qPrintable(QString("grew by %1 KiB").arg(grownKiB)));
#endif
    QCOMPARE(sim.terminate(), 0);
}

QTEST_GUILESS_MAIN(TestLoad)
#include "test_load.moc"
