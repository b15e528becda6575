#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/user_number_format.h"

namespace platform {
namespace {

struct FreeLocale {
    void operator()(locale_t locale) const noexcept { freelocale(locale); }
};
using unique_locale = std::unique_ptr<std::remove_pointer_t<locale_t>, FreeLocale>;

struct CloseConverter {
    void operator()(iconv_t converter) const noexcept { iconv_close(converter); }
};
using unique_converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, CloseConverter>;

// What a program has when setlocale(LC_ALL, "") fails: a point, and no
// grouping at all, so that no comma is ever taken for one.
automation::NumberFormat cFormat() { return {".", ""}; }

bool isAscii(std::string_view text)
{
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A separator from the locale's own character set in UTF-8; nothing when it
// has none. A separator is a character or two, so a small buffer holds it.
std::optional<std::string> toUtf8(std::string_view text, std::string_view codeset)
{
    if (codeset == "UTF-8" || isAscii(text))
        return std::string(text);
    const iconv_t opened = iconv_open("UTF-8", std::string(codeset).c_str());
    if (opened == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    const unique_converter converter(opened);
    std::string in(text);
    char* inNext = in.data();
    std::size_t inLeft = in.size();
    char out[32];
    char* outNext = out;
    std::size_t outLeft = sizeof out;
    if (iconv(converter.get(), &inNext, &inLeft, &outNext, &outLeft) == static_cast<std::size_t>(-1) ||
        iconv(converter.get(), nullptr, nullptr, &outNext, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    return std::string(out, outNext);
}

}  // namespace

// The separators of the C library's LC_NUMERIC, which `locale`, printf and
// every other program use. The empty name takes each category from LC_ALL,
// then the category's own variable, then LANG, exactly as setlocale(LC_ALL,
// "") does; but it leaves the process's locale alone, so the answer does not
// depend on whether or when the toolkit called setlocale. When any variable
// names a locale that is not installed, setlocale fails as a whole and a
// program stays in the C locale; so does this. A separator that has no UTF-8
// form (no installed locale has one) gives the C locale's format too.
automation::NumberFormat userNumberFormat()
{
    const unique_locale locale(newlocale(LC_ALL_MASK, "", locale_t{}));
    if (!locale)
        return cFormat();
    // The codeset of the LC_NUMERIC data itself, which may differ from
    // LC_CTYPE's when the variables mix locales.
    const std::string_view codeset = nl_langinfo_l(_NL_NUMERIC_CODESET, locale.get());
    const auto decimal = toUtf8(nl_langinfo_l(RADIXCHAR, locale.get()), codeset);
    const auto group = toUtf8(nl_langinfo_l(THOUSEP, locale.get()), codeset);
    if (!decimal || decimal->empty() || !group)
        return cFormat();
    return {*decimal, *group};
}

}  // namespace platform
