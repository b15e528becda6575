/*
 * Copies the rows of kBindings between the runtime and the text boxes, in table order. Each
 * direction runs in separate passes, with local arrays holding the results, so that conversions
 * finish before anything is changed. Runtime calls and conversions go through inRow, which labels
 * their errors with step and row.
 */
#include "exchange/variable_exchange.h"

#include <array>
#include <string>

#include "automation/convert.h"
#include "exchange/row_error.h"
#include "exchange/variable_binding.h"

namespace exchange {
namespace {

// Runs one step of a row; an error it raises names the row and the step.
template <typename Work>
auto inRow(Step step, std::size_t row, std::size_t rowsWritten, Work&& work)
{
    // Only automation::Error is relabelled; other exceptions pass through unchanged.
    try {
        return work();
    } catch (const automation::Error& e) {
        throw RowError(e, step, row, rowsWritten);
    }
}

}  // namespace

void ReadAll(runtime_link::RuntimeLink& link, TextFields& boxes, const automation::NumberFormat& format)
{
    std::array<automation::Variant, kBindings.size()> values;
    for (std::size_t row = 0; row < kBindings.size(); ++row) {
        values[row] = inRow(Step::Reading, row, 0, [&] { return link.ReadVariable(kBindings[row].path); });
        // The integer replaces the value read, so the text pass below formats the integer; a
        // PlainRead row keeps its original value.
        if (kBindings[row].mode == ReadMode::IntegerRead)
            values[row] =
                inRow(Step::ConvertingValue, row, 0, [&] { return automation::toInt16(values[row], format); });
    }
    std::array<std::string, kBindings.size()> texts;
    for (std::size_t row = 0; row < kBindings.size(); ++row)
        texts[row] = inRow(Step::ConvertingValue, row, 0, [&] { return automation::toText(values[row], format); });
    for (std::size_t row = 0; row < kBindings.size(); ++row)
        boxes.field(kBindings[row].textBox).setText(texts[row]);
}

void WriteAll(runtime_link::RuntimeLink& link, TextFields& boxes, const automation::NumberFormat& format,
              WriteTrace* trace)
{
    WriteTrace untraced;
    WriteTrace& taken = trace ? *trace : untraced;
    std::array<std::int16_t, kBindings.size()> values{};
    for (std::size_t row = 0; row < kBindings.size(); ++row) {
        // Stored before converting, so the trace also shows the text that failed: if row 2 does
        // not convert, typed[2] is filled but values[2] is not set.
        taken.typed[row] = boxes.field(kBindings[row].textBox).text();
        values[row] =
            inRow(Step::ConvertingText, row, 0, [&] { return automation::toInt16(taken.typed[row], format); });
        taken.values[row] = values[row];
    }
    // The row index doubles as the count of rows written: a failure at row 2 reports 2, for rows 0
    // and 1.
    for (std::size_t row = 0; row < kBindings.size(); ++row)
        inRow(Step::Writing, row, row, [&] { link.WriteVariable(kBindings[row].path, values[row]); });
}

}  // namespace exchange
