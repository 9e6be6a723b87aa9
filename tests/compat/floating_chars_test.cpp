// The web build's floating from_chars and to_chars (compat/floating_chars.hpp, used where the
// standard library has none) against this standard library's own.

#include "compat/floating_chars.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

template <class T>
void expect_same_reading(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  T ours = static_cast<T>(-7.25), theirs = static_cast<T>(-7.25);
  const auto a = farmcart_compat::from_chars(first, last, ours);
  const auto b = std::from_chars(first, last, theirs);
  EXPECT_EQ(a.ec, b.ec) << '"' << text << '"';
  EXPECT_EQ(a.ptr - first, b.ptr - first) << '"' << text << '"';
  if (std::isnan(theirs)) {
    EXPECT_TRUE(std::isnan(ours)) << '"' << text << '"';
    EXPECT_EQ(std::signbit(ours), std::signbit(theirs)) << '"' << text << '"';
  } else {
    // Bit for bit: the sign of a zero counts, and an out-of-range reading leaves the value.
    EXPECT_EQ(std::memcmp(&ours, &theirs, sizeof(T)), 0) << '"' << text << "\": " << ours << " vs " << theirs;
  }
}

TEST(CompatFromChars, ReadsAsTheStandardLibraryDoesAtTheEdges) {
  const std::vector<std::string> texts = {
      // plain numbers and their shapes
      "0", "-0", "1", "-1", "0.5", ".5", "-.5", "5.", "1e3", "1E3", "1e+3", "1e-3", "1.5e3x", "123abc",
      "0000", "00012.50", "3.14159265358979323846264338327950288", "0e999999", "-0e-5",
      // what it must not take: a sign other than '-', spaces, hex, empty parts
      "", "-", "+1", " 1", "\t1", ".", "-.", "e5", ".e1", "0x10", "0X1p3", "--1", "1..2",
      // an exponent with nothing after it is left unread
      "1e", "1e+", "1e-", "2.5E", "7e+x",
      // infinities and NaNs, spelled out
      "inf", "-inf", "INF", "Infinity", "-infinity", "infinit", "infx", "nan", "-nan", "NaN", "nan(abc)",
      "nan(12_ab)", "nan(ab", "nan()", "nan(a-b)", "in", "na",
      // past the largest value, below the smallest subnormal, and the subnormals between
      "1e400", "-1e400", "1e-400", "-1e-400", "4.9e-324", "2.4e-324", "2.5e-324", "2e-324", "1e-310",
      "2.2250738585072014e-308", "2.2250738585072011e-308", "1.7976931348623157e308", "1.7976931348623159e308",
      "1e39", "3.4e38", "3.4028235e38", "3.4028236e38", "1e-45", "7e-46", "1.4e-45", "1.1754943e-38",
      "1.17549e-38",
      // long digit runs
      std::string(400, '9'), "0." + std::string(400, '0') + "1", "1" + std::string(30, '0') + "e-30",
  };
  for (const std::string& t : texts) {
    expect_same_reading<double>(t);
    expect_same_reading<float>(t);
  }
}

template <class T>
void expect_same_writing(T value) {
  char ours[64], theirs[64];
  const auto a = farmcart_compat::to_chars(ours, ours + sizeof ours, value);
  const auto b = std::to_chars(theirs, theirs + sizeof theirs, value);
  ASSERT_EQ(a.ec, std::errc{});
  ASSERT_EQ(b.ec, std::errc{});
  EXPECT_EQ(std::string(ours, a.ptr), std::string(theirs, b.ptr)) << "for " << static_cast<double>(value);
}

TEST(CompatToChars, WritesTheShortestTextAsTheStandardLibraryDoes) {
  for (double v : {0.0, -0.0, 1.0, -1.0, 0.1, 0.5, 2.0, 10.0, 100.0, 1e15, 1e16, 1e17, 1e21, 1e22, 1e-4, 1e-5,
                   1.5e-7, 123456789.0, 0.000123, 1234.5678, 5e-324, 1.7976931348623157e308, 2.2250738585072014e-308,
                   HUGE_VAL, -HUGE_VAL, 33.333333333333336, 9007199254740993.0}) {
    expect_same_writing(v);
    expect_same_writing(static_cast<float>(v));
  }
  // A spread of bit patterns, the same every run: every exponent, subnormals included.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const auto f = std::bit_cast<float>(static_cast<std::uint32_t>(state >> 32));
    const auto d = std::bit_cast<double>(state ^ (state << 17));
    if (std::isfinite(f)) expect_same_writing(f);
    if (std::isfinite(d)) expect_same_writing(d);
  }
}

TEST(CompatToChars, SaysWhenTheTextDoesNotFit) {
  char small[3];
  const auto r = farmcart_compat::to_chars(small, small + sizeof small, 1234.5);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  EXPECT_EQ(r.ptr, small + sizeof small);
}

}  // namespace
