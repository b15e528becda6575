// The panel behind both windows, with no toolkit: its boxes are strings, its
// window records the boxes it is asked to show, and the runtime is in memory.
#include <QtTest>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/failure_text.h"
#include "app/panel.h"
#include "automation/error.h"
#include "exchange/variable_binding.h"
#include "platform/system_log.h"
#include "tests/support/doubles.h"
#include "tests/support/memory_runtime.h"
#include "tests/support/record_cases.h"
#include "tests/support/report_cases.h"
#include "tests/support/rows.h"
#include "tests/support/standard_error_capture.h"

namespace {

// Every box empty, one per row of the binding table.
QStringList emptyBoxes() { return QStringList(qsizetype(exchange::kBindings.size()), QString()); }

using tests::support::RecordingLog;
using tests::support::ReportCase;
using tests::support::reportCases;
using tests::support::StandardErrorCapture;
using tests::support::StringField;

using Runtime = tests::support::MemoryRuntime;
using Lookup = tests::support::MemoryLookup;

struct Shown {
    std::string kind;
    std::string text;
};

// Records each box; `whileShown` runs inside it, as an event would that
// the box's own message loop hands on.
class RecordingWindow : public app::PanelWindow {
public:
    void showInformation(std::string_view text) override { show("information", std::string(text)); }
    void showError(const std::string& text) override { show("error", text); }
    void busyBegins() override { log.push_back("busy"); }
    void busyEnds() noexcept override { log.push_back("ready"); }

    std::vector<Shown> shown;
    // What the window was asked, in order: "busy", "ready", and each box's kind.
    std::vector<std::string> log;
    std::function<void()> whileShown;

private:
    void show(const char* kind, std::string text)
    {
        shown.push_back({kind, std::move(text)});
        log.push_back(kind);
        if (whileShown)
            whileShown();
    }
};

// The panel with a box for each row; `running` null means no runtime. An
// event's end is its exit code, -1 when the program goes on.
struct Fixture {
    explicit Fixture(Runtime* running, bool withBoxes = true) : lookup(running), panel(lookup, window, {".", ","}, log)
    {
        if (!withBoxes)
            return;
        for (const exchange::VariableBinding& row : exchange::kBindings)
            panel.addTextField(std::string(row.textBox),
                               std::make_unique<StringField>(boxes[std::string(row.textBox)]));
    }
    static int endOf(const std::function<void()>& event)
    {
        try {
            event();
        } catch (const app::ProgramEnd& end) {
            return exitStatus(end.exitCode);
        }
        return -1;
    }
    int load()
    {
        return endOf([this] { panel.Load(); });
    }
    int setValues()
    {
        return endOf([this] { panel.Command1_Click(); });
    }
    QStringList texts()
    {
        QStringList all;
        for (const exchange::VariableBinding& row : exchange::kBindings)
            all << QString::fromStdString(boxes[std::string(row.textBox)]);
        return all;
    }

    Lookup lookup;
    RecordingWindow window;
    RecordingLog log;
    app::Panel panel;
    std::map<std::string, std::string> boxes;
};

std::int16_t written(Runtime& runtime, const char* path) { return std::get<std::int16_t>(runtime.values[path]); }

}  // namespace

class TestPanel : public QObject {
    Q_OBJECT

private slots:
    void noRuntimeShowsTheMessageAndEndsWithOne();
    void adviceWords_data();
    void adviceWords();
    void loadFillsTheBoxes();
    void setValuesWritesEveryBox();
    void reports_data();
    void reports();
    void aBoxTheWindowNeverGaveIsAnInternalError();
    void unloadReleasesTheReferenceOnce();
    void eventsDuringARound_data();
    void eventsDuringARound();
    void theWindowIsBusyUntilTheCallsAreOver_data();
    void theWindowIsBusyUntilTheCallsAreOver();
    void eachRoundUsesTheFormatInForceWhenItStarts();
    void records_data();
    void records();
    void aLogThatLosesRecordsIsNotedOnceAndChangesNoRound();
};

