#pragma once

#include <string>
#include <string_view>

namespace exchange {

// A single-line text box, as the exchange sees it: UTF-8 text in and out.
class TextField {
public:
    virtual ~TextField() = default;
    virtual std::string text() const = 0;
    virtual void setText(std::string_view text) = 0;
};

// The window's text boxes, found by their control names ("Text1" ...).
class TextFields {
public:
    virtual ~TextFields() = default;
    virtual TextField& field(std::string_view name) = 0;
};

}  // namespace exchange
