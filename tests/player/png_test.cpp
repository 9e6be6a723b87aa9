// The PNG writer: checksums against published values, and files read back by a small
// independent reader (chunk CRCs, stored deflate blocks, Adler-32, scanlines).

#include <gtest/gtest.h>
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
#include "platform/checksum.hpp"

namespace {

using player::Image;

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A bitwise CRC-32, written apart from the writer's table version.
std::uint32_t slow_crc(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // The bracket is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only when a one bit is shifted out.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// Reads four bytes, most significant first: 00 00 01 00 gives 256. There is no bounds check, so
// callers must know that at + 3 lies inside the data.
std::uint32_t be32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) |
         std::uint32_t{d[at + 3]};
}

// What decode() found: the header fields, the chunk types in file order, the number of deflate
// blocks, and the pixels with the filter bytes taken out.
struct Decoded {
  std::uint32_t width = 0, height = 0;
  int bit_depth = 0, color_type = 0;
  std::vector<std::string> chunks;
  std::size_t stored_blocks = 0;
  std::vector<std::uint8_t> rgba;
};

// Reads the PNG subset the writer makes; fails the test (and returns nullopt) on anything else.
std::optional<Decoded> decode(const std::vector<std::uint8_t>& d) {
  const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The size is tested first because std::equal would read eight bytes whatever the length.
  if (d.size() < 8 || !std::equal(signature, signature + 8, d.begin())) {
    ADD_FAILURE() << "no PNG signature";
    return std::nullopt;
  }
  Decoded out;
  std::vector<std::uint8_t> z;
  std::size_t at = 8;
  // A chunk takes at least 12 bytes: length, type and CRC, four each. Fewer bytes left over end
  // the loop and are reported by the check after it.
  while (at + 12 <= d.size()) {
    const std::uint32_t len = be32(d, at);
    if (at + 12 + len > d.size()) {
      ADD_FAILURE() << "chunk runs past the end";
      return std::nullopt;
    }
    const std::string type(d.begin() + static_cast<std::ptrdiff_t>(at + 4), d.begin() + static_cast<std::ptrdiff_t>(at + 8));
    // The CRC covers the type and the data but not the length field, hence the start at + 4 and
    // the 4 + len bytes.
    EXPECT_EQ(be32(d, at + 8 + len), slow_crc(d.data() + at + 4, 4 + len)) << "CRC of " << type;
    const auto* data = d.data() + at + 8;
    if (type == "IHDR") {
      out.width = be32(d, at + 8);
      out.height = be32(d, at + 12);
      out.bit_depth = data[8];
      out.color_type = data[9];
      // Bytes 10 to 12 of the header are the compression method, filter method and interlace flag;
      // zero for the last means no interlacing.
      EXPECT_EQ(data[10], 0);
      EXPECT_EQ(data[11], 0);
      EXPECT_EQ(data[12], 0);
    } else if (type == "IDAT") {
      // The data of all IDAT chunks forms one zlib stream, so it is joined before any of it is
      // parsed.
      z.insert(z.end(), data, data + len);
    }
    out.chunks.push_back(type);
    at += 12 + len;
  }
  EXPECT_EQ(at, d.size()) << "bytes after the last chunk";
  // Six bytes are the zlib wrapper alone: a two-byte header and a four-byte Adler-32.
  if (z.size() < 6) {
    ADD_FAILURE() << "no image data";
    return std::nullopt;
  }
  // The two header bytes, read as a big-endian number, must be a multiple of 31: 0x78 0x01 is
  // 30721 = 31 * 991.
  EXPECT_EQ((unsigned{z[0]} * 256u + unsigned{z[1]}) % 31u, 0u) << "zlib header check bits";
  EXPECT_EQ(z[0] & 0x0F, 8) << "deflate";
  std::vector<std::uint8_t> raw;
  std::size_t p = 2;
  for (bool last = false; !last;) {
    // A stored block opens with five bytes: one for the flags, two for the length and two for its
    // complement.
    if (p + 5 > z.size()) {
      ADD_FAILURE() << "deflate stream cut short";
      return std::nullopt;
    }
    // Bit 0 marks the final block and ends the loop. The next two bits are the block type, 0 for
    // stored, and the rest is padding up to the byte boundary.
    last = (z[p] & 1) != 0;
    EXPECT_EQ(z[p] >> 1, 0) << "only stored blocks are expected";
    const unsigned n = unsigned{z[p + 1]} | (unsigned{z[p + 2]} << 8);
    const unsigned nn = unsigned{z[p + 3]} | (unsigned{z[p + 4]} << 8);
    EXPECT_EQ(n ^ 0xFFFFu, nn);
    p += 5;
    raw.insert(raw.end(), z.begin() + static_cast<std::ptrdiff_t>(p), z.begin() + static_cast<std::ptrdiff_t>(p + n));
    p += n;
    ++out.stored_blocks;
  }
  // After the final block only the four checksum bytes may remain.
  EXPECT_EQ(p + 4, z.size());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : raw) {
    // Reducing at every byte keeps both sums below 65521, so neither can overflow 32 bits. The
    // checksum is taken over the unpacked bytes, filter bytes included.
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(be32(z, p), (b << 16) | a) << "Adler-32";
  const std::size_t row = std::size_t{out.width} * 4;
  // Each row is preceded by one filter byte: a 3x2 image needs (12 + 1) * 2 = 26 bytes.
  if (raw.size() != (row + 1) * out.height) {
    ADD_FAILURE() << "scanline data is " << raw.size() << " bytes";
    return std::nullopt;
  }
  for (std::size_t y = 0; y < out.height; ++y) {
    // Filter 0 leaves the row as it is, so its bytes can be copied straight out as pixels.
    EXPECT_EQ(raw[y * (row + 1)], 0) << "filter of row " << y;
    const auto* line = raw.data() + y * (row + 1) + 1;
    out.rgba.insert(out.rgba.end(), line, line + row);
  }
  return out;
}

