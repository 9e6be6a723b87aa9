#pragma once
// Floating from_chars and to_chars (the plain shortest form) for a standard library that
// lacks them, as libstdc++ gives them: the same text accepted, the same ends, and the same
// answers at the edges (out of range past the largest value or below the smallest subnormal,
// the value then left as it was; subnormals in range). The C library's strtod and strtof do
// the rounding; they only ever see text this reader has already checked, since they accept
// more (a '+', spaces, hex) and some set ERANGE for any subnormal.
//
// Namespaced so that the native tests can hold it against the standard library's.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace farmcart_compat {

namespace detail {

inline bool digit(char c) { return c >= '0' && c <= '9'; }
inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline bool starts_with_word(const char* p, const char* last, const char* word) {
  for (; *word; ++word, ++p) {
    if (p == last || lower(*p) != *word) return false;
  }
  return true;
}

}  // namespace detail

template <class T>
std::from_chars_result from_chars(const char* first, const char* last, T& value) {
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
  using detail::digit;
  const char* p = first;
  if (p != last && *p == '-') ++p;
  const char* end = nullptr;
  bool nonzero = false;
  bool literal = false;  // inf or nan, spelled out
  if (detail::starts_with_word(p, last, "inf")) {
    end = detail::starts_with_word(p, last, "infinity") ? p + 8 : p + 3;
    literal = true;
  } else if (detail::starts_with_word(p, last, "nan")) {
    end = p + 3;
    if (end != last && *end == '(') {
      const char* q = end + 1;
      while (q != last && (digit(*q) || (detail::lower(*q) >= 'a' && detail::lower(*q) <= 'z') || *q == '_')) ++q;
      if (q != last && *q == ')') end = q + 1;
    }
    literal = true;
  } else {
    const char* q = p;
    bool any = false;
    for (; q != last && digit(*q); ++q) any = true, nonzero = nonzero || *q != '0';
    if (q != last && *q == '.') {
      ++q;
      for (; q != last && digit(*q); ++q) any = true, nonzero = nonzero || *q != '0';
    }
    if (!any) return {first, std::errc::invalid_argument};
    end = q;
    if (q != last && (*q == 'e' || *q == 'E')) {
      const char* e = q + 1;
      if (e != last && (*e == '+' || *e == '-')) ++e;
      if (e != last && digit(*e)) {
        while (e != last && digit(*e)) ++e;
        end = e;
      }
    }
  }
  const std::string text(first, end);
  errno = 0;
  T parsed;
  if constexpr (std::is_same_v<T, float>) {
    parsed = std::strtof(text.c_str(), nullptr);
  } else {
    parsed = std::strtod(text.c_str(), nullptr);
  }
  if (!literal && (std::isinf(parsed) || (parsed == 0 && nonzero))) return {end, std::errc::result_out_of_range};
  value = parsed;
  return {end, std::errc{}};
}

/// The shortest text that reads back as `value`: fixed or scientific, whichever is shorter
/// (fixed on a tie), as printf would write it.
template <class T>
std::to_chars_result to_chars(char* first, char* last, T value) {
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
  std::string out;
  if (std::signbit(value)) out += '-';
  if (std::isnan(value)) {
    out += "nan";
  } else if (std::isinf(value)) {
    out += "inf";
  } else if (value == 0) {
    out += '0';
  } else {
    constexpr int most = std::is_same_v<T, float> ? 9 : 17;
    char buf[64];
    int precision = 1;
    for (; precision < most; ++precision) {
      std::snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(std::fabs(value)));
      T back;
      if constexpr (std::is_same_v<T, float>) {
        back = std::strtof(buf, nullptr);
      } else {
        back = std::strtod(buf, nullptr);
      }
      if (back == std::fabs(value)) break;
    }
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(std::fabs(value)));
    std::string digits;
    const char* e = buf;
    for (; *e && *e != 'e'; ++e) {
      if (*e != '.') digits += *e;
    }
    const int exponent = std::atoi(e + 1);
    std::string scientific = digits.substr(0, 1);
    if (digits.size() > 1) scientific += '.' + digits.substr(1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    scientific += tail;
    // Fixed, as printf's %f with as many decimals as the shortest digits need: a whole number
    // past those digits prints its exact digits.
    const int decimals = std::max(0, precision - 1 - exponent);
    char fixed_buf[400];
    std::snprintf(fixed_buf, sizeof fixed_buf, "%.*f", decimals, static_cast<double>(std::fabs(value)));
    const std::string fixed = fixed_buf;
    out += fixed.size() <= scientific.size() ? fixed : scientific;
  }
  if (static_cast<std::size_t>(last - first) < out.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, out.data(), out.size());
  return {first + out.size(), std::errc{}};
}

}  // namespace farmcart_compat
