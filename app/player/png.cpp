/*
 * Turns an RGBA image into the bytes of a PNG file and, when asked, puts them on disk. Pixels pass
 * through three wrappers in turn: scanlines with a filter byte, a zlib stream of stored blocks
 * closed by an Adler-32, and PNG chunks closed by a CRC-32. An empty result is the encoder's only
 * failure sign, and the file writer turns it into an error message.
 */
#include "app/player/png.hpp"

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>

#include "platform/checksum.hpp"
#include "platform/file_io.hpp"

namespace player {

namespace {

// The shifts put the highest byte first whatever the machine's byte order: 1280 (0x00000500)
// becomes 00 00 05 00.
void put_u32_be(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// Taking the type as an array of 5 lets only four-letter literals compile; the terminating zero is
// not written.
void put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5],
               std::span<const std::uint8_t> data) {
  put_u32_be(out, static_cast<std::uint32_t>(data.size()));
  // An index, not a pointer, because the insertions below may reallocate the vector.
  const std::size_t type_at = out.size();
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(type[i]));
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the type and the data, not the length.
  std::span<const std::uint8_t> covered(out.data() + type_at, 4 + data.size());
  // The checksum is computed before the call appends anything, so growth of the vector cannot
  // invalidate the span it reads.
  put_u32_be(out, engine::crc32(covered));
}

}  // namespace

// Keeps two running sums: a adds the bytes, b adds a after each byte, which makes the result
// depend on byte order. From 1, the single byte 97 gives a = 98 and b = 98, so 0x00620062. Passing
// an earlier result as the seed splits back into both sums, so data can be summed in pieces.
std::uint32_t adler32(std::span<const std::uint8_t> data, std::uint32_t adler) {
  constexpr std::uint32_t kMod = 65521;
  std::uint32_t a = adler & 0xFFFFu, b = adler >> 16;
  // 5552 bytes is the most that can be summed before the 32-bit sums could overflow.
  std::size_t i = 0;
  while (i < data.size()) {
    const std::size_t end = std::min(data.size(), i + 5552);
    for (; i < end; ++i) {
      a += data[i];
      b += a;
    }
    a %= kMod;
    b %= kMod;
  }
  return (b << 16) | a;
}

std::uint32_t Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)) * 4;
  // A buffer shorter than width and height promise gives 0 instead of a read past its end. In an
  // image 3 wide, pixel (1, 2) starts at (2 * 3 + 1) * 4 = 28.
  if (at + 4 > rgba.size()) return 0;
  return (std::uint32_t{rgba[at]} << 24) | (std::uint32_t{rgba[at + 1]} << 16) |
         (std::uint32_t{rgba[at + 2]} << 8) | std::uint32_t{rgba[at + 3]};
}

std::vector<std::uint8_t> encode_png(const Image& image) {
  if (image.width <= 0 || image.height <= 0) return {};
  const std::size_t w = static_cast<std::size_t>(image.width);
  const std::size_t h = static_cast<std::size_t>(image.height);
  const std::size_t row = w * 4;
  if (image.rgba.size() != row * h) return {};
  // Each scanline is its filter byte (0, none) and the pixels.
  const std::size_t raw_size = (row + 1) * h;
  // This bound keeps the whole zlib stream, block headers included, within the chunk's 32-bit
  // length field.
  if (raw_size > std::numeric_limits<std::uint32_t>::max() / 2) return {};

  std::vector<std::uint8_t> raw;
  raw.reserve(raw_size);
  for (std::size_t y = 0; y < h; ++y) {
    raw.push_back(0);
    const auto* line = image.rgba.data() + y * row;
    raw.insert(raw.end(), line, line + row);
  }

  // zlib stream: header (deflate, 32K window, no dictionary, check bits), stored blocks of at
  // most 65535 bytes, then the Adler-32 of the raw data.
  std::vector<std::uint8_t> z;
  // Room for 5 header bytes per full block, plus 16 for the last block's header, the zlib header
  // and the checksum. A 2x2 image has 18 raw bytes and a stream of 2 + 5 + 18 + 4 = 29.
  z.reserve(raw_size + raw_size / 65535 * 5 + 16);
  z.push_back(0x78);
  z.push_back(0x01);
  std::size_t at = 0;
  do {
    // A stored block's length field has 16 bits, hence the limit. 70000 raw bytes make a block of
    // 65535 with flag 0, then one of 4465 with flag 1.
    const std::size_t len = std::min<std::size_t>(65535, raw_size - at);
    const bool last = at + len == raw_size;
    z.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
    const auto n = static_cast<std::uint16_t>(len);
    // Deflate wants the length followed by its complement, both low byte first, unlike the
    // big-endian numbers elsewhere in the file: 18 is written 12 00 ED FF.
    const auto nn = static_cast<std::uint16_t>(~n);
    z.push_back(static_cast<std::uint8_t>(n & 0xFFu));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(nn & 0xFFu));
    z.push_back(static_cast<std::uint8_t>(nn >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
             raw.begin() + static_cast<std::ptrdiff_t>(at + len));
    at += len;
  } while (at < raw_size);
  put_u32_be(z, adler32(raw));

  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  put_u32_be(ihdr, static_cast<std::uint32_t>(w));
  put_u32_be(ihdr, static_cast<std::uint32_t>(h));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filter, no interlace
  // PNG requires the header chunk first and the end chunk last.
  put_chunk(out, "IHDR", ihdr);
  put_chunk(out, "IDAT", z);
  put_chunk(out, "IEND", {});
  return out;
}

bool write_png(const Image& image, const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "no file name for the PNG";
    return false;
  }
  std::vector<std::uint8_t> bytes = encode_png(image);
  // An encoded image has at least its signature, so no bytes can only mean a refusal.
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
