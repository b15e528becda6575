// The window in-process against a real quendra-sim on the test's private
// bus, when the runtime fails after the window has opened: killed, frozen or
// restarted before "Set Values" is pressed; and against a runtime that floods
// the panel with messages it never asked for. The message boxes are answered
// by the test. Each fault must end the program with its report, in bounded
// time, and never write into a runtime the panel did not attach to.
#include <QFile>
#include <QtTest>
#include <cstring>
#include <memory>

#include "tests/faults/hostile_values.h"
#include "tests/faults/panel_fixture.h"
#include "tests/support/rows.h"
#include "tests/support/sim_process.h"

using tests::support::adviceText;
using tests::support::kBoundMs;
using tests::support::kNoAnswer;
using tests::support::Panel;
using tests::support::SimProcess;
using tests::support::waitStopped;

namespace {

// The process's resident memory now, and its peak since resetPeak(), in KiB.
qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLongLong();
    return 0;
}
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

const QString kGone =
    QStringLiteral(
        "error: Run-time error '462':\n\nThe remote server machine does not exist or is unavailable\n\n"
        "Set Values stopped while writing VAR00001.\nNothing was written.\n\n") +
    adviceText(automation::Error::Finding::RuntimeGone);
const QString kStartedAnew =
    QStringLiteral(
        "error: Run-time error '462':\n\nThe remote server machine does not exist or is "
        "unavailable\n\nSet Values stopped while writing VAR00001.\nNothing was written.\n\n") +
    adviceText(automation::Error::Finding::StartedAnew);

// Attaches, types 99 into the first box and presses "Set Values", which
// must end the program with 2: the reports the window showed, or what went
// wrong instead.
QStringList reportsOfSetValues()
{
    Panel panel;
    if (!panel.loaded)
        return {"not loaded"};
    panel.setText("Text1", "99");
    panel.pressSetValues();
    if (panel.exitCode() != 2)
        return {QString("exit code %1").arg(panel.exitCode())};
    return panel.dialogs.summary();
}

}  // namespace

class TestPanelFaults : public QObject {
    Q_OBJECT

private slots:
    void runtimeGoneBeforeSetValues_data();
    void runtimeGoneBeforeSetValues();
    void frozenRuntimeFailsAfterTheCallTimeout();
    void writeWithAnAnswerNotUnderstoodWasWritten();
    void writeCarriedOutThenLeftUnanswered_data();
    void writeCarriedOutThenLeftUnanswered();
    void unaskedMessagesChangeNothing_data();
    void unaskedMessagesChangeNothing();
};

void TestPanelFaults::runtimeGoneBeforeSetValues_data()
{
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QString>("report");
    QTest::newRow("killed") << false << kGone;
    QTest::newRow("restarted under the same class identifier") << true << kStartedAnew;
}

// A reference binds to the process that was attached; once that is gone the
// write fails with 462 at once, and a runtime started since is never written.
void TestPanelFaults::runtimeGoneBeforeSetValues()
{
    QFETCH(bool, restart);
    QFETCH(QString, report);
    auto first = std::make_unique<SimProcess>();
    QVERIFY(first->waitReady());
    Panel panel;
    QVERIFY(panel.loaded);
    QCOMPARE(panel.form.findChild<QLineEdit*>("Text1")->text(), "12");
    first->kill();
    std::unique_ptr<SimProcess> second;
    if (restart) {
        second = std::make_unique<SimProcess>();
        QVERIFY(second->waitReady());
    }
    const qint64 spent = panel.pressSetValues();
    QCOMPARE(panel.exitCode(), 2);
    QCOMPARE(panel.dialogs.summary(), QStringList{report});
    QVERIFY2(spent < 1000, qPrintable(QString("took %1 ms").arg(spent)));
    if (second) {
        QCOMPARE(second->count("call "), 0);  // not a single call reached it
        QCOMPARE(tests::support::busValue("Quendra.Document.10.1", "VAR00001"), QVariant::fromValue(qint16(12)));
    }
}

// A runtime that stops answering holds the panel no longer than the call
// timeout; the write is reported, not retried, and nothing is written.
void TestPanelFaults::frozenRuntimeFailsAfterTheCallTimeout()
{
    SimProcess sim;
    QVERIFY(sim.waitReady());
    Panel panel;
    QVERIFY(panel.loaded);
    panel.form.findChild<QLineEdit*>("Text1")->setText("99");
    sim.freeze();
    QVERIFY(waitStopped(sim.pid()));
    const qint64 spent = panel.pressSetValues();
    sim.thaw();
    QCOMPARE(panel.exitCode(), 2);
    QCOMPARE(panel.dialogs.summary().size(), 1);
    QCOMPARE(panel.dialogs.summary().first(), kNoAnswer);
    QVERIFY2(spent >= kBoundMs - 500 && spent <= kBoundMs + 3000, qPrintable(QString("took %1 ms").arg(spent)));
    // Thawed, the runtime answers the call nobody waits for any more, and
    // holds what it held: the panel gave up before its first write.
    QCOMPARE(tests::support::busValue("Quendra.Document.10.1", "VAR00001"), QVariant::fromValue(qint16(12)));
    QCOMPARE(sim.count("call SetVariableValue"), 0);
}

