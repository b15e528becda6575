// The window in-process, on the offscreen platform, against an in-memory
// runtime, with its message boxes answered by the test.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <map>

#include "app/qt/form1.h"
#include "automation/error.h"
#include "tests/support/memory_runtime.h"

using automation::Argument;
using automation::Variant;

namespace {

struct RecordedDialog {
    QString kind;
    QString caption;
    QString text;
};

class ScriptedDialogs : public app::Dialogs {
public:
    void information(const QString& caption, const QString& text) override { shown.push_back({"information", caption, text}); }
    void error(const QString& caption, const QString& text) override { shown.push_back({"error", caption, text}); }
    std::vector<RecordedDialog> shown;
};

using Runtime = testsupport::MemoryRuntime;
using Lookup = testsupport::MemoryLookup;

// A window with everything it needs; `runtime` null means none is running.
struct Fixture {
    explicit Fixture(Runtime* running) : lookup(running), form(lookup, dialogs, {".", ","}) {}
    int load()
    {
        try {
            form.Load();
        } catch (const app::ProgramEnd& end) {
            return exitStatus(end.exitCode);
        }
        return -1;
    }
    template <typename T> T* child(const char* name) { return form.findChild<T*>(name); }

    Lookup lookup;
    ScriptedDialogs dialogs;
    app::Form1 form;
};

}  // namespace

class TestForm1 : public QObject {
    Q_OBJECT

private slots:
    void controlsFollowTheTable_data();
    void controlsFollowTheTable();
    void labelsNameTheirBoxes();
    void tabOrderCyclesThroughBoxesAndButton();
    void noRuntimeShowsTheMessageAndNeverTheWindow();
    void loadFillsTheBoxes();
    void loadErrorIsReportedAndEnds();
    void clickWritesAndErrorEnds();
    void enterAndEscapeDoNotPressTheButton();
    void closeReleasesTheReferenceOnce();
};

void TestForm1::controlsFollowTheTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("Label1") << "Label1" << "VAR00001" << QRect(27, 35, 100, 31);
    QTest::newRow("Text1") << "Text1" << "" << QRect(135, 35, 137, 31);
    QTest::newRow("Label2") << "Label2" << "VAR00002" << QRect(27, 78, 100, 31);
    QTest::newRow("Text2") << "Text2" << "" << QRect(135, 78, 137, 31);
    QTest::newRow("Label3") << "Label3" << "VAR00001 (Child)" << QRect(27, 132, 100, 31);
    QTest::newRow("Text3") << "Text3" << "" << QRect(135, 132, 137, 31);
    QTest::newRow("Label4") << "Label4" << "VAR00002 (Child)" << QRect(27, 180, 100, 31);
    QTest::newRow("Text4") << "Text4" << "" << QRect(135, 180, 137, 31);
    QTest::newRow("Command1") << "Command1" << "Set Values" << QRect(81, 267, 153, 49);
}

void TestForm1::controlsFollowTheTable()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    Fixture fixture(nullptr);
    QCOMPARE(fixture.form.objectName(), "Form1");
    QCOMPARE(fixture.form.windowTitle(), "Kesmira");
    QCOMPARE(fixture.form.size(), QSize(312, 332));
    auto* control = fixture.child<QWidget>(qPrintable(name));
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), caption);
        QVERIFY(label->alignment() & Qt::AlignRight);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), caption);
    } else {
        QVERIFY(qobject_cast<QLineEdit*>(control));
        QCOMPARE(qobject_cast<QLineEdit*>(control)->text(), QString());
    }
}

void TestForm1::labelsNameTheirBoxes()
{
    Fixture fixture(nullptr);
    for (int row = 1; row <= 4; ++row) {
        auto* label = fixture.child<QLabel>(qPrintable(QString("Label%1").arg(row)));
        QCOMPARE(label->buddy(), fixture.child<QLineEdit>(qPrintable(QString("Text%1").arg(row))));
    }
}

