// The window in-process, on the offscreen platform, against an in-memory
// runtime, with its message boxes answered by the test.
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>
#include <functional>
#include <map>
#include <optional>

#include "app/form_layout.h"
#include "app/qt/form1.h"
#include "automation/error.h"
#include "exchange/variable_binding.h"
#include "tests/support/key_cases.h"
#include "tests/support/long_value_cases.h"
#include "tests/support/memory_runtime.h"
#include "tests/support/qt_dialogs.h"
#include "tests/support/report_cases.h"
#include "tests/support/rows.h"
#include "tests/support/standard_error_capture.h"

using automation::Argument;
using automation::Variant;

namespace {

using tests::support::KeyCase;
using tests::support::keyCases;
using tests::support::RecordedDialog;
using tests::support::ReportCase;
using tests::support::ScriptedDialogs;
using tests::support::StandardErrorCapture;
using tests::support::WideValue;
using tests::support::wideValues;
using tests::support::windowReportCases;

using Runtime = tests::support::MemoryRuntime;
using Lookup = tests::support::MemoryLookup;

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
    template <typename T>
    T* child(const char* name)
    {
        return form.findChild<T*>(name);
    }
    bool show()
    {
        form.show();
        return QTest::qWaitForWindowActive(&form);
    }
    QStringList texts()
    {
        QStringList all;
        for (const exchange::VariableBinding& row : exchange::kBindings)
            all << child<QLineEdit>(std::string(row.textBox).c_str())->text();
        return all;
    }

    // The order of these members matters: form's constructor receives lookup and dialogs, so they
    // must be built before it, and they outlive it because destruction runs the other way.
    Lookup lookup;
    ScriptedDialogs dialogs;
    app::qt::Form1 form;
};

// A key of the table as Qt delivers it.
std::pair<Qt::Key, Qt::KeyboardModifiers> qtKey(const KeyCase& row)
{
    using tests::support::Key;
    // Alt is the one modifier a table row can ask for; the keypad's Enter adds its own to it
    // below, since Qt tells that key from Return by both its code and KeypadModifier.
    Qt::KeyboardModifiers modifiers = row.alt ? Qt::AltModifier : Qt::NoModifier;
    switch (row.key) {
    case Key::Return: return {Qt::Key_Return, modifiers};
    case Key::KeypadEnter: return {Qt::Key_Enter, modifiers | Qt::KeypadModifier};
    case Key::Space: return {Qt::Key_Space, modifiers};
    case Key::Escape: return {Qt::Key_Escape, modifiers};
    case Key::S: return {Qt::Key_S, modifiers};
    case Key::V: return {Qt::Key_V, modifiers};
    case Key::One: return {Qt::Key_1, modifiers};
    }
    // Reached only by a value outside the enumerators above. Without a default label, a compiler
    // that checks switches over enums can point out a new key that has no case yet.
    return {Qt::Key_unknown, modifiers};
}

// Leftmost and rightmost columns of a rendering that differ from its top-left
// pixel, which lies above the caption; -1 when nothing is drawn.
std::pair<int, int> inkedColumns(const QImage& image)
{
    // Columns are scanned left to right and each is left at its first differing pixel. The first
    // such column is kept once, the last is overwritten as the scan goes on: ink in columns 3 to 7
    // gives {3, 7}, a blank image {-1, -1}.
    const QRgb background = image.pixel(0, 0);
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != background) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// A label's caption drawn as the label draws it, but with blank room of
// `margin` pixels on both sides instead of the label's clip: ink that lands
// in that room is what the label cuts off.
QImage captionWithRoom(const QLabel& label, int margin)
{
    const qreal ratio = label.devicePixelRatioF();
    QImage image(QSizeF((label.width() + 2 * margin) * ratio, label.height() * ratio).toSize(),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(label.palette().color(label.backgroundRole()));
    QPainter painter(&image);
    painter.setFont(label.font());
    label.style()->drawItemText(&painter, label.contentsRect().translated(margin, 0), int(label.alignment()),
                                label.palette(), label.isEnabled(), label.text(), label.foregroundRole());
    return image;
}

// A press and its release, queued for a widget as the display queues them:
// of the left button when `key` is 0, else of the key.
void queuePressAndRelease(QWidget* receiver, int key, const QString& text)
{
    if (key != 0) {
        QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
        return;
    }
    const QPointF centre = QRectF(receiver->rect()).center();
    const QPointF global = receiver->mapToGlobal(centre);
    QCoreApplication::postEvent(receiver, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                                          Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(receiver, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                                          Qt::NoButton, Qt::NoModifier));
}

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
    void clickWritesAndErrorEnds();
    void closeReleasesTheReferenceOnce();
    void typingAtStartUpReplacesTheFirstValue();
    void keys_data();
    void keys();
    void noShortcutIsDefined();
    void longValuesShowTheirBeginning();
    void captionsFitTheirControls_data();
    void captionsFitTheirControls();
    void windowIsAnAccessibleFrame();
    void reports_data();
    void reports();
    void reportBoxIsModalOverTheWindow();
    void closeDuringTheReportKeepsTheError_data();
    void closeDuringTheReportKeepsTheError();
    void inputDuringARoundIsDropped_data();
    void inputDuringARoundIsDropped();
};

