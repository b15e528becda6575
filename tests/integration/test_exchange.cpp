// ReadAll and WriteAll against a real quendra-sim, checking what the runtime
// holds afterwards and not only what the panel believes.
#include <QtTest>
#include <map>

#include "automation/dbus/dbus_lookup.h"
#include "automation/error.h"
#include "exchange/variable_binding.h"
#include "exchange/variable_exchange.h"
#include "tests/support/doubles.h"
#include "tests/support/sim_process.h"

using tests::support::raisedBy;
using tests::support::SimProcess;

namespace {

// The decimal separator comes first, then the group separator: "1.234" is 1234 under kGerman and a
// fraction under kEnglish.
const automation::NumberFormat kEnglish{".", ","};
const automation::NumberFormat kGerman{",", "."};
const QString kClassId = "Quendra.Document.10.1";

// The variables in the order of kBindings. The lists of values and texts in these tests are
// matched to them by position. Each path is built from pointer and length, which needs no
// terminator.
QStringList paths()
{
    QStringList all;
    for (const exchange::VariableBinding& row : exchange::kBindings)
        all << QString::fromUtf8(row.path.data(), qsizetype(row.path.size()));
    return all;
}

// The cases below give a value for each of the first rows, whose kinds they
// are about: two integer rows, then two shown in their own form. A row
// beyond those holds 1, shows 1 and is typed as 1.
QStringList everyRow(QStringList values)
{
    // A list that is already long enough comes back unchanged, so padding a list twice does no
    // harm.
    while (values.size() < qsizetype(exchange::kBindings.size()))
        values << QStringLiteral("1");
    return values;
}

// The shared boxes in memory, with the texts as the tables below write them.
class Fields : public tests::support::MemoryFields {
public:
    // Leaves the boxes with the texts MemoryFields starts with, which readFailureChangesNoBox()
    // takes as the untouched state.
    Fields() = default;
    explicit Fields(const QStringList& texts) : MemoryFields(standard(everyRow(texts))) {}
    QStringList texts() const
    {
        QStringList all;
        for (const std::string& text : MemoryFields::texts())
            all << QString::fromStdString(text);
        return all;
    }

private:
    // Static because it runs while the base class is still being constructed from its result.
    static std::vector<std::string> standard(const QStringList& texts)
    {
        std::vector<std::string> all;
        for (const QString& text : texts)
            all.push_back(text.toStdString());
        return all;
    }
};

// Attached as soon as it is made.
struct Panel : tests::support::Panel<automation::dbus::DBusObjectLookup> {
    // Attaching in the constructor means that the simulator must be ready first: each test calls
    // waitReady() before it makes a Panel.
    explicit Panel(const automation::NumberFormat& numberFormat)
        : tests::support::Panel<automation::dbus::DBusObjectLookup>(numberFormat)
    {
        link.Attach();
    }
};

// Asks the simulator over the bus without going through the panel's link, so a mistake in the link
// cannot hide itself. The values are compared as text, so their kind is not checked here.
QStringList held()
{
    QStringList values;
    for (const QString& path : paths())
        values << tests::support::busValue(kClassId, path).toString();
    return values;
}

// Gives the simulator one "path=value" argument per row, so values must not be longer than
// kBindings.
QStringList simArguments(const QStringList& values)
{
    const QStringList all = everyRow(values);
    QStringList arguments;
    for (qsizetype row = 0; row < all.size(); ++row)
        arguments << paths()[row] + "=" + all[row];
    return arguments;
}

}  // namespace

class TestExchange : public QObject {
    Q_OBJECT

private slots:
    void readAllShowsTheValues_data();
    void readAllShowsTheValues();
    void readFailureChangesNoBox_data();
    void readFailureChangesNoBox();
    void writeAllWritesTheTexts_data();
    void writeAllWritesTheTexts();
    void mismatchWritesNothing();
    void failedWriteStopsPartWay();
    void unEditedBoxesWriteBack();
    void misplacedGroupingReadBackWritesNothing();
};

