// The icon built into the program, as the window shows it before the first
// frame: at each built-in size, the packaged SVG as the build rendered it
// into the PNG files that the icon theme installs.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QWidget>
#include <QtTest>
#include <algorithm>
#include <cstdlib>

#include "app/qt/window_icon.h"

namespace {

// The PNG files keep the colours unmultiplied by their alpha; back in
// premultiplied form a channel may land one step off the built-in pixels.
constexpr int kChannelSlack = 1;

QList<int> builtInSides()
{
    QList<int> sides;
    for (const QByteArray& side : QByteArray(KESMIRA_ICON_BUILT_IN_SIDES).split(','))
        sides.append(side.toInt());
    return sides;
}

bool channelsClose(QRgb shown, QRgb rendered)
{
    const auto close = [](int a, int b) { return std::abs(a - b) <= kChannelSlack; };
    return close(qAlpha(shown), qAlpha(rendered)) && close(qRed(shown), qRed(rendered)) &&
           close(qGreen(shown), qGreen(rendered)) && close(qBlue(shown), qBlue(rendered));
}

}  // namespace

class TestWindowIcon : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // No theme anywhere, so that only the built-in icon can be shown.
        qputenv("XDG_DATA_DIRS", QDir::currentPath().toUtf8() + "/no-such-data");
        app::qt::useWindowIcons(window_, QStringLiteral("org.kesmira.Kesmira"));
    }

    void hasEachBuiltInSize()
    {
        QList<int> shown;
        for (const QSize& size : QApplication::windowIcon().availableSizes()) {
            QCOMPARE(size.width(), size.height());
            shown.append(size.width());
        }
        std::ranges::sort(shown);
        QCOMPARE(shown, builtInSides());
    }

    void isTheRenderedSvg_data()
    {
        QTest::addColumn<int>("side");
        for (const int side : builtInSides())
            QTest::addRow("%d pixels", side) << side;
    }

    void isTheRenderedSvg()
    {
        QFETCH(int, side);
        const QImage shown = QApplication::windowIcon()
                                 .pixmap(QSize(side, side))
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage rendered = QImage(QStringLiteral(KESMIRA_ICON_PNG_DIR "/%1.png").arg(side))
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(!rendered.isNull(), "the build's PNG of this side is missing");
        QCOMPARE(shown.size(), rendered.size());
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (!channelsClose(shown.pixel(x, y), rendered.pixel(x, y)))
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, the SVG rendered %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(shown.pixel(x, y), 8, 16, QLatin1Char('0'))
                                         .arg(rendered.pixel(x, y), 8, 16, QLatin1Char('0'))));
            }
        }
    }

private:
    QWidget window_;
};

QTEST_MAIN(TestWindowIcon)
#include "test_window_icon.moc"
