#pragma once
// Screenshots as PNG files: 8-bit RGBA, compressed by libpng (a 1280x720 frame of the game
// is a few hundred kilobytes).

#include <cstdint>
#include <string>
#include <vector>

namespace player {

/// An RGBA image, rows top to bottom, 4 bytes a pixel.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  /// Red, green, blue, alpha of pixel (x, y); (0, 0, 0, 0) outside the image.
  std::uint32_t pixel(int x, int y) const;
};

/// The PNG file's bytes; empty when the image is empty or its size does not match.
std::vector<std::uint8_t> encode_png(const Image& image);

/// Writes the image as a PNG file (atomically: a crash leaves no half file).
/// False with `error` filled (one line) when it cannot.
bool write_png(const Image& image, const std::string& path, std::string& error);

}  // namespace player
