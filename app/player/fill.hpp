#pragma once
// Filling convex shapes straight into 32-bit RGBA pixels, for the software canvas: a scanline
// fill writes each pixel once, where the general triangle path of a renderer weighs every
// pixel against three edges.

#include <cstdint>

#include "app/screen/draw_list.hpp"

namespace player {

// The window paints the screen model; its types read here as the window's own.
using namespace screen;

/// A block of RGBA32 pixels (bytes R, G, B, A in memory), `pitch` bytes a row.
struct PixelTarget {
  std::uint8_t* pixels = nullptr;
  int width = 0, height = 0, pitch = 0;
};

/// Fills the convex polygon `points[0..count)` with `rgba` (0 to 255 each), blended over what
/// is there when its alpha is below 255. A pixel is in when its centre is.
void fill_convex(const PixelTarget& target, const Point* points, int count,
                 const std::uint8_t rgba[4]);
/// Fills the disc of `radius` round `centre` the same way.
void fill_disc(const PixelTarget& target, Point centre, float radius, const std::uint8_t rgba[4]);

}  // namespace player
