#include <QtTest>

#include "app/qt/toolkit_platform.h"

// Each row is a value of QT_QPA_PLATFORM, with what the toolkit did with it
// on a machine that has a display beside its offscreen plugin: showed the
// window offscreen every time it could, or could take a display's platform.
class TestToolkitPlatform : public QObject {
    Q_OBJECT

private slots:
    void onlyOffscreen_data()
    {
        QTest::addColumn<QByteArray>("platforms");
        QTest::addColumn<bool>("offscreen");
        QTest::newRow("offscreen") << QByteArray("offscreen") << true;
        QTest::newRow("any case") << QByteArray("OffScreen") << true;
        QTest::newRow("with options") << QByteArray("offscreen:fontconfig") << true;
        QTest::newRow("empty fields") << QByteArray(":offscreen:") << true;
        QTest::newRow("empty entries") << QByteArray(";;offscreen;") << true;
        QTest::newRow("twice") << QByteArray("offscreen;Offscreen:x=1") << true;
        QTest::newRow("unset or empty") << QByteArray("") << false;
        QTest::newRow("only separators") << QByteArray(";:;") << false;
        QTest::newRow("a display's") << QByteArray("xcb") << false;
        QTest::newRow("a display's first") << QByteArray("xcb;offscreen") << false;
        // Should the offscreen plugin fail to load, the next one is tried.
        QTest::newRow("a display's after") << QByteArray("offscreen;wayland") << false;
        QTest::newRow("an unknown one first") << QByteArray("nosuch;offscreen") << false;
        // Not found as a plugin: the toolkit ends without a window.
        QTest::newRow("blank around") << QByteArray(" offscreen") << false;
        QTest::newRow("a longer name") << QByteArray("offscreens") << false;
        QTest::newRow("a shorter name") << QByteArray("offscree") << false;
    }
    void onlyOffscreen()
    {
        QFETCH(QByteArray, platforms);
        QFETCH(bool, offscreen);
        QCOMPARE(app::qt::onlyOffscreen(platforms.toStdString()), offscreen);
    }
};

QTEST_GUILESS_MAIN(TestToolkitPlatform)
#include "test_toolkit_platform.moc"