void TestPanel::noRuntimeShowsTheMessageAndEndsWithOne()
{
    Fixture fixture(nullptr);
    QCOMPARE(fixture.load(), 1);
    QCOMPARE(fixture.window.shown.size(), 1u);
    QCOMPARE(fixture.window.shown[0].kind, "information");
    // The words themselves are pinned here once; every other test takes
    // them from runtime_link::kAbsenceMessage.
    QCOMPARE(fixture.window.shown[0].text, "Unable to find Quendra! Check if it's running.");
    QVERIFY(!fixture.panel.link().attached());
    QCOMPARE(fixture.texts(), emptyBoxes());
}

// The words of each advice are pinned here once; the tables of reports take
// them from app::adviceFor. A number the runtime raised as its own error
// gets none.
void TestPanel::adviceWords_data()
{
    using F = automation::Error::Finding;
    QTest::addColumn<int>("finding");
    QTest::addColumn<QString>("words");
    const auto row = [](const char* name, F finding, const char* words) {
        QTest::newRow(name) << int(finding) << QString::fromUtf8(words);
    };
    row("runtime gone", F::RuntimeGone, "Quendra is no longer running. Start it, then start Kesmira again.");
    row("bus gone", F::BusGone,
        "The session bus went away, so Kesmira can no longer reach Quendra, which may still be running. Start "
        "Kesmira again once the session bus is back.");
    row("started anew", F::StartedAnew,
        "Quendra was started anew: the Quendra that Kesmira attached to is gone, and a new one has taken its place. "
        "Start Kesmira again to attach to the new one.");
    row("let go", F::Disconnected,
        "Quendra has let go of Kesmira's connection: it has stopped, or started anew. Check that it is running, then "
        "start Kesmira again.");
    const char* late =
        "Quendra did not answer in time. Check that it is running and responding, then start Kesmira "
        "again.";
    row("timed out", F::TimedOut, late);
    row("timed out before the call", F::TimedOutBeforeTheCall, late);
    row("the runtime's own error", F::None, "");
}

void TestPanel::adviceWords()
{
    QFETCH(int, finding);
    QFETCH(QString, words);
    QCOMPARE(QString::fromUtf8(app::adviceFor(automation::Error::Finding(finding))), words);
}

void TestPanel::loadFillsTheBoxes()
{
    Runtime runtime;
    Fixture fixture(&runtime);
    QCOMPARE(fixture.load(), -1);
    QStringList shown;
    for (const tests::support::RowAtStart& row : tests::support::kRowsAtStart)
        shown << row.shown;
    QCOMPARE(fixture.texts(), shown);
    QVERIFY(fixture.window.shown.empty());
    QVERIFY(fixture.panel.link().attached());
}

void TestPanel::setValuesWritesEveryBox()
{
    Runtime runtime;
    Fixture fixture(&runtime);
    QCOMPARE(fixture.load(), -1);
    fixture.boxes["Text1"] = "15";
    fixture.boxes["Text2"] = " -300 ";
    fixture.boxes["Text4"] = "007";
    QCOMPARE(fixture.setValues(), -1);
    std::vector<std::string> everyPath;
    for (const exchange::VariableBinding& row : exchange::kBindings)
        everyPath.emplace_back(row.path);
    QCOMPARE(runtime.writes, everyPath);
    QCOMPARE(written(runtime, "VAR00001"), 15);
    QCOMPARE(written(runtime, "VAR00002"), -300);
    QCOMPARE(written(runtime, "ChildPrj\\VAR00001"), 4);
    QCOMPARE(written(runtime, "ChildPrj\\VAR00002"), 7);
    QVERIFY(fixture.window.shown.empty());
}

void TestPanel::reports_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < reportCases().size(); ++i)
        QTest::newRow(reportCases()[i].name) << int(i);
}

