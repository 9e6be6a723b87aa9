// The PNG writer: images read back pixel for pixel by libpng's reader, compressed, and files
// written atomically or refused in one line.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/player/png.hpp"

namespace {

using player::Image;

// Lets a file's contents, read as text, be compared with the byte vector `encode_png` returns.
std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Rows are packed with no padding, four bytes a pixel, so `rgba` can be compared directly with an
// `Image`'s.
struct Decoded {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// Read back by libpng itself, which checks every chunk's CRC and the zlib stream.
std::optional<Decoded> decode(const std::vector<std::uint8_t>& d) {
  png_image png{};
  // libpng's simplified reader rejects a `png_image` whose version is not set, and needs the other
  // fields zeroed first.
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, d.data(), d.size())) {
    ADD_FAILURE() << "not a PNG: " << png.message;
    return std::nullopt;
  }
  // Has to come between the two read calls: it picks the output layout, and `PNG_IMAGE_SIZE` below
  // works out the buffer size from it.
  png.format = PNG_FORMAT_RGBA;
  Decoded out{png.width, png.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(png))};
  if (!png_image_finish_read(&png, nullptr, out.rgba.data(), 0, nullptr)) {
    ADD_FAILURE() << "cannot decode: " << png.message;
    png_image_free(&png);
    return std::nullopt;
  }
  return out;
}

Image gradient(int w, int h) {
  Image img{w, h, {}};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Each channel follows its own formula, so swapped channels or axes show up: the pixel at
      // (2, 1) is 2, 1, 3, 253. Sides of up to 256 keep every value within a byte.
      img.rgba.insert(img.rgba.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                       static_cast<std::uint8_t>(x ^ y), static_cast<std::uint8_t>(255 - x)});
    }
  }
  return img;
}

TEST(Png, ReadsBackPixelForPixel) {
  struct Case {
    int w, h;
  };
  // Only the 256-wide image reaches x = 255, where alpha is 0; the colour under a fully
  // transparent pixel must survive too.
  for (Case c : {Case{1, 1}, Case{3, 2}, Case{256, 64}, Case{255, 255}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const Image img = gradient(c.w, c.h);
    auto decoded = decode(player::encode_png(img));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, static_cast<std::uint32_t>(c.w));
    EXPECT_EQ(decoded->height, static_cast<std::uint32_t>(c.h));
    EXPECT_EQ(decoded->rgba, img.rgba);
  }
}

TEST(Png, CompressesAScreenSizedFrame) {
  // A frame of flat colour bands, as the game's screens mostly are.
  Image img{1280, 720, {}};
  img.rgba.reserve(1280u * 720u * 4u);
  for (int y = 0; y < 720; ++y) {
    for (int x = 0; x < 1280; ++x) {
      // The sum of the two band numbers runs from 0 to 14, and the cast wraps the last two: 13
      // gives 260, stored as 4, and 14 gives 280, stored as 24.
      const auto band = static_cast<std::uint8_t>((x / 160 + y / 90) * 20);
      img.rgba.insert(img.rgba.end(), {band, static_cast<std::uint8_t>(255 - band), 90, 255});
    }
  }
  const std::vector<std::uint8_t> png = player::encode_png(img);
  // The raw frame is 3,686,400 bytes, so the file must stay under 184,320.
  EXPECT_LT(png.size(), img.rgba.size() / 20);
  auto decoded = decode(png);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->rgba, img.rgba);
}

TEST(Png, RefusesImagesThatDoNotAddUp) {
  EXPECT_TRUE(player::encode_png(Image{}).empty());
  // Zero pixels need zero bytes, so the data length agrees here and only the zero width is wrong.
  EXPECT_TRUE(player::encode_png(Image{0, 5, {}}).empty());
  // A 2x2 image needs 16 bytes; this is one short.
  EXPECT_TRUE(player::encode_png(Image{2, 2, std::vector<std::uint8_t>(15)}).empty());
  EXPECT_TRUE(player::encode_png(Image{-1, 1, std::vector<std::uint8_t>(4)}).empty());
}

TEST(Png, PixelReadsOutsideTheImageAreTransparentBlack) {
  const Image img = gradient(4, 3);
  EXPECT_EQ(img.pixel(2, 1), (2u << 24) | (1u << 16) | (3u << 8) | 253u);
  // One step past each edge. Column 4 of row 0 would land on the first pixel of row 1 if only the
  // flat index were checked.
  for (auto [x, y] : {std::pair{-1, 0}, std::pair{4, 0}, std::pair{0, 3}, std::pair{0, -1}}) {
    EXPECT_EQ(img.pixel(x, y), 0u);
  }
}

TEST(Png, WritesAFileOrSaysWhyNot) {
  const auto dir = std::filesystem::temp_directory_path() / ("farmcart-png-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "shot.png").string();
  std::string error;
  ASSERT_TRUE(player::write_png(gradient(8, 8), path, error)) << error;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Encoding the same image twice must give the same bytes for this to hold.
  EXPECT_EQ(bytes(text.str()), player::encode_png(gradient(8, 8)));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  // A temp file left by a run that was killed mid-write does not stop the next screenshot.
  std::ofstream(path + ".tmp") << "left over";
  std::ofstream(path + ".tmp-" + std::to_string(getpid()) + "-1") << "left over";
  EXPECT_TRUE(player::write_png(gradient(4, 4), path, error)) << error;
  // Both planted files go before the count, so it sees only the screenshot and whatever the writer
  // itself left.
  std::filesystem::remove(path + ".tmp");
  std::filesystem::remove(path + ".tmp-" + std::to_string(getpid()) + "-1");
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u) << "no temp file of its own is left";

  // A folder where the file should go, and an empty image.
  EXPECT_FALSE(player::write_png(gradient(8, 8), dir.string(), error));
  EXPECT_FALSE(error.empty());
  // Clears the folder failure's message, so the text checked below can only come from the empty
  // image.
  error.clear();
  EXPECT_FALSE(player::write_png(Image{}, path, error));
  EXPECT_NE(error.find("0x0"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

}  // namespace
