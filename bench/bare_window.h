#pragma once

// The start-up yardsticks' window: a bare Qt window of the panel's size with
// its nine plain controls and font, and nothing else.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <vector>

#include "app/form_layout.h"
#include "platform/linux/qt_text.h"

namespace bench {

inline QWidget* plainControl(const app::ControlSpec& entry, QWidget* parent)
{
    using platform::toQString;
    switch (entry.kind) {
    case app::ControlKind::Label: return new QLabel(toQString(entry.caption), parent);
    case app::ControlKind::TextBox: return new QLineEdit(parent);
    case app::ControlKind::Button: return new QPushButton(toQString(entry.caption), parent);
    }
    return nullptr;
}

// Fills `window` with the controls; gives its four boxes.
inline std::vector<QLineEdit*> buildBareWindow(QWidget& window)
{
    constexpr int kDpi = 96;
    QFont font = window.font();
    font.setPointSizeF(8);
    window.setFont(font);
    window.resize(app::twipsToPixels(app::kClientWidthTwips, kDpi), app::twipsToPixels(app::kClientHeightTwips, kDpi));
    std::vector<QLineEdit*> boxes;
    for (const app::ControlSpec& entry : app::kControls) {
        QWidget* control = plainControl(entry, &window);
        control->setGeometry(app::twipsToPixels(entry.left, kDpi), app::twipsToPixels(entry.top, kDpi),
                             app::twipsToPixels(entry.width, kDpi), app::twipsToPixels(entry.height, kDpi));
        if (auto* box = qobject_cast<QLineEdit*>(control))
            boxes.push_back(box);
    }
    return boxes;
}

}  // namespace bench