// The Qt window lays its controls out at 96 dots per inch, from the table
// through the one conversion, whose rounding is pinned here.
constexpr int kQtDpi = 96;
static_assert(app::twipsToPixels(1500, 96) == 100);
static_assert(app::twipsToPixels(2055, 144) == 206);    // 205.5: half away from zero
static_assert(app::twipsToPixels(-2055, 144) == -206);  // and so below zero
static_assert(app::twipsToPixels(465, 96) == 31);       // 31.0

void TestForm1::controlsFollowTheTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");
    for (const app::ControlSpec& entry : app::kControls) {
        const app::PixelRect place = app::pixelRect(entry, kQtDpi);
        QTest::newRow(std::string(entry.name).c_str())
            << QString::fromUtf8(entry.name.data(), qsizetype(entry.name.size()))
            << QString::fromUtf8(entry.caption.data(), qsizetype(entry.caption.size()))
            << QRect(place.left, place.top, place.width, place.height);
    }
}

void TestForm1::controlsFollowTheTable()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    Fixture fixture(nullptr);
    QCOMPARE(fixture.form.objectName(), QString::fromUtf8(app::kFormName.data(), qsizetype(app::kFormName.size())));
    QCOMPARE(fixture.form.windowTitle(),
             QString::fromUtf8(app::kApplicationTitle.data(), qsizetype(app::kApplicationTitle.size())));
    const app::PixelSize client = app::clientSize(kQtDpi);
    QCOMPARE(fixture.form.size(), QSize(client.width, client.height));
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
    for (std::size_t index = 1; index < app::kControls.size(); ++index) {
        if (app::kControls[index].kind != app::ControlKind::TextBox)
            continue;
        auto* label = fixture.child<QLabel>(std::string(app::kControls[index - 1].name).c_str());
        QVERIFY(label);
        QCOMPARE(label->buddy(), fixture.child<QLineEdit>(std::string(app::kControls[index].name).c_str()));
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
    // Round the controls from the first, and back to it.
    QStringList expected;
    for (const std::string& name : tests::support::tabOrder())
        expected << QString::fromStdString(name);
    expected.move(0, expected.size() - 1);
    for (const QString& next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
}

// The message's words and the exit code are the panel's (test_panel).
void TestForm1::noRuntimeShowsTheMessageAndNeverTheWindow()
{
    Fixture fixture(nullptr);
    // With a null runtime Load throws ProgramEnd, which load() turns into its exit code, 1. The
    // form itself still exists afterwards, so its visibility can be checked.
    QCOMPARE(fixture.load(), 1);
    QCOMPARE(fixture.dialogs.shown.size(), 1u);
    QCOMPARE(fixture.dialogs.shown[0].kind, "information");
    QCOMPARE(fixture.dialogs.shown[0].caption, "Kesmira");
    QCOMPARE(fixture.dialogs.shown[0].owner, nullptr);
    QVERIFY(!fixture.form.isVisible());
}

void TestForm1::loadFillsTheBoxes()
{
    Runtime runtime;
    Fixture fixture(&runtime);
    QCOMPARE(fixture.load(), -1);
    QStringList texts;
    QStringList shown;
    for (std::size_t row = 0; row < tests::support::kRows; ++row) {
        texts << fixture.child<QLineEdit>(tests::support::box(row).c_str())->text();
        shown << tests::support::kRowsAtStart[row].shown;
    }
    QCOMPARE(texts, shown);
    QVERIFY(fixture.dialogs.shown.empty());
}

void TestForm1::clickWritesAndErrorEnds()
{
    Runtime runtime;
    Fixture fixture(&runtime);
    QCOMPARE(fixture.load(), -1);
    fixture.form.show();
    QSignalSpy ended(&fixture.form, &app::qt::Form1::ended);
    auto* button = fixture.child<QPushButton>("Command1");

    fixture.child<QLineEdit>("Text1")->setText("15");
    fixture.child<QLineEdit>("Text4")->setText("40");
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(runtime.writes.size(), tests::support::kRows);
    QCOMPARE(std::get<std::int16_t>(runtime.values["VAR00001"]), 15);
    QCOMPARE(ended.count(), 0);

    fixture.child<QLineEdit>("Text3")->setText("x");
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(runtime.writes.size(), tests::support::kRows);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).toInt(), 2);
    QVERIFY(fixture.dialogs.shown.back().text.startsWith("Run-time error '13':\n\nType mismatch\n\n"));
}