// Gives the four channels different patterns, so swapped channels, rows or columns show up in a
// comparison. The casts keep the low eight bits, so values repeat from 256 on.
Image gradient(int w, int h) {
  Image img{w, h, {}};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      img.rgba.insert(img.rgba.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                       static_cast<std::uint8_t>(x ^ y), static_cast<std::uint8_t>(255 - x)});
    }
  }
  return img;
}

TEST(Checksums, MatchPublishedValues) {
  EXPECT_EQ(engine::crc32(bytes("123456789")), 0xCBF43926u);
  EXPECT_EQ(engine::crc32(std::string_view{}), 0u);
  EXPECT_EQ(player::adler32(bytes("Wikipedia")), 0x11E60398u);
  EXPECT_EQ(player::adler32({}), 1u);
  // Both continue across pieces as over the whole.
  EXPECT_EQ(engine::crc32(bytes("6789"), engine::crc32(bytes("12345"))), 0xCBF43926u);
  // The second argument is the checksum so far, which lets a caller feed the data in pieces.
  EXPECT_EQ(player::adler32(bytes("pedia"), player::adler32(bytes("Wiki"))), 0x11E60398u);
}

TEST(Checksums, AdlerStaysExactOverLongRuns) {
  // Long enough to need the periodic reduction of the sums.
  std::vector<std::uint8_t> data(100000, 0xFF);
  // The expected value reduces after every byte. Without any reduction, b would pass 32 bits after
  // roughly 5,800 bytes of 0xFF.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : data) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(player::adler32(data), (b << 16) | a);
}

TEST(Png, ReadsBackPixelForPixel) {
  struct Case {
    int w, h;
    std::size_t blocks;  // stored blocks of at most 65535 bytes
  };
  // Block counts follow from the scanline bytes: 256x64 has 1025 * 64 = 65600, just over one
  // block, and 255x255 has 1021 * 255 = 260355, which needs four.
  for (Case c : {Case{1, 1, 1}, Case{3, 2, 1}, Case{256, 64, 2}, Case{255, 255, 4}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const Image img = gradient(c.w, c.h);
    auto decoded = decode(player::encode_png(img));
    // Stops here when decoding failed, since the lines below dereference the optional.
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, static_cast<std::uint32_t>(c.w));
    EXPECT_EQ(decoded->height, static_cast<std::uint32_t>(c.h));
    EXPECT_EQ(decoded->bit_depth, 8);
    EXPECT_EQ(decoded->color_type, 6);
    // Even when the data needs several stored blocks, they all sit in a single IDAT chunk.
    EXPECT_EQ(decoded->chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ(decoded->stored_blocks, c.blocks);
    EXPECT_EQ(decoded->rgba, img.rgba);
  }
}

// An empty result is how encode_png refuses. The third case is one byte short of 2 * 2 * 4 = 16.
TEST(Png, RefusesImagesThatDoNotAddUp) {
  EXPECT_TRUE(player::encode_png(Image{}).empty());
  EXPECT_TRUE(player::encode_png(Image{0, 5, {}}).empty());
  EXPECT_TRUE(player::encode_png(Image{2, 2, std::vector<std::uint8_t>(15)}).empty());
  EXPECT_TRUE(player::encode_png(Image{-1, 1, std::vector<std::uint8_t>(4)}).empty());
}

TEST(Png, PixelReadsOutsideTheImageAreTransparentBlack) {
  const Image img = gradient(4, 3);
  // At (2, 1) gradient() gives red 2, green 1, blue 2 ^ 1 = 3 and alpha 255 - 2 = 253.
  EXPECT_EQ(img.pixel(2, 1), (2u << 24) | (1u << 16) | (3u << 8) | 253u);
  // One step past each side. An unchecked row-major index would turn (4, 0) into the valid pixel
  // (0, 1).
  for (auto [x, y] : {std::pair{-1, 0}, std::pair{4, 0}, std::pair{0, 3}, std::pair{0, -1}}) {
    EXPECT_EQ(img.pixel(x, y), 0u);
  }
}

TEST(Png, WritesAFileOrSaysWhyNot) {
  // The process id in the folder name keeps test processes running side by side out of each
  // other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("farmcart-png-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "shot.png").string();
  std::string error;
  ASSERT_TRUE(player::write_png(gradient(8, 8), path, error)) << error;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(bytes(text.str()), player::encode_png(gradient(8, 8)));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  // A temp file left by a run that was killed mid-write does not stop the next screenshot.
  std::ofstream(path + ".tmp") << "left over";
  // The stream is a temporary, so the file is written and closed before the next statement runs.
  std::ofstream(path + ".tmp-" + std::to_string(getpid()) + "-1") << "left over";
  EXPECT_TRUE(player::write_png(gradient(4, 4), path, error)) << error;
  // The planted files go first, so the count below sees only shot.png and whatever write_png left
  // behind.
  std::filesystem::remove(path + ".tmp");
  std::filesystem::remove(path + ".tmp-" + std::to_string(getpid()) + "-1");
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u) << "no temp file of its own is left";

  // A folder where the file should go, and an empty image.
  EXPECT_FALSE(player::write_png(gradient(8, 8), dir.string(), error));
  EXPECT_FALSE(error.empty());
  // Cleared so that the size found in the message must come from the next call.
  error.clear();
  EXPECT_FALSE(player::write_png(Image{}, path, error));
  EXPECT_NE(error.find("0x0"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

}  // namespace