void TestForm1::tabOrderCyclesThroughBoxesAndButton()
{
    Runtime runtime;
    Fixture fixture(&runtime);
    QCOMPARE(fixture.load(), -1);
    fixture.form.show();
    QVERIFY(QTest::qWaitForWindowActive(&fixture.form));
    QCOMPARE(QApplication::focusWidget(), fixture.child<QWidget>("Text1"));
    const QStringList expected{"Text2", "Text3", "Text4", "Command1", "Text1"};
    for (const QString& next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
}

void TestForm1::noRuntimeShowsTheMessageAndNeverTheWindow()
{
    Fixture fixture(nullptr);
    QCOMPARE(fixture.load(), 1);
    QCOMPARE(fixture.dialogs.shown.size(), 1u);
    QCOMPARE(fixture.dialogs.shown[0].kind, "information");
    QCOMPARE(fixture.dialogs.shown[0].caption, "Kesmira");
    QCOMPARE(fixture.dialogs.shown[0].text, "Unable to find Quendra! Check if it's running.");
    QVERIFY(!fixture.form.isVisible());
    QVERIFY(!fixture.form.link().attached());
}

void TestForm1::loadFillsTheBoxes()
{
    Runtime runtime;
    Fixture fixture(&runtime);
    QCOMPARE(fixture.load(), -1);
    QStringList texts;
    for (const char* name : {"Text1", "Text2", "Text3", "Text4"})
        texts << fixture.child<QLineEdit>(name)->text();
    QCOMPARE(texts, (QStringList{"12", "-5", "3.75", "abc"}));
    QVERIFY(fixture.dialogs.shown.empty());
}

void TestForm1::loadErrorIsReportedAndEnds()
{
    Runtime runtime;
    runtime.values["VAR00002"] = std::int32_t(40000);
    Fixture fixture(&runtime);
    QCOMPARE(fixture.load(), 2);
    QCOMPARE(fixture.dialogs.shown.size(), 1u);
    QCOMPARE(fixture.dialogs.shown[0].kind, "error");
    QCOMPARE(fixture.dialogs.shown[0].caption, "Kesmira");
    QCOMPARE(fixture.dialogs.shown[0].text, "Run-time error '6':\n\nOverflow");
    QCOMPARE(fixture.child<QLineEdit>("Text1")->text(), QString());
}

void TestForm1::clickWritesAndErrorEnds()
{
    Runtime runtime;
    Fixture fixture(&runtime);
    QCOMPARE(fixture.load(), -1);
    fixture.form.show();
    QSignalSpy ended(&fixture.form, &app::Form1::ended);
    auto* button = fixture.child<QPushButton>("Command1");

    fixture.child<QLineEdit>("Text1")->setText("15");
    fixture.child<QLineEdit>("Text4")->setText("40");
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(runtime.writes.size(), 4u);
    QCOMPARE(std::get<std::int16_t>(runtime.values["VAR00001"]), 15);
    QCOMPARE(ended.count(), 0);

    fixture.child<QLineEdit>("Text3")->setText("x");
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(runtime.writes.size(), 4u);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).toInt(), 2);
    QCOMPARE(fixture.dialogs.shown.back().text, "Run-time error '13':\n\nType mismatch");
}

void TestForm1::enterAndEscapeDoNotPressTheButton()
{
    Runtime runtime;
    Fixture fixture(&runtime);
    QCOMPARE(fixture.load(), -1);
    fixture.form.show();
    QVERIFY(QTest::qWaitForWindowActive(&fixture.form));
    for (const char* box : {"Text1", "Text4"}) {
        QTest::keyClick(fixture.child<QLineEdit>(box), Qt::Key_Return);
        QTest::keyClick(fixture.child<QLineEdit>(box), Qt::Key_Enter);
        QTest::keyClick(fixture.child<QLineEdit>(box), Qt::Key_Escape);
    }
    QVERIFY(runtime.writes.empty());
    QVERIFY(fixture.form.isVisible());
}

void TestForm1::closeReleasesTheReferenceOnce()
{
    Runtime runtime;
    {
        Fixture fixture(&runtime);
        QCOMPARE(fixture.load(), -1);
        QCOMPARE(runtime.liveDocuments, 1);
        fixture.form.show();
        QVERIFY(fixture.form.close());
        QCOMPARE(runtime.liveDocuments, 0);
        QVERIFY(!fixture.form.link().attached());
    }
    QCOMPARE(runtime.liveDocuments, 0);
}

QTEST_MAIN(TestForm1)
#include "test_form1.moc"