void TestForm1::closeReleasesTheReferenceOnce()
{
    Runtime runtime;
    {
        // The inner scope destroys the window after it was closed. Checking the count both before
        // and after the brace shows that close() releases the document and that the destructor
        // leaves the count alone.
        Fixture fixture(&runtime);
        QCOMPARE(fixture.load(), -1);
        QCOMPARE(runtime.liveDocuments, 1);
        fixture.form.show();
        QVERIFY(fixture.form.close());
        QCOMPARE(runtime.liveDocuments, 0);
    }
    QCOMPARE(runtime.liveDocuments, 0);
}

// The walk-through's first step: the operator types over the first value.
void TestForm1::typingAtStartUpReplacesTheFirstValue()
{
    Runtime runtime;
    Fixture fixture(&runtime);
    QCOMPARE(fixture.load(), -1);
    QVERIFY(fixture.show());
    auto* text1 = fixture.child<QLineEdit>("Text1");
    QCOMPARE(QApplication::focusWidget(), text1);
    fixture.child<QLineEdit>("Text4")->setText("7");  // the runtime's own "abc" is no number
    // No selection or clearing is done here on purpose. Load must leave the old value selected
    // with the cursor at 0; without the selection, typing 15 in front of 12 would give 1512.
    QTest::keyClicks(text1, "15");
    QCOMPARE(text1->text(), "15");
    QTest::mouseClick(fixture.child<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(std::get<std::int16_t>(runtime.values["VAR00001"]), 15);
}

void TestForm1::keys_data()
{
    // The table carries an index instead of the case itself, because a column's type must be known
    // to Qt's meta-type system and int already is.
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < keyCases().size(); ++i)
        QTest::newRow(keyCases()[i].name) << int(i);
}

// Every key either presses "Set Values" (all four rows written) or does
// nothing at all: no text typed, no focus moved, the window still open.
void TestForm1::keys()
{
    QFETCH(int, index);
    const KeyCase& row = keyCases()[std::size_t(index)];
    const auto [key, modifiers] = qtKey(row);
    Runtime runtime;
    Fixture fixture(&runtime);
    QCOMPARE(fixture.load(), -1);
    QVERIFY(fixture.show());
    fixture.child<QLineEdit>("Text4")->setText("7");  // every box valid: a press writes
    auto* target = fixture.child<QWidget>(row.focus);
    target->setFocus();
    const QStringList before = fixture.texts();
    QTest::keyClick(target, key, modifiers);
    QCOMPARE(runtime.writes.size(), row.presses ? tests::support::kRows : 0u);
    QCOMPARE(fixture.texts(), before);
    QCOMPARE(QApplication::focusWidget(), target);
    QVERIFY(fixture.form.isVisible());
}

void TestForm1::noShortcutIsDefined()
{
    Fixture fixture(nullptr);
    // Mnemonics need a check of their own: an ampersand in a label with a buddy or in a button's
    // text makes an Alt shortcut without creating a QShortcut object, so this search would not
    // find it.
    QVERIFY(fixture.form.findChildren<QShortcut*>().isEmpty());
    for (auto* label : fixture.form.findChildren<QLabel*>())
        QVERIFY2(QKeySequence::mnemonic(label->text()).isEmpty(), qPrintable(label->text()));
    for (auto* button : fixture.form.findChildren<QPushButton*>())
        QVERIFY2(QKeySequence::mnemonic(button->text()).isEmpty(), qPrintable(button->text()));
}