// One error box and the same words on standard error, then the end with 2.
void TestPanel::reports()
{
    QFETCH(int, index);
    const ReportCase& row = reportCases()[std::size_t(index)];
    Runtime runtime;
    if (row.arrange)
        row.arrange(runtime);
    Fixture fixture(&runtime);
    if (row.format)
        fixture.panel.setNumberFormat(*row.format);
    StandardErrorCapture standardError;
    int exitCode = fixture.load();
    if (row.setValues) {
        QCOMPARE(exitCode, -1);
        fixture.boxes["Text4"] = "7";
        if (row.box)
            fixture.boxes[row.box] = row.text;
        exitCode = fixture.setValues();
    } else {
        QCOMPARE(fixture.texts(), emptyBoxes());
    }
    QCOMPARE(exitCode, 2);
    QCOMPARE(fixture.window.shown.size(), 1u);
    QCOMPARE(fixture.window.shown[0].kind, "error");
    QCOMPARE(fixture.window.shown[0].text, std::string(row.expected));
    QCOMPARE(standardError.text(), QString::fromUtf8(row.expected) + "\n");
}

// Both windows once found their boxes each in its own way, and one of them
// did not look before it used what it found.
void TestPanel::aBoxTheWindowNeverGaveIsAnInternalError()
{
    Runtime runtime;
    Fixture fixture(&runtime, false);
    StandardErrorCapture standardError;
    QCOMPARE(fixture.load(), 2);
    QCOMPARE(fixture.window.shown.size(), 1u);
    QCOMPARE(fixture.window.shown[0].text, "Run-time error '51':\n\nInternal error: no text box named Text1");
}

void TestPanel::unloadReleasesTheReferenceOnce()
{
    Runtime runtime;
    {
        Fixture fixture(&runtime);
        QCOMPARE(fixture.load(), -1);
        QCOMPARE(runtime.liveDocuments, 1);
        QVERIFY(fixture.panel.Unload());
        QCOMPARE(runtime.liveDocuments, 0);
        QVERIFY(!fixture.panel.link().attached());
        QVERIFY(fixture.panel.Unload());
        QCOMPARE(runtime.liveDocuments, 0);
    }
    QCOMPARE(runtime.liveDocuments, 0);
}

// While Load or Set Values runs, another event may arrive: inside the wait
// for a call, or inside the report's box. It starts nothing; a close waits
// for the round's end, and an error's 2 wins over it.
void TestPanel::eventsDuringARound_data()
{
    QTest::addColumn<bool>("duringLoad");
    QTest::addColumn<QString>("failure");  // the call that fails, or none
    QTest::addColumn<QString>("event");    // "Set Values", "Load" or "close"
    QTest::addColumn<int>("writes");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("exitCode");  // of the round; -1: the program goes on
    const QString none;
    const QString write = "SetVariableValue VAR00002";
    const QString read = "GetVariableValue VAR00002";
    const int every = int(tests::support::kRows);
    QTest::newRow("Set Values during a write") << false << none << "Set Values" << every << 0 << -1;
    QTest::newRow("Load during a write") << false << none << "Load" << every << 0 << -1;
    QTest::newRow("close during a write") << false << none << "close" << every << 0 << 0;
    QTest::newRow("Set Values during a read") << true << none << "Set Values" << 0 << 0 << -1;
    QTest::newRow("close during a read") << true << none << "close" << 0 << 0 << 0;
    QTest::newRow("Set Values during the report") << false << write << "Set Values" << 1 << 1 << 2;
    QTest::newRow("close during the report") << false << write << "close" << 1 << 1 << 2;
    QTest::newRow("close during a write that fails") << false << write << "close!" << 1 << 1 << 2;
    QTest::newRow("close during a start-up report") << true << read << "close" << 0 << 1 << 2;
}

