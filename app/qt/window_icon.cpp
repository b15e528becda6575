#include "app/qt/window_icon.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

namespace app::qt {
namespace {

// `length` pixels of the colour at `colour` in the size's colours.
struct IconRun {
    std::uint16_t length;
    std::uint16_t colour;
};

struct BuiltInIconSize {
    int side;
    std::span<const std::uint32_t> colours;
    std::span<const IconRun> runs;
};

#include "window_icon_pixels.inc"

constexpr bool coversEveryPixel(const BuiltInIconSize& size)
{
    long pixels = 0;
    for (const IconRun& run : size.runs) {
        if (run.colour >= size.colours.size())
            return false;
        pixels += run.length;
    }
    return pixels == long(size.side) * size.side;
}
static_assert(std::ranges::all_of(kBuiltInIconSizes, coversEveryPixel), "each size's runs fill its square, no more");

QImage pixelsOf(const BuiltInIconSize& size)
{
    QImage image(size.side, size.side, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;  // no memory for it: the window goes without this size
    // 32-bit rows carry no padding: the runs go on from one row to the next.
    auto* pixel = reinterpret_cast<std::uint32_t*>(image.bits());
    for (const IconRun& run : size.runs)
        pixel = std::fill_n(pixel, run.length, size.colours[run.colour]);
    return image;
}

QIcon builtInIcon()
{
    QIcon icon;
    // The pixmap takes over the image's pixels: they are made once.
    for (const BuiltInIconSize& size : kBuiltInIconSizes)
        icon.addPixmap(QPixmap::fromImage(pixelsOf(size)));
    return icon;
}

// Looking the theme up reads its index and probes its folders, several
// milliseconds where the theme's cache is stale; so it waits until the
// window is on screen. Events queued from the first paint run after that
// frame has been handed to the platform.
class ThemeIconAfterFirstFrame : public QObject {
public:
    ThemeIconAfterFirstFrame(QWidget* window, QString name) : QObject(window), name_(std::move(name)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &ThemeIconAfterFirstFrame::takeThemeIcon, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void takeThemeIcon()
    {
        const QIcon theme = QIcon::fromTheme(name_);
        if (!theme.isNull())
            QApplication::setWindowIcon(theme);
        deleteLater();
    }

    QString name_;
};

}  // namespace

void useWindowIcons(QWidget& window, const QString& themeName)
{
    QApplication::setWindowIcon(builtInIcon());
    window.installEventFilter(new ThemeIconAfterFirstFrame(&window, themeName));
}

}  // namespace app::qt
