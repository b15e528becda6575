#include "app/qt/window_icon.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <utility>

namespace app::qt {
namespace {

struct BuiltInIconSize {
    int side;
    const std::uint32_t* pixels;
};

#include "window_icon_pixels.inc"

QIcon builtInIcon()
{
    QIcon icon;
    for (const BuiltInIconSize& size : kBuiltInIconSizes) {
        // Wraps the pixels where they are; fromImage makes the one copy.
        const QImage image(reinterpret_cast<const uchar*>(size.pixels), size.side, size.side,
                           size.side * int(sizeof(std::uint32_t)), QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(image));
    }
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
