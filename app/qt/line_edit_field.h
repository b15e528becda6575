#pragma once

#include <QLineEdit>

#include "exchange/text_field.h"
#include "platform/linux/qt_text.h"

namespace app::qt {

class LineEditField : public exchange::TextField {
public:
    explicit LineEditField(QLineEdit* edit) : edit_(edit) {}

    std::string text() const override { return edit_->text().toStdString(); }
    void setText(std::string_view text) override
    {
        edit_->setText(platform::toQString(text));
        // A value longer than its box shows its beginning, where its sign is.
        edit_->setCursorPosition(0);
    }

private:
    QLineEdit* edit_;
};

}  // namespace app::qt