void TestExchange::readAllShowsTheValues_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("german");
    QTest::addColumn<QStringList>("shown");
    const QStringList typical{"12", "-5", "3.75", "abc"};
    QTest::newRow("typical") << typical << false << QStringList{"12", "-5", "3.75", "abc"};
    QTest::newRow("typical, de_DE") << typical << true << QStringList{"12", "-5", "3,75", "abc"};
    // The integer rows round, 2.5 to 2 and 3.5 to 4, while the same 2.5 in the third row is shown
    // in full.
    QTest::newRow("halves round to even")
        << QStringList{"2.5", "3.5", "2.5", "7"} << false << QStringList{"2", "4", "2.5", "7"};
    // The prefix "text:" makes the simulator hold a text, so the zeros of 007 survive. In the
    // integer rows 3.75 becomes 4 and -2.5 goes to the even -2.
    QTest::newRow("fraction rounds") << QStringList{"3.75", "-2.5", "text:007", "true"} << false
                                     << QStringList{"4", "-2", "007", "True"};
}

void TestExchange::readAllShowsTheValues()
{
    QFETCH(QStringList, values);
    QFETCH(bool, german);
    QFETCH(QStringList, shown);
    SimProcess sim(simArguments(values));
    QVERIFY(sim.waitReady());
    Panel panel(german ? kGerman : kEnglish);
    Fields boxes;
    exchange::ReadAll(panel.link, boxes, panel.format);
    QCOMPARE(boxes.texts(), everyRow(shown));
}

void TestExchange::readFailureChangesNoBox_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("german");
    QTest::addColumn<int>("number");
    // 40000 is above 32767, the largest Int16, and gives error 6. It stands in the second row, so
    // the first has been read by then and its 12 must still not appear.
    QTest::newRow("a value that does not fit") << QStringList{"12", "40000", "3.75", "abc"} << false << 6;
    // A text value of an integer row whose group separator stands where
    // another locale's decimal separator would: the platform reads "3,75"
    // as 375.
    QTest::newRow("en_US 3,75") << QStringList{"text:3,75", "-5", "3.75", "abc"} << false << 13;
    QTest::newRow("de_DE 3.75") << QStringList{"12", "text:3.75", "3.75", "abc"} << true << 13;
}

// A read that fails leaves every box as it was, the rows read before it too.
void TestExchange::readFailureChangesNoBox()
{
    QFETCH(QStringList, values);
    QFETCH(bool, german);
    QFETCH(int, number);
    SimProcess sim(simArguments(values));
    QVERIFY(sim.waitReady());
    Panel panel(german ? kGerman : kEnglish);
    Fields boxes;
    // raisedBy() runs the call and hands back the error it raised, so the boxes can be looked at
    // afterwards.
    QCOMPARE(raisedBy([&] { exchange::ReadAll(panel.link, boxes, panel.format); }).number, number);
    QCOMPARE(boxes.texts(), Fields().texts());
}

void TestExchange::writeAllWritesTheTexts_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("german");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("typed values") << QStringList{"15", "-7", "30", "40"} << false
                                  << QStringList{"15", "-7", "30", "40"};
    // Blanks around a number are ignored. Halves go to the even neighbour: 2.5 to 2, 3.5 to 4,
    // -2.5 to -2.
    QTest::newRow("blanks, halves") << QStringList{" 12 ", "2.5", "3.5", "-2.5"} << false
                                    << QStringList{"12", "2", "4", "-2"};
    // The comma is the decimal separator here and the point groups digits: "2,5" is written as 2,
    // "1.234" as 1234, and "-0,5" as 0 without a sign.
    QTest::newRow("de_DE separators") << QStringList{"2,5", "1.234", "3,75", "-0,5"} << true
                                      << QStringList{"2", "1234", "4", "0"};
    // Both ends of the Int16 range must pass, and an exponent is accepted: "1e2" is written as
    // 100.
    QTest::newRow("leading zeros") << QStringList{"007", "-32768", "32767", "1e2"} << false
                                   << QStringList{"7", "-32768", "32767", "100"};
}

