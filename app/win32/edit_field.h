#pragma once

#include <windows.h>

#include "exchange/text_field.h"

namespace app::win32 {

// A single-line EDIT control as the exchange sees it.
class EditField : public exchange::TextField {
public:
    explicit EditField(HWND edit) : edit_(edit) {}

    std::string text() const override;
    void setText(std::string_view text) override;

private:
    HWND edit_;
};

}  // namespace app::win32
