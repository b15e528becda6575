/*
 * Checks how a class ID becomes a D-Bus name, with one table row for each case. D-Bus forbids a
 * name element that starts with a digit, hence the added underscores.
 */
#include <QtTest>

#include "automation/dbus/bus_mapping.h"

class TestBusName : public QObject {
    Q_OBJECT

private slots:
    void derivedFromClassId_data()
    {
        QTest::addColumn<QString>("classId");
        QTest::addColumn<QString>("busName");
        QTest::newRow("10.1") << "Quendra.Document.10.1"
                              << "Quendra.Document._10._1";
        QTest::newRow("11.0") << "Quendra.Document.11.0"
                              << "Quendra.Document._11._0";
        // The hyphen and the space become "_" while dots stay; "3x" starts an element and gets a
        // "_" in front, but the 2 in "Doc 2" does not.
        QTest::newRow("other characters") << "My-App.Doc 2.3x"
                                          << "My_App.Doc_2._3x";
        QTest::newRow("underscore kept") << "a_b.c_1"
                                         << "a_b.c_1";
    }
    void derivedFromClassId()
    {
        QFETCH(QString, classId);
        QFETCH(QString, busName);
        QCOMPARE(QString::fromStdString(automation::dbus::busNameForClassId(classId.toStdString())), busName);
    }
};

QTEST_GUILESS_MAIN(TestBusName)
#include "test_bus_name.moc"
