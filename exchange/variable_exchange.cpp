#include "exchange/variable_exchange.h"

#include <array>
#include <string>

#include "automation/convert.h"
#include "exchange/variable_binding.h"

namespace exchange {

void ReadAll(runtime_link::RuntimeLink& link, TextFields& boxes, const automation::NumberFormat& format)
{
    std::array<automation::Variant, kBindings.size()> values;
    for (std::size_t row = 0; row < kBindings.size(); ++row) {
        values[row] = link.ReadVariable(kBindings[row].path);
        if (kBindings[row].mode == ReadMode::IntegerRead)
            values[row] = automation::toInt16(values[row], format);
    }
    std::array<std::string, kBindings.size()> texts;
    for (std::size_t row = 0; row < kBindings.size(); ++row)
        texts[row] = automation::toText(values[row], format);
    for (std::size_t row = 0; row < kBindings.size(); ++row)
        boxes.field(kBindings[row].textBox).setText(texts[row]);
}

void WriteAll(runtime_link::RuntimeLink& link, TextFields& boxes, const automation::NumberFormat& format)
{
    std::array<std::int16_t, kBindings.size()> values{};
    for (std::size_t row = 0; row < kBindings.size(); ++row)
        values[row] = automation::toInt16(boxes.field(kBindings[row].textBox).text(), format);
    for (std::size_t row = 0; row < kBindings.size(); ++row)
        link.WriteVariable(kBindings[row].path, values[row]);
}

}  // namespace exchange