// The start of a value is where its sign and its first digits are.
void TestForm1::longValuesShowTheirBeginning()
{
    Runtime runtime;
    // The values must be in place before load(), which is when the boxes are filled.
    for (const WideValue& wide : wideValues())
        runtime.values[wide.path] = wide.value;
    Fixture fixture(&runtime);
    QCOMPARE(fixture.load(), -1);
    QVERIFY(fixture.show());
    for (const WideValue& wide : wideValues()) {
        auto* edit = fixture.child<QLineEdit>(wide.box);
        // The whole value has to be in the box even though only its beginning is visible.
        QCOMPARE(edit->text().size(), qsizetype(wide.value.size()));
        QCOMPARE(edit->cursorPosition(), 0);
        // The cursor's position does not tell where it is drawn, so its rectangle is checked too.
        // In a box 137 wide the limit is 137 / 4 = 34, and the cursor must be drawn to the left of
        // that.
        QVERIFY2(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < edit->width() / 4, wide.box);
    }
    auto* text1 = fixture.child<QLineEdit>("Text1");
    // Everything is selected and yet the cursor is at 0, so the selection must run backwards, from
    // the end to the start. A plain selectAll() would leave the cursor at the end and scroll a
    // long value out of its beginning.
    QCOMPARE(text1->selectedText(), text1->text());
    QCOMPARE(text1->cursorPosition(), 0);
}

void TestForm1::captionsFitTheirControls_data()
{
    QTest::addColumn<QString>("name");
    for (const app::ControlSpec& entry : app::kControls)
        if (entry.kind != app::ControlKind::TextBox)
            QTest::newRow(std::string(entry.name).c_str())
                << QString::fromUtf8(entry.name.data(), qsizetype(entry.name.size()));
}

// Measured in the font each control really has, and again in what the
// screen shows at the scale the test runs with (QT_SCALE_FACTOR).
void TestForm1::captionsFitTheirControls()
{
    QFETCH(QString, name);
    Fixture fixture(nullptr);
    fixture.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.form));
    auto* control = fixture.child<QWidget>(qPrintable(name));
    QCOMPARE(control->font().family(), QApplication::font().family());
    QCOMPARE(control->font().pointSizeF(), qreal(app::kFontPoints));
    QString caption;
    QRect room = control->contentsRect();
    if (auto* label = qobject_cast<QLabel*>(control)) {
        caption = label->text();
    } else {
        auto* button = qobject_cast<QPushButton*>(control);
        caption = button->text();
        QStyleOptionButton option;
        option.initFrom(button);
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }
    const qreal needed = QFontMetricsF(control->font(), control).horizontalAdvance(caption);
    QVERIFY2(needed <= room.width(),
             qPrintable(QString("%1 needs %2 of %3").arg(caption).arg(needed).arg(room.width())));
    if (!qobject_cast<QLabel*>(control))
        return;  // a button's frame is drawn to its edges
    const QPixmap drawn = control->grab();
    QCOMPARE(drawn.devicePixelRatio(), qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
    // A glyph's ink may touch the label's edge: only ink beyond it is lost.
    const int margin = 4;
    const QImage roomy = captionWithRoom(*qobject_cast<QLabel*>(control), margin);
    const auto [first, last] = inkedColumns(roomy);
    const int left = qRound(margin * drawn.devicePixelRatio());
    const int right = left + drawn.toImage().width();
    QVERIFY2(first >= left && last < right,
             qPrintable(QString("%1 inked from column %2 to %3, the label holds %4 to %5")
                            .arg(caption)
                            .arg(first - left)
                            .arg(last - left)
                            .arg(0)
                            .arg(right - left - 1)));
    // The same drawing as the label's own, so that the room shows what it loses.
    const auto [shownFirst, shownLast] = inkedColumns(drawn.toImage());
    QCOMPARE(shownFirst, first - left);
    QCOMPARE(shownLast, last - left);
}

void TestForm1::windowIsAnAccessibleFrame()
{
    Fixture fixture(nullptr);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&fixture.form);
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), "Kesmira");
    // Each box is named after the label just before it.
    for (std::size_t index = 1; index < app::kControls.size(); ++index) {
        if (app::kControls[index].kind != app::ControlKind::TextBox)
            continue;
        auto* box = fixture.child<QLineEdit>(std::string(app::kControls[index].name).c_str());
        auto* label = fixture.child<QLabel>(std::string(app::kControls[index - 1].name).c_str());
        QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name), label->text());
    }
}