void TestExchange::writeAllWritesTheTexts()
{
    QFETCH(QStringList, typed);
    QFETCH(bool, german);
    QFETCH(QStringList, written);
    SimProcess sim;
    QVERIFY(sim.waitReady());
    Panel panel(german ? kGerman : kEnglish);
    Fields boxes(typed);
    exchange::WriteAll(panel.link, boxes, panel.format);
    QCOMPARE(held(), everyRow(written));
    QCOMPARE(boxes.texts(), everyRow(typed));  // the boxes stay as typed
}

void TestExchange::mismatchWritesNothing()
{
    struct Case {
        QStringList typed;
        int number;
    };
    // The bad text stands in the third, fourth and second row, behind good ones. Nothing may be
    // written even so, which means that all texts must be converted before the first write. An
    // empty box is a mismatch, not a zero.
    const Case cases[] = {
        {{"10", "20", "x", "40"}, 13}, {{"10", "20", "30", "40000"}, 6}, {{"10", "", "30", "40"}, 13}};
    SimProcess sim;
    QVERIFY(sim.waitReady());
    Panel panel(kEnglish);
    // Taken once for the three cases: as none of them may write, one comparison after the loop
    // covers them together.
    const QStringList before = held();
    for (const Case& c : cases) {
        Fields boxes(c.typed);
        QCOMPARE(raisedBy([&] { exchange::WriteAll(panel.link, boxes, panel.format); }).number, c.number);
    }
    QCOMPARE(held(), before);
    // Comparing values would miss a write that left a value as it was; the simulator's log would
    // show it.
    QCOMPARE(sim.count("call SetVariableValue"), 0);
}

void TestExchange::failedWriteStopsPartWay()
{
    // The read-only variable belongs to the third row, so its text converts well and the failure
    // comes from the runtime, in the middle of the writing.
    SimProcess sim({"--read-only", "ChildPrj\\VAR00001"});
    QVERIFY(sim.waitReady());
    Panel panel(kEnglish);
    const QStringList before = held();
    Fields boxes({"1", "2", "3", "4"});
    QCOMPARE(raisedBy([&] { exchange::WriteAll(panel.link, boxes, panel.format); }).number, 440);
    // The two rows written before the refusal keep their new values; there is no rollback.
    QCOMPARE(held(), QStringList({"1", "2"}) + before.mid(2));
    QCOMPARE(sim.count("call SetVariableValue"), 2);  // nothing after the refused row
}

void TestExchange::unEditedBoxesWriteBack()
{
    SimProcess sim(simArguments({"12", "-5", "3.75", "text:007"}));
    QVERIFY(sim.waitReady());
    Panel panel(kEnglish);
    Fields boxes;
    exchange::ReadAll(panel.link, boxes, panel.format);
    exchange::WriteAll(panel.link, boxes, panel.format);
    // Writing back is not neutral for every kind of value: the 3.75 shown in the third box is
    // written as 4, and the text 007 as 7. The boxes keep what they showed.
    QCOMPARE(held(), everyRow({"12", "-5", "4", "7"}));
    QCOMPARE(boxes.texts(), everyRow({"12", "-5", "3.75", "007"}));
}

// A runtime text "3.75" in a German session is shown as it is; once the
// operator edits another row and sets the values, it must not come back as
// 375.
void TestExchange::misplacedGroupingReadBackWritesNothing()
{
    SimProcess sim(simArguments({"12", "-5", "text:3.75", "7"}));
    QVERIFY(sim.waitReady());
    Panel panel(kGerman);
    Fields boxes;
    exchange::ReadAll(panel.link, boxes, panel.format);
    QCOMPARE(boxes.texts(), everyRow({"12", "-5", "3.75", "7"}));
    boxes.field("Text1").setText("15");
    const QStringList before = held();
    // The edited text is valid; the box nobody touched stops the whole write, since its point is
    // no proper group separator in a German number.
    QCOMPARE(raisedBy([&] { exchange::WriteAll(panel.link, boxes, panel.format); }).number, 13);
    QCOMPARE(held(), before);
    QCOMPARE(sim.count("call SetVariableValue"), 0);
}

// The boxes are objects in memory, so no display is needed.
QTEST_GUILESS_MAIN(TestExchange)
#include "test_exchange.moc"
