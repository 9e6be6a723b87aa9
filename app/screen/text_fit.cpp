#include "app/screen/text_fit.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace screen {

namespace {

// DejaVu Sans Bold advances of printable ASCII (the painters' first choice of font; the book
// weight is narrower), in 1/2048 em, from ' ' to '~'.
constexpr std::array<short, 95> kAdvance = {
    713,  934,  1067, 1716, 1425, 2052, 1786, 627,  936,  936,  1071, 1716, 778,  850,  778,  748,
    1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 819,  819,  1716, 1716, 1716, 1188,
    2048, 1585, 1561, 1503, 1700, 1399, 1399, 1681, 1714, 762,  762,  1587, 1305, 2038, 1714, 1741,
    1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579, 1483, 1485, 936,  748,  936,  1716, 1024,
    1024, 1382, 1466, 1214, 1466, 1389, 891,  1466, 1458, 702,  702,  1362, 702,  2134, 1458, 1407,
    1466, 1466, 1010, 1219, 979,  1458, 1335, 1892, 1321, 1335, 1192, 1458, 748,  1458, 1716};

// The font's line height is 1.164 em: a text `height` pixels a line is set at height / 1.164.
constexpr float kEmPerLine = 1.0f / 1.164f;
constexpr float kShrinkBeforeWrap = 1.15f;
constexpr float kSizeStep = 0.85f;
constexpr float kLeast = 0.35f;

float advance_em(unsigned char c) {
  if (c >= 32 && c < 127) return static_cast<float>(kAdvance[c - 32]) / 2048.0f;
  return 0.75f;  // a character beyond ASCII: about a capital's width
}

float line_width(std::string_view line, float height) {
  float em = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if ((c & 0xC0) == 0x80) continue;  // a UTF-8 continuation byte: counted with its lead
    em += advance_em(c);
  }
  return em * height * kEmPerLine;
}

template <class F>
void each_line(std::string_view text, F f) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    f(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

// Breaks `line` at spaces so each piece is at most `max_width` wide where a space allows.
void wrap_line(std::string_view line, float height, float max_width, std::string& out) {
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t cut = std::string_view::npos;
    for (std::size_t sp = line.find(' ', start); sp != std::string_view::npos; sp = line.find(' ', sp + 1)) {
      if (line_width(line.substr(start, sp - start), height) > max_width) break;
      cut = sp;
    }
    if (cut == std::string_view::npos || line_width(line.substr(start), height) <= max_width) {
      out.append(line.substr(start));
      return;
    }
    out.append(line.substr(start, cut - start));
    out += '\n';
    start = cut + 1;
  }
}

}  // namespace

float text_width(std::string_view text, float height) {
  float widest = 0;
  each_line(text, [&](std::string_view line) { widest = std::max(widest, line_width(line, height)); });
  return widest;
}

int text_lines(std::string_view text) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

float fit_text(std::string_view text, float height, float max_width, float max_height, bool wrap,
               std::string& out) {
  out.assign(text);
  if (!(max_width > 0) || !(height > 0)) return height;
  // A little too wide only: a little smaller reads better than a line broken off.
  if (wrap && text_width(text, height) > max_width * kShrinkBeforeWrap && text.find(' ') != std::string_view::npos) {
    out.clear();
    bool first = true;
    each_line(text, [&](std::string_view line) {
      if (!first) out += '\n';
      first = false;
      wrap_line(line, height, max_width, out);
    });
  }
  float h = height;
  const float w = text_width(out, h);
  if (w > max_width) h *= max_width / w;
  const float lines = static_cast<float>(text_lines(out));
  if (max_height > 0 && h * lines > max_height) h = max_height / lines;
  if (h < height) {
    // Down a ladder of sizes, so a label in a box that shrinks frame by frame (a hint tag
    // going) takes a few sizes, not a new one every frame; in a box gone too small for it to
    // read, it shows nothing.
    if (h < height * kLeast) return 0;
    const float steps = std::ceil(std::log(h / height) / std::log(kSizeStep) - 1e-4f);
    h = height * std::pow(kSizeStep, steps);
  }
  return h;
}

}  // namespace screen
