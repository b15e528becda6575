// The start-up yardstick: a bare Qt window of the panel's size with its nine
// plain controls and font, and nothing else: no bus, no runtime, no values.
// It reports its first paint through the same probe as the panel's.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "app/form_layout.h"
#include "platform/linux/qt_text.h"

namespace {

using platform::toQString;

constexpr int kDpi = 96;

QWidget* plainControl(const app::ControlSpec& entry, QWidget* parent)
{
    switch (entry.kind) {
    case app::ControlKind::Label: return new QLabel(toQString(entry.caption), parent);
    case app::ControlKind::TextBox: return new QLineEdit(parent);
    case app::ControlKind::Button: return new QPushButton(toQString(entry.caption), parent);
    }
    return nullptr;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    QFont font = window.font();
    font.setPointSizeF(8);
    window.setFont(font);
    window.resize(app::twipsToPixels(app::kClientWidthTwips, kDpi), app::twipsToPixels(app::kClientHeightTwips, kDpi));
    for (const app::ControlSpec& entry : app::kControls)
        plainControl(entry, &window)
            ->setGeometry(app::twipsToPixels(entry.left, kDpi), app::twipsToPixels(entry.top, kDpi),
                          app::twipsToPixels(entry.width, kDpi), app::twipsToPixels(entry.height, kDpi));
    window.show();
    return application.exec();
}
