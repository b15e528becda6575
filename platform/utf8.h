#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The length of the well-formed UTF-8 character at the start of text, with
// its code point in `code`; 0 when the first byte starts none (a stray
// continuation byte, an overlong form, a surrogate, a cut sequence) or the
// text is empty.
std::size_t utf8CharacterLength(std::string_view text, char32_t& code);

// The text with every byte that starts no well-formed character replaced by
// U+FFFD. The bus carries only UTF-8, so every name and text the stand-in
// holds passes through here first.
std::string withValidUtf8(std::string text);

}  // namespace platform
