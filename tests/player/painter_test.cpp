// Painting draw lists with SDL's software renderer: shapes land on their pixels in their
// colours, translucent ones blend, and texts show with or without a font.

#include <gtest/gtest.h>

#include <limits>

#include <cstdint>
#include <string>

#include "app/screen/draw_list.hpp"
#include "app/player/painter.hpp"

namespace {

using player::DrawKind;
using player::Layer;
using player::Point;

struct Rgb {
  int r, g, b;
};

// The pixel word holds red in its top byte and alpha in its lowest. Alpha is dropped here, so
// 0xFF0000FF reads as {255, 0, 0}.
Rgb at(const player::Image& img, int x, int y) {
  const std::uint32_t p = img.pixel(x, y);
  return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF)};
}

// Each channel may be off by 2, which leaves room for rounding in colour conversion and blending.
// The checks don't stop the test, so one bad pixel reports all its wrong channels.
void expect_rgb(Rgb got, Rgb want, const char* where) {
  EXPECT_NEAR(got.r, want.r, 2) << where;
  EXPECT_NEAR(got.g, want.g, 2) << where;
  EXPECT_NEAR(got.b, want.b, 2) << where;
}

// 200x100: an opaque red square with a black edge, a half-transparent white disc over it,
// and a white text.
player::DrawList scene() {
  player::DrawList list;
  list.reset(200, 100);
  // Each command is filled in before the next add, so no reference is used after the list may have
  // grown.
  auto& square = list.add(DrawKind::Polygon, Layer::World, nullptr);
  square.points = {Point{20, 20}, Point{80, 20}, Point{80, 80}, Point{20, 80}};
  square.count = 4;
  square.fill = {1, 0, 0, 1};
  square.outline = {0, 0, 0, 1};
  auto& disc = list.add(DrawKind::Circle, Layer::World, nullptr);
  // The disc spans x 65 to 95 and so straddles the square's right edge at 80; check_shapes samples
  // x 75, where both overlap.
  disc.centre = {80, 50};
  disc.radius = 15;
  disc.fill = {1, 1, 1, 0.5f};
  auto& text = list.add(DrawKind::Text, Layer::Overlay, nullptr);
  text.text = "Go";
  text.centre = {150, 50};
  text.text_height = 30;
  text.fill = {1, 1, 1, 1};
  text.outline = {0, 0, 0, 0.85f};
  return list;
}

// Counts pixels with all three channels above 200, over half-open ranges: x1 and y1 are not read.
// Half white over red, about (255, 128, 128), doesn't count.
int light_pixels(const player::Image& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      Rgb p = at(img, x, y);
      n += p.r > 200 && p.g > 200 && p.b > 200;
    }
  }
  return n;
}

// A failed ASSERT here returns from this helper only; the calling test carries on with its own
// checks.
void check_shapes(const player::Image& img) {
  ASSERT_EQ(img.width, 200);
  ASSERT_EQ(img.height, 100);
  const auto bg = player::kBackground;
  // The background is stored as 0 to 1 floats; adding 0.5 before the cast rounds to the nearest
  // byte.
  expect_rgb(at(img, 5, 5), {static_cast<int>(bg.r * 255 + 0.5f), static_cast<int>(bg.g * 255 + 0.5f),
                             static_cast<int>(bg.b * 255 + 0.5f)},
             "background");
  expect_rgb(at(img, 40, 50), {255, 0, 0}, "inside the square");
  expect_rgb(at(img, 20, 50), {0, 0, 0}, "the square's edge");
  // White at alpha 0.5 over red keeps red at 255 and lifts green and blue to 0.5 * 255 = 127.5.
  expect_rgb(at(img, 75, 50), {255, 128, 128}, "half white over red");
  EXPECT_EQ(img.pixel(150, 99) & 0xFF, 0xFFu) << "screenshots are opaque";
}

TEST(Painter, DrawsShapesWhereAndAsTheListSays) {
  player::Canvas canvas(200, 100, "");
  ASSERT_TRUE(canvas.ok()) << canvas.error();
  canvas.paint(scene());
  const player::Image img = canvas.image();
  check_shapes(img);
  // Without a font a text is a bar where it would be.
  EXPECT_GT(light_pixels(img, 120, 35, 180, 65), 100);
  // The text is 30 high and centred on y 50, so it fills rows 35 to 65 and leaves the rows above
  // 30 dark. Starting at x 100 keeps the disc out of the count.
  EXPECT_EQ(light_pixels(img, 100, 0, 200, 30), 0);
}

TEST(Painter, DrawsTextsWithTheFont) {
  const std::string font = player::find_font();
  if (font.empty()) GTEST_SKIP() << "no DejaVu font installed (scripts/install-deps.sh installs it)";
  player::Canvas canvas(200, 100, font);
  ASSERT_TRUE(canvas.has_font());
  canvas.paint(scene());
  const player::Image img = canvas.image();
  check_shapes(img);
  EXPECT_GT(light_pixels(img, 120, 35, 180, 65), 60) << "no glyphs";
  EXPECT_EQ(light_pixels(img, 100, 0, 200, 25), 0) << "glyphs outside the line";
  // A second frame paints from the cached texture, identically.
  canvas.paint(scene());
  EXPECT_EQ(canvas.image().rgba, img.rgba);
}