// A runtime that stores the value and answers "OK": the call returned, so
// the report says row 1 was written, and the rows after it were not.
void TestPanelFaults::writeWithAnAnswerNotUnderstoodWasWritten()
{
    SimProcess sim({"--set-answer", "text:OK"});
    QVERIFY(sim.waitReady());
    QCOMPARE(reportsOfSetValues(),
             QStringList{"error: Run-time error '13':\n\nType mismatch\n\n"
                         "Set Values stopped while writing VAR00001.\n"
                         "Written; its answer was not understood: VAR00001 (Quendra took the new value but did not "
                         "answer True or False).\n"
                         "Not written: " +
                         QString::fromStdString(tests::support::pathsOf(1)) + "."});
    QCOMPARE(tests::support::busValue("Quendra.Document.10.1", "VAR00001"), QVariant::fromValue(qint16(99)));
    QCOMPARE(sim.count("call SetVariableValue"), 1);
}

void TestPanelFaults::writeCarriedOutThenLeftUnanswered_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("written");
    QTest::newRow("the first") << "1"
                               << "changed VAR00001 Int16 12 -> Int16 99"
                               << "Set Values stopped while writing VAR00001.\n"
                                  "Not confirmed: VAR00001 (Quendra did not answer, so it may or may not hold the new "
                                  "value).\n"
                                  "Not written: " +
                                      QString::fromStdString(tests::support::pathsOf(1)) + ".";
    QTest::newRow("the third") << "3"
                               << "changed ChildPrj\\VAR00001 Double 3.75 -> Int16 4"
                               << "Set Values stopped while writing ChildPrj\\VAR00001.\n"
                                  "Already written: VAR00001, VAR00002.\n"
                                  "Not confirmed: ChildPrj\\VAR00001 (Quendra did not answer, so it may or may not "
                                  "hold the new value).\n"
                                  "Not written: " +
                                      QString::fromStdString(tests::support::pathsOf(3)) + ".";
}

// A runtime that stores the value and then ends before it answers: the bus
// says it left without replying. The write may have been carried out (it
// was), so the report must not deny it.
void TestPanelFaults::writeCarriedOutThenLeftUnanswered()
{
    QFETCH(QString, write);
    QFETCH(QString, stored);
    QFETCH(QString, written);
    SimProcess sim({"--leave-at-write", write});
    QVERIFY(sim.waitReady());
    QCOMPARE(reportsOfSetValues(),
             QStringList{"error: Run-time error '462':\n\nThe remote server machine does not exist or is "
                         "unavailable\n\n" +
                         written + "\n\n" + adviceText(automation::Error::Finding::RuntimeGone)});
    QVERIFY(sim.waitForLine("left without answering write " + write));
    QVERIFY2(sim.lines().contains(stored), qPrintable(sim.lines().join('|')));
}

void TestPanelFaults::unaskedMessagesChangeNothing_data()
{
    QTest::addColumn<QString>("flood");
    QTest::addColumn<QString>("during");
    QTest::newRow("signals during Load") << "signals"
                                         << "GetRealTimeDB";
    QTest::newRow("method calls during Load") << "calls"
                                              << "GetRealTimeDB";
    QTest::newRow("signals during Set Values") << "signals"
                                               << "SetVariableValue";
    QTest::newRow("method calls during Set Values") << "calls"
                                                    << "SetVariableValue";
}

// Another client floods the panel's own connection while it waits three
// fifths of the bound for a good answer, and a little longer. The answer is
// taken, every row is read or written, and the flood costs no memory that
// stays.
void TestPanelFaults::unaskedMessagesChangeNothing()
{
    QFETCH(QString, flood);
    QFETCH(QString, during);
    const QString delay = QString::number(kBoundMs * 3 / 5);
    const QString flooding = QString::number(kBoundMs * 7 / 10);
    SimProcess runtime({"--first", during + "=delay:" + delay, "--flood", flood + ":" + flooding + ":" + during},
                       QStringLiteral(KESMIRA_HOSTILE_RUNTIME_PATH));
    QVERIFY(runtime.waitReady());
    Panel panel(false);
    const bool writing = during == "SetVariableValue";
    if (writing)
        panel.load();
    const qint64 residentBefore = statusKiB("VmRSS:");
    resetPeak();
    if (writing) {
        for (std::size_t row = 0; row < tests::support::kRows; ++row)
            panel.setText(tests::support::box(row).c_str(), QString::number(row + 1));
        panel.pressSetValues();
    } else {
        panel.load();
    }
    const qint64 peakGrowthKiB = statusKiB("VmHWM:") - residentBefore;
    QVERIFY(panel.loaded);
    QCOMPARE(panel.dialogs.summary(), QStringList{});
    QCOMPARE(panel.exitCode(), -1);
    // Every box holds what was typed, or else what Load read; every row
    // was written once, in order.
    QStringList shown;
    QStringList expected;
    QStringList sets;
    for (std::size_t row = 0; row < tests::support::kRows; ++row) {
        shown << panel.text(tests::support::box(row).c_str());
        expected << QString::number(writing ? int(row + 1) : tests::faults::heldAtStart(row));
        sets << QString::fromStdString("set " + tests::support::path(row) + " " + std::to_string(row + 1));
    }
    QCOMPARE(shown, expected);
    if (writing)
        QCOMPARE(runtime.lines().filter(QRegularExpression("^set ")), sets);
    QVERIFY(runtime.waitForLine("flooded "));
    const QString floodLine = runtime.lines().filter(QRegularExpression("^flooded ")).first();
    QVERIFY2(floodLine.section(' ', 1).toLongLong() >= 1000, qPrintable(floodLine));
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's quarantine holds what was freed, so memory says nothing here.
    Q_UNUSED(peakGrowthKiB);
#else
    QVERIFY2(peakGrowthKiB < 32 * 1024, qPrintable(QString("peak grew by %1 KiB").arg(peakGrowthKiB)));
#endif
}

QTEST_MAIN(TestPanelFaults)
#include "test_panel_faults.moc"
