// Arbitrary text through the conversions the panel applies to what an
// operator types, under en_US and de_DE separators. Every outcome must be a
// value or error 6, 13 or 94, and on every input:
//  - toInt16(toText(n)) == n, with n taken from the input's first two bytes,
//    for n as an Integer and as a Double;
//  - a text accepted as a number (or a Boolean) is accepted with blanks
//    around it too, and gives the same value.
// A broken property aborts with the input named, which libFuzzer reports.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "automation/convert.h"
#include "automation/error.h"

namespace {

const automation::NumberFormat kFormats[] = {{".", ","}, {",", "."}};
const char* const kBlanks[][2] = {{" ", " "}, {"\t \n", "\r\v\f "}, {"\u00a0", "\u202f \u00a0"}};

[[noreturn]] void broken(const char* property, const std::string& text, const automation::NumberFormat& format)
{
    std::fprintf(stderr, "broken: %s, text \"%s\" (%zu bytes), decimal separator \"%s\"\n", property, text.c_str(),
                 text.size(), format.decimalSeparator.c_str());
    std::abort();
}

// The value, or nothing for one of the errors a conversion may raise.
template <typename Convert>
auto outcome(Convert convert, const std::string& text, const automation::NumberFormat& format)
    -> std::optional<decltype(convert(automation::Variant{}, format))>
{
    try {
        return convert(automation::Variant{text}, format);
    } catch (const automation::Error& e) {
        const int n = e.number();
        if (n != automation::errors::kOverflow && n != automation::errors::kTypeMismatch &&
            n != automation::errors::kInvalidUseOfNull)
            broken("an error other than 6, 13 or 94", text, format);
        return std::nullopt;
    }
}

template <typename Convert>
void checkBlanksAround(Convert convert, const std::string& text, const automation::NumberFormat& format)
{
    const auto plain = outcome(convert, text, format);
    if (!plain)
        return;
    for (const auto& blanks : kBlanks) {
        const std::string padded = std::string(blanks[0]) + text + blanks[1];
        if (outcome(convert, padded, format) != plain)
            broken("blanks around changed the value", text, format);
    }
}

void checkRoundTrip(std::int16_t n, const automation::NumberFormat& format)
{
    for (const automation::Variant& value : {automation::Variant{n}, automation::Variant{double(n)}}) {
        const std::string text = automation::toText(value, format);
        if (automation::toInt16(automation::Variant{text}, format) != n)
            broken("toInt16(toText(n)) != n", text, format);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto low = size > 0 ? data[0] : 0;
    const auto high = size > 1 ? data[1] : 0;
    const auto n = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
    for (const automation::NumberFormat& format : kFormats) {
        checkRoundTrip(n, format);
        checkBlanksAround(automation::toInt16, text, format);
        checkBlanksAround(automation::toBoolean, text, format);
    }
    return 0;
}