void TestPanel::eventsDuringARound()
{
    QFETCH(bool, duringLoad);
    QFETCH(QString, failure);
    QFETCH(QString, event);
    QFETCH(int, writes);
    QFETCH(int, boxes);
    QFETCH(int, exitCode);
    Runtime runtime;
    if (!failure.isEmpty())
        runtime.failures.emplace(failure.toStdString(), automation::errors::serverUnavailable());
    Fixture fixture(&runtime);
    bool closedAtOnce = true;
    int events = 0;
    const std::function<void()> arrive = [&] {
        ++events;
        if (event.startsWith("close"))
            closedAtOnce = fixture.panel.Unload();
        else if (event == "Load")
            QCOMPARE(fixture.load(), -1);
        else
            QCOMPARE(fixture.setValues(), -1);
        QVERIFY(!fixture.panel.mayEnd());
    };
    if (!duringLoad) {
        QCOMPARE(fixture.load(), -1);
        fixture.boxes["Text4"] = "7";
    }
    // "close!": inside the call, before it fails; otherwise inside the box
    // when there is one, else inside the first call.
    const bool inTheBox = !failure.isEmpty() && event != "close!";
    if (inTheBox)
        fixture.window.whileShown = arrive;
    else
        runtime.duringCall = [&](std::string_view, const std::string&) {
            if (events == 0)
                arrive();
        };
    StandardErrorCapture standardError;
    QCOMPARE(duringLoad ? fixture.load() : fixture.setValues(), exitCode);
    QCOMPARE(events, 1);
    QCOMPARE(int(runtime.writes.size()), writes);
    QCOMPARE(int(fixture.window.shown.size()), boxes);
    if (event.startsWith("close"))
        QVERIFY(!closedAtOnce);
    QCOMPARE(fixture.panel.mayEnd(), true);
    // A close carried out after the round has let go of the runtime.
    if (exitCode == 0)
        QCOMPARE(runtime.liveDocuments, 0);
    if (exitCode == -1 && !duringLoad)
        QCOMPARE(fixture.setValues(), -1);  // the next round runs as before
}

// From a round's start until its last call the window is busy; it is ready
// again, with the input of that time dropped, before any box goes up, and a
// Set Values inside the round makes it busy no second time.
void TestPanel::theWindowIsBusyUntilTheCallsAreOver_data()
{
    QTest::addColumn<bool>("setValues");  // else Load
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("failure");    // the call that fails, or none
    QTest::addColumn<QString>("text3");      // what Set Values finds in Text3
    QTest::addColumn<bool>("clickedAgain");  // inside the first call
    QTest::addColumn<QString>("log");
    const QString none;
    QString everyCall = "busy";
    for (std::size_t row = 0; row < tests::support::kRows; ++row)
        everyCall += " call";
    everyCall += " ready";
    QTest::newRow("Load") << false << true << none << none << false << everyCall;
    QTest::newRow("Load, no runtime") << false << false << none << none << false << "busy ready information";
    QTest::newRow("Load, a read fails") << false << true << "GetVariableValue VAR00002" << none << false
                                        << "busy call call ready error";
    QTest::newRow("Set Values") << true << true << none << "3" << false << everyCall;
    QTest::newRow("Set Values, clicked again") << true << true << none << "3" << true << everyCall;
    QTest::newRow("Set Values, a write fails") << true << true << "SetVariableValue VAR00002"
                                               << "3" << false << "busy call call ready error";
    QTest::newRow("Set Values, a text is no number") << true << true << none << "x" << false << "busy ready error";
}

void TestPanel::theWindowIsBusyUntilTheCallsAreOver()
{
    QFETCH(bool, setValues);
    QFETCH(bool, running);
    QFETCH(QString, failure);
    QFETCH(QString, text3);
    QFETCH(bool, clickedAgain);
    QFETCH(QString, log);
    Runtime runtime;
    Fixture fixture(running ? &runtime : nullptr);
    if (setValues) {
        QCOMPARE(fixture.load(), -1);
        fixture.boxes["Text3"] = text3.toStdString();
        fixture.boxes["Text4"] = "7";
        fixture.window.log.clear();
    }
    if (!failure.isEmpty())
        runtime.failures.emplace(failure.toStdString(), automation::errors::serverUnavailable());
    runtime.duringCall = [&](std::string_view, const std::string&) {
        fixture.window.log.push_back("call");
        if (std::exchange(clickedAgain, false))
            QCOMPARE(fixture.setValues(), -1);
    };
    StandardErrorCapture standardError;
    setValues ? fixture.setValues() : fixture.load();
    QStringList got;
    for (const std::string& entry : fixture.window.log)
        got << QString::fromStdString(entry);
    QCOMPARE(got.join(' '), log);
}

