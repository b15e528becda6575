#include <QtTest>
#include <utility>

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

    // Each row is an environment the panel starts in, with whether the
    // toolkit may then open D-Bus connections of its own: offscreen it opens
    // none, unless the environment names a plugin that may (an input
    // method's, a theme's). An empty value is as unset.
    void toolkitOpensBusConnections_data()
    {
        QTest::addColumn<QByteArray>("platforms");
        QTest::addColumn<QByteArray>("inputMethod");
        QTest::addColumn<QByteArray>("theme");
        QTest::addColumn<bool>("opens");
        QTest::newRow("offscreen") << QByteArray("offscreen") << QByteArray() << QByteArray() << false;
        QTest::newRow("offscreen, empty names") << QByteArray("offscreen") << QByteArray("") << QByteArray("") << false;
        QTest::newRow("a display's") << QByteArray("xcb") << QByteArray() << QByteArray() << true;
        QTest::newRow("the toolkit's choice") << QByteArray() << QByteArray() << QByteArray() << true;
        QTest::newRow("offscreen, an input method")
            << QByteArray("offscreen") << QByteArray("ibus") << QByteArray() << true;
        QTest::newRow("offscreen, a theme")
            << QByteArray("offscreen") << QByteArray() << QByteArray("xdgdesktopportal") << true;
    }
    void toolkitOpensBusConnections()
    {
        QFETCH(QByteArray, platforms);
        QFETCH(QByteArray, inputMethod);
        QFETCH(QByteArray, theme);
        QFETCH(bool, opens);
        // Every row sets all three: a null value unsets its variable.
        for (const auto& [name, value] :
             {std::pair{"QT_QPA_PLATFORM", platforms}, std::pair{"QT_IM_MODULE", inputMethod},
              std::pair{"QT_QPA_PLATFORMTHEME", theme}}) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        QCOMPARE(app::qt::toolkitOpensBusConnections(), opens);
    }
};

QTEST_GUILESS_MAIN(TestToolkitPlatform)
#include "test_toolkit_platform.moc"
