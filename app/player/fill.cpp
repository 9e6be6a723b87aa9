/*
 * Paints convex polygons and discs row by row. fill_convex and fill_disc work out where a row's
 * centre line enters and leaves the shape, and span turns that stretch into pixels and writes
 * them. Rows and columns both go through pixel_edge, which keeps them inside the target, so a
 * shape may hang over its sides.
 */
#include "app/player/fill.hpp"

#include <algorithm>
#include <cmath>

namespace player {

namespace {

// The first pixel whose centre is at or past `v`, clamped to 0..limit before the cast: a float
// past an int's range (a disc of infinite radius), or NaN, has no int to become.
int pixel_edge(float v, int limit) {
  // Ends are half open: 2.5 gives 2 and 2.6 gives 3. As a left end 2.5 takes in pixel 2, as a
  // right end it leaves it out, so spans that meet there do not both paint it.
  const float e = std::ceil(v - 0.5f);
  if (!(e > 0)) return 0;
  if (e >= static_cast<float>(limit)) return limit;
  return static_cast<int>(e);
}

void span(const PixelTarget& t, int y, float xl, float xr, const std::uint8_t rgba[4]) {
  const int x0 = pixel_edge(xl, t.width), x1 = pixel_edge(xr, t.width);
  if (x0 >= x1) return;
  std::uint8_t* row = t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch + x0 * 4;
  const int n = x1 - x0;
  if (rgba[3] == 255) {
    std::uint32_t word = 0;
    std::copy(rgba, rgba + 4, reinterpret_cast<std::uint8_t*>(&word));
    auto* px = reinterpret_cast<std::uint32_t*>(row);
    std::fill(px, px + n, word);
    return;
  }
  const unsigned a = rgba[3], inv = 255 - a;
  for (int i = 0; i < n; ++i, row += 4) {
    for (int k = 0; k < 3; ++k)
      row[k] = static_cast<std::uint8_t>((rgba[k] * a + row[k] * inv + 127) / 255);
    row[3] = static_cast<std::uint8_t>(a + row[3] * inv / 255);
  }
}

}  // namespace

void fill_convex(const PixelTarget& t, const Point* p, int count, const std::uint8_t rgba[4]) {
  if (count < 3 || !t.pixels) return;
  float y_min = p[0].y, y_max = p[0].y;
  for (int i = 1; i < count; ++i) {
    y_min = std::min(y_min, p[i].y);
    y_max = std::max(y_max, p[i].y);
  }
  const int y0 = pixel_edge(y_min, t.height);
  const int y1 = pixel_edge(y_max, t.height);
  for (int y = y0; y < y1; ++y) {
    const float sy = static_cast<float>(y) + 0.5f;
    float xl = 1e30f, xr = -1e30f;
    for (int i = 0; i < count; ++i) {
      const Point a = p[i], b = p[(i + 1) % count];
      // One end of an edge counts and the other does not, so a vertex on the centre line is not
      // met twice by a side running through it, and a level edge is skipped, which keeps the
      // division below from zero.
      if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) {
        const float x = a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y);
        xl = std::min(xl, x);
        xr = std::max(xr, x);
      }
    }
    if (xl < xr) span(t, y, xl, xr, rgba);
  }
}

void fill_disc(const PixelTarget& t, Point c, float r, const std::uint8_t rgba[4]) {
  if (!(r > 0) || !t.pixels) return;
  const int y0 = pixel_edge(c.y - r, t.height);
  const int y1 = pixel_edge(c.y + r, t.height);
  for (int y = y0; y < y1; ++y) {
    const float dy = static_cast<float>(y) + 0.5f - c.y;
    const float h = r * r - dy * dy;
    if (h <= 0) continue;
    const float dx = std::sqrt(h);
    span(t, y, c.x - dx, c.x + dx, rgba);
  }
}

}  // namespace player
