/*
 * Turns a tightly packed RGBA image into PNG bytes in memory and saves those bytes through the
 * engine's file layer. write_png relies on encode_png, whose empty result stands for failure, so
 * nothing reaches the disk unless the whole image was encoded.
 */
#include "app/player/png.hpp"

#include <png.h>

#include <cstddef>
#include <string_view>

#include "platform/file_io.hpp"

namespace player {

std::uint32_t Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  // In an image 4 wide, pixel (2, 1) starts at byte (1 * 4 + 2) * 4 = 24. The widening comes
  // before the multiplication, so a large image does not overflow int.
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)) * 4;
  if (at + 4 > rgba.size()) return 0;
  return (std::uint32_t{rgba[at]} << 24) | (std::uint32_t{rgba[at + 1]} << 16) |
         (std::uint32_t{rgba[at + 2]} << 8) | std::uint32_t{rgba[at + 3]};
}

std::vector<std::uint8_t> encode_png(const Image& image) {
  if (image.width <= 0 || image.height <= 0) return {};
  const auto w = static_cast<std::size_t>(image.width);
  const auto h = static_cast<std::size_t>(image.height);
  // libpng gets a bare pointer with no length, so the buffer must hold exactly what the size
  // promises: 16 bytes for 2x2.
  if (image.rgba.size() != w * h * 4) return {};

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(w);
  png.height = static_cast<png_uint_32>(h);
  png.format = PNG_FORMAT_RGBA;
  // First ask how big the file is, then write it in one go.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr)) {
    png_image_free(&png);
    return {};
  }
  std::vector<std::uint8_t> out(size);
  const bool ok =
      png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), 0, nullptr) != 0;
  png_image_free(&png);
  if (!ok) return {};
  // The second call sets size to the bytes it wrote.
  out.resize(size);
  return out;
}

bool write_png(const Image& image, const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "no file name for the PNG";
    return false;
  }
  std::vector<std::uint8_t> bytes = encode_png(image);
  if (bytes.empty()) {
    error = "cannot encode a " + std::to_string(image.width) + "x" + std::to_string(image.height) +
            " image";
    return false;
  }
  std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  engine::IoStatus status = engine::write_file_atomically(engine::PosixFileSystem::instance(),
                                                          path, data);
  if (!status.ok()) {
    error = status.message;
    return false;
  }
  return true;
}

}  // namespace player
