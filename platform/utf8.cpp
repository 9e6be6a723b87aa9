/*
 * Converts between UTF-8 bytes and code points, and picks out code points that would disturb
 * displayed text. decode_utf8 hands the remaining bytes to utf8_sequence, appends the code point
 * and advances by the returned length, until the input ends or the length is 0. append_utf8 goes
 * the other way, choosing one to four bytes by the size of the value. No state is kept between
 * calls.
 */
#include "platform/utf8.hpp"

namespace engine {

// `c` is written while the bytes are read, so after a return of 0 it may hold a partial value.
std::size_t utf8_sequence(std::string_view s, char32_t& c) {
  if (s.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  int extra = 0;
  if (b0 < 0x80) {
    c = b0;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    // 0xC0 and 0xC1 never get here: as two-byte leads they could only spell values below 0x80.
    extra = 1;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2;
    c = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3;
    c = b0 & 0x07;
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(extra) >= s.size()) return 0;  // cut short
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) return 0;
    // Six bits per continuation byte: C3 A9 starts as 3, then (3 << 6) | 0x29 gives U+00E9.
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms, encoded surrogates and values past U+10FFFF.
  if ((extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
      (extra == 3 && (c < 0x10000 || c > 0x10FFFF))) {
    return 0;
  }
  return 1 + static_cast<std::size_t>(extra);
}

bool decode_utf8(std::string_view s, std::u32string& out) {
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t c = 0;
    const std::size_t n = utf8_sequence(s.substr(i), c);
    if (n == 0) return false;
    out.push_back(c);
    i += n;
  }
  return true;
}

bool hides_in_text(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) ||      // C1 controls
         c == 0x061C ||                   // Arabic letter mark
         c == 0x200E || c == 0x200F ||    // left-to-right and right-to-left marks
         (c >= 0x2028 && c <= 0x202E) ||  // line and paragraph separators, embeddings, overrides
         (c >= 0x2066 && c <= 0x2069);    // isolates
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace engine