TEST(Painter, TitlesUseTheDisplayFontAndFallBackForCharactersItLacks) {
  const std::string font = player::find_font();
  if (font.empty() || player::find_title_font().empty())
    GTEST_SKIP() << "no DejaVu or Comfortaa font installed (scripts/install-deps.sh installs them)";
  auto paint = [&](const std::string& text, player::TextFont face) {
    player::Canvas canvas(300, 80, font);
    player::DrawList list;
    list.reset(300, 80);
    auto& t = list.add(DrawKind::Text, Layer::Overlay, nullptr);
    t.text = text;
    t.centre = {150, 40};
    t.text_height = 40;
    t.fill = {1, 1, 1, 1};
    t.font = face;
    canvas.paint(list);
    return canvas.image().rgba;
  };
  // Short and long texts (glyph by glyph, and as a whole) both change face.
  for (const char* text : {"Farm Cart", "Farm Cart, every level won"}) {
    EXPECT_NE(paint(text, player::TextFont::Title), paint(text, player::TextFont::Body)) << text;
  }
  // A name in a script the display font lacks (Armenian) is set whole in the body font.
  const std::string name = "\u0531\u0580\u0561\u0574 won";
  EXPECT_EQ(paint(name, player::TextFont::Title), paint(name, player::TextFont::Body));
}

TEST(Painter, RefusesCanvasesItCannotMake) {
  player::Canvas none(0, 10, "");
  EXPECT_FALSE(none.ok());
  EXPECT_NE(none.error().find("0x10"), std::string::npos) << none.error();
}

}  // namespace

#include "app/player/fill.hpp"

namespace {

TEST(DirectFill, ConvexShapesCoverThePixelsWhoseCentresTheyHoldAndBlendBelowFullAlpha) {
  std::vector<std::uint8_t> px(10 * 10 * 4, 0);
  // The last field is the row stride in bytes: 10 pixels of 4 bytes.
  const player::PixelTarget t{px.data(), 10, 10, 40};
  // Reads only the red byte, and captures the buffer by reference so it sees later fills.
  auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y * 40 + x * 4)]; };
  const std::uint8_t red[4] = {200, 0, 0, 255};
  const player::Point square[4] = {{2, 2}, {6, 2}, {6, 5}, {2, 5}};
  player::fill_convex(t, square, 4, red);
  int filled = 0;
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) filled += at(x, y) == 200;
  }
  // Centres 2.5 to 5.5 give four columns and 2.5 to 4.5 give three rows. Column 6 has its centre
  // at 6.5, past the edge.
  EXPECT_EQ(filled, 4 * 3);
  EXPECT_EQ(at(2, 2), 200);
  EXPECT_EQ(at(6, 2), 0) << "the right edge is outside";
  const std::uint8_t half[4] = {100, 0, 0, 128};
  player::fill_convex(t, square, 4, half);
  // The fill colour is not premultiplied: (100 * 128 + 200 * 127) / 255 is 149 in integers.
  EXPECT_NEAR(at(3, 3), (100 * 128 + 200 * 127) / 255, 1);
  // Off the target: clipped, nothing written out of bounds.
  const player::Point big[3] = {{-50, -50}, {60, -50}, {5, 60}};
  player::fill_convex(t, big, 3, red);
  EXPECT_EQ(at(0, 0), 200);
  std::fill(px.begin(), px.end(), 0);
  player::fill_disc(t, {5, 5}, 2, red);
  EXPECT_EQ(at(5, 5), 200);
  // This pixel's centre (4.5, 4.5) is about 0.7 from the disc's centre; that of (2, 2) is about
  // 3.5 away, beyond the radius of 2.
  EXPECT_EQ(at(4, 4), 200);
  EXPECT_EQ(at(2, 2), 0);
}

// Shapes from a broken transform (infinite or NaN sizes and places) are clamped to the
// target, never cast from a float past an int's range (the sanitizer build checks that).
TEST(DirectFill, InfiniteAndNaNShapesAreClampedToTheTarget) {
  std::vector<std::uint8_t> px(10 * 10 * 4, 0);
  const player::PixelTarget t{px.data(), 10, 10, 40};
  auto filled = [&] {
    int n = 0;
    for (std::size_t i = 0; i < px.size(); i += 4) n += px[i] == 200;
    std::fill(px.begin(), px.end(), 0);
    return n;
  };
  const std::uint8_t red[4] = {200, 0, 0, 255};
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  player::fill_disc(t, {5, 5}, inf, red);
  EXPECT_EQ(filled(), 100) << "an endless disc covers the target";
  player::fill_disc(t, {5, 5}, 1e30f, red);
  EXPECT_EQ(filled(), 100);
  player::fill_disc(t, {nan, 5}, 3, red);
  player::fill_disc(t, {5, -inf}, 3, red);
  EXPECT_EQ(filled(), 0);
  const player::Point wide[4] = {{-1e30f, 2}, {1e30f, 2}, {1e30f, 5}, {-1e30f, 5}};
  player::fill_convex(t, wide, 4, red);
  EXPECT_EQ(filled(), 30);
  const player::Point broken[3] = {{nan, 0}, {inf, inf}, {5, nan}};
  player::fill_convex(t, broken, 3, red);
  EXPECT_EQ(filled(), 0);
}

}  // namespace