// The separators may change while the panel runs; a round keeps the ones it
// started with, and the next round takes the new ones.
void TestPanel::eachRoundUsesTheFormatInForceWhenItStarts()
{
    Runtime runtime;
    Fixture fixture(&runtime);
    QCOMPARE(fixture.load(), -1);
    fixture.boxes["Text4"] = "7";
    runtime.duringCall = [&](std::string_view, const std::string& path) {
        if (path == "VAR00001")
            fixture.panel.setNumberFormat({",", "."});
    };
    QCOMPARE(fixture.setValues(), -1);
    QCOMPARE(written(runtime, "ChildPrj\\VAR00001"), 4);  // "3.75" read with "."
    runtime.duringCall = nullptr;

    fixture.boxes["Text3"] = "1,5";
    QCOMPARE(fixture.setValues(), -1);
    QCOMPARE(written(runtime, "ChildPrj\\VAR00001"), 2);

    // A value shown in the old format is no number in the new one.
    fixture.boxes["Text3"] = "3.75";
    StandardErrorCapture standardError;
    QCOMPARE(fixture.setValues(), 2);
    QVERIFY(fixture.window.shown.back().text.starts_with("Run-time error '13':\n\nType mismatch\n\n"));
}

QTEST_GUILESS_MAIN(TestPanel)
void TestPanel::records_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < tests::support::recordCases().size(); ++i)
        QTest::newRow(tests::support::recordCases()[i].name) << int(i);
}

// Every record of the round in order: its kind, level and line, and the
// fields the case names, by name.
void TestPanel::records()
{
    QFETCH(int, index);
    const tests::support::RecordCase& row = tests::support::recordCases()[std::size_t(index)];
    Runtime runtime;
    if (row.arrange)
        row.arrange(runtime);
    Fixture fixture(row.noRuntime ? nullptr : &runtime);
    StandardErrorCapture standardError;
    fixture.load();
    if (!row.typed.empty()) {
        for (std::size_t box = 0; box < row.typed.size(); ++box)
            fixture.boxes[tests::support::box(box)] = row.typed[box];
        fixture.setValues();
    }
    const std::vector<platform::LogRecord>& records = fixture.log.records;
    QCOMPARE(records.size(), row.expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const tests::support::ExpectedRecord& expected = row.expected[i];
        QCOMPARE(records[i].message, expected.message);
        QCOMPARE(records[i].kind, expected.kind);
        QCOMPARE(records[i].level, expected.level);
        for (const auto& [name, value] : expected.fields) {
            const std::string& wanted = name;
            const auto found = std::find_if(records[i].fields.begin(), records[i].fields.end(),
                                            [&wanted](const platform::LogField& f) { return f.name == wanted; });
            QVERIFY2(found != records[i].fields.end(), name.c_str());
            QCOMPARE(found->value, value);
        }
    }
}

// Two rounds into a log that loses them: both write all they were given,
// show nothing, and standard error hears of the loss once.
void TestPanel::aLogThatLosesRecordsIsNotedOnceAndChangesNoRound()
{
    Runtime runtime;
    Fixture fixture(&runtime);
    fixture.log.loss = "the journal's socket /run/systemd/journal/socket: Resource temporarily unavailable";
    StandardErrorCapture standardError;
    QCOMPARE(fixture.load(), -1);
    fixture.boxes["Text4"] = "7";
    QCOMPARE(fixture.setValues(), -1);
    QCOMPARE(fixture.setValues(), -1);
    QCOMPARE(runtime.writes.size(), 2 * exchange::kBindings.size());
    QVERIFY(fixture.window.shown.empty());
    QCOMPARE(standardError.text(),
             "Kesmira: the records of its rounds are not being kept: the journal's socket "
             "/run/systemd/journal/socket: Resource temporarily unavailable\n");
}

#include "test_panel.moc"