void TestForm1::reports_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < windowReportCases().size(); ++i)
        QTest::newRow(windowReportCases()[i]->name) << int(i);
}

// The panel's words in the box and on standard error (test_panel has every
// report); the box sits over the window once it is shown, and has no owner
// before.
void TestForm1::reports()
{
    QFETCH(int, index);
    const ReportCase& row = *windowReportCases()[std::size_t(index)];
    Runtime runtime;
    // A case that needs nothing special from the runtime has no arrange step. The others must act
    // before load(), since some reports come from the start-up itself.
    if (row.arrange)
        row.arrange(runtime);
    Fixture fixture(&runtime);
    QSignalSpy ended(&fixture.form, &app::qt::Form1::ended);
    // Capturing starts before load() so that a report made at start-up is caught too.
    StandardErrorCapture standardError;
    // The exit code arrives by two routes: through ProgramEnd when the start-up fails, and through
    // the ended signal when "Set Values" does. Both end up in this variable.
    int exitCode = fixture.load();
    if (row.setValues) {
        QCOMPARE(exitCode, -1);
        QVERIFY(fixture.show());
        fixture.child<QLineEdit>("Text4")->setText("7");
        // No box means that the failure does not come from typed text. This follows the line for
        // Text4, so a case that names Text4 replaces the 7.
        if (row.box)
            fixture.child<QLineEdit>(row.box)->setText(row.text);
        QTest::mouseClick(fixture.child<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(ended.size(), 1);
        exitCode = ended.at(0).at(0).toInt();
    }
    QCOMPARE(exitCode, 2);
    QCOMPARE(fixture.dialogs.shown.size(), 1u);
    const RecordedDialog& shown = fixture.dialogs.shown.front();
    QCOMPARE(shown.kind, "error");
    QCOMPARE(shown.caption, "Kesmira");
    QCOMPARE(shown.text, QString::fromUtf8(row.expected));
    QCOMPARE(shown.owner, row.setValues ? &fixture.form : nullptr);
    // The whole output is compared, so nothing else may be printed beside the report and its final
    // line break.
    QCOMPARE(standardError.text(), QString::fromUtf8(row.expected) + "\n");
}

// The real message box: modal, over the window, and plain text whatever the
// runtime's message looks like. A close asked for while it is up comes
// through its own event loop; the window stays, so Qt does not end on its
// last window closed, and the end is still 2.
void TestForm1::reportBoxIsModalOverTheWindow()
{
    Runtime runtime;
    runtime.failures.emplace("SetVariableValue VAR00001",
                             automation::errors::automationError("Quendra.Error.Busy: <b>not</b> now"));
    app::qt::MessageBoxDialogs realBoxes;
    Lookup lookup(&runtime);
    app::qt::Form1 form(lookup, realBoxes, {".", ","});
    // A real box during Load would wait for an answer: it is answered, and
    // the test fails at once with its text.
    QString duringLoad;
    tests::support::answerMessageBox(
        [&] {
            try {
                form.Load();
            } catch (const app::ProgramEnd&) {
            }
        },
        [&](QMessageBox& box) { duringLoad = box.text(); });
    QVERIFY2(duringLoad.isEmpty(), qPrintable("a box during Load: " + duringLoad));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.findChild<QLineEdit*>("Text4")->setText("7");
    QWidget* parent = nullptr;
    bool modal = false;
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    bool closedAtOnce = true;
    bool visibleAfterTheClose = false;
    QSignalSpy ended(&form, &app::qt::Form1::ended);
    const bool answered = tests::support::answerMessageBox(
        [&] { QTest::mouseClick(form.findChild<QPushButton*>("Command1"), Qt::LeftButton); },
        [&](QMessageBox& box) {
            closedAtOnce = form.close();
            visibleAfterTheClose = form.isVisible();
            parent = box.parentWidget();
            modal = box.isModal();
            format = box.textFormat();
            text = box.text();
        });
    QVERIFY2(answered, "no message box came");
    QCOMPARE(ended.size(), 1);
    QCOMPARE(parent, &form);
    QVERIFY(modal);
    QCOMPARE(format, Qt::PlainText);
    QVERIFY(text.startsWith("Run-time error '440':\n\nAutomation error: Quendra.Error.Busy: <b>not</b> now\n\n"));
    QVERIFY(!closedAtOnce);
    QVERIFY(visibleAfterTheClose);
    QCOMPARE(ended.at(0).at(0).toInt(), 2);
}

void TestForm1::closeDuringTheReportKeepsTheError_data()
{
    QTest::addColumn<bool>("setValues");
    QTest::newRow("start-up") << false;
    QTest::newRow("Set Values") << true;
}

// A close asked for while the report is up (the window manager's, say)
// waits for the box; the run-time error still ends the program with 2.
void TestForm1::closeDuringTheReportKeepsTheError()
{
    QFETCH(bool, setValues);
    Runtime runtime;
    // The failing call decides when the report appears. A failed read of VAR00002 ends the
    // start-up inside load(); a failed write of VAR00001 lets load() succeed and shows only when
    // the button is pressed.
    runtime.failures.emplace(setValues ? "SetVariableValue VAR00001" : "GetVariableValue VAR00002",
                             automation::errors::serverUnavailable());
    Fixture fixture(&runtime);
    QSignalSpy ended(&fixture.form, &app::qt::Form1::ended);
    bool closedAtOnce = true;
    bool visibleAfterTheClose = false;
    // Set before load(), since the start-up case shows its report from there.
    fixture.dialogs.whileShown = [&] {
        closedAtOnce = fixture.form.close();
        visibleAfterTheClose = fixture.form.isVisible();
    };
    int exitCode = fixture.load();
    if (setValues) {
        QCOMPARE(exitCode, -1);
        QVERIFY(fixture.show());
        fixture.child<QLineEdit>("Text4")->setText("7");
        QTest::mouseClick(fixture.child<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(ended.size(), 1);
        exitCode = ended.at(0).at(0).toInt();
    }
    QCOMPARE(exitCode, 2);
    // At start-up the end comes as ProgramEnd, so the signal is not emitted at all; after "Set
    // Values" it comes exactly once, and the refused close adds no second one.
    QCOMPARE(ended.size(), setValues ? 1 : 0);
    QVERIFY(!closedAtOnce);
    // At start-up the window has not been shown yet, so it is still hidden; after a press it must
    // stay visible although a close was asked for.
    QCOMPARE(visibleAfterTheClose, setValues);
    QCOMPARE(fixture.dialogs.shown.size(), 1u);
}

void TestForm1::inputDuringARoundIsDropped_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");  // 0: a click
    QTest::addColumn<QString>("text");
    QTest::newRow("a click on Set Values") << "Command1" << 0 << "";
    QTest::newRow("Space on Set Values") << "Command1" << int(Qt::Key_Space) << " ";
    QTest::newRow("Return on Set Values") << "Command1" << int(Qt::Key_Return) << "\r";
    QTest::newRow("a digit typed into Text2") << "Text2" << int(Qt::Key_9) << "9";
}

// What the operator does while a round waits is queued, as the display
// queues it while the thread is blocked in a call. The round shows the wait
// cursor, and when it ends the queued input is gone: no second round, no
// text typed. The next click is a round again.
void TestForm1::inputDuringARoundIsDropped()
{
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(QString, text);
    Runtime runtime;
    Fixture fixture(&runtime);
    QCOMPARE(fixture.load(), -1);
    QVERIFY(fixture.show());
    fixture.child<QLineEdit>("Text4")->setText("7");
    auto* receiver = fixture.child<QWidget>(target.toUtf8().constData());
    const QStringList before = fixture.texts();
    std::optional<Qt::CursorShape> cursorDuringTheRound;
    runtime.duringCall = [&](std::string_view, const std::string&) {
        if (cursorDuringTheRound)
            return;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        cursorDuringTheRound = cursor ? cursor->shape() : Qt::ArrowCursor;
        queuePressAndRelease(receiver, key, text);
    };
    QTest::mouseClick(fixture.child<QPushButton>("Command1"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(runtime.writes.size(), tests::support::kRows);
    QCOMPARE(fixture.texts(), before);
    QCOMPARE(cursorDuringTheRound, std::optional(Qt::WaitCursor));
    QVERIFY(!QGuiApplication::overrideCursor());
    QTest::mouseClick(fixture.child<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(runtime.writes.size(), 2 * tests::support::kRows);
    QVERIFY(fixture.dialogs.shown.empty());
}

QTEST_MAIN(TestForm1)
#include "test_form1.moc"
