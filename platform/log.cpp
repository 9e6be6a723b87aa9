#include "platform/log.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/sanitizer.hpp"

namespace engine {

void Log::set_capacity(std::size_t lines) {
  capacity_ = lines;
  if (lines == 0) return;
  // Room for every line up front, so a log filling its tail never grows in the middle of a game:
  // the lines, the block being filled and one spare for when it is full (a block holds about
  // 25,000 lines of ten bytes), and the block lists.
  lines_.reserve(lines);
  blocks_.reserve(kReservedBlocks);
  spare_.reserve(kReservedBlocks);
  if (kAddressSanitizer) return;
  for (std::size_t have = blocks_.size() + spare_.size(); have < 2; ++have) {
    spare_.push_back(Block{std::make_unique_for_overwrite<char[]>(kBlock), kBlock, 0, 0});
  }
}

std::string_view Log::store(std::string_view text, std::string_view more) {
  const std::size_t size = text.size() + more.size();
  if (size == 0) return {};
  if (blocks_.empty() || blocks_.back().size - blocks_.back().used < size) {
    Block b;
    if (size <= kBlock && !spare_.empty()) {
      b = std::move(spare_.back());
      spare_.pop_back();
    } else {
      b.size = std::max(kBlock, size);
      b.data = std::make_unique_for_overwrite<char[]>(b.size);
    }
    b.used = 0;
    blocks_.push_back(std::move(b));
  }
  Block& b = blocks_.back();
  char* at = b.data.get() + b.used;
  std::copy(more.begin(), more.end(), std::copy(text.begin(), text.end(), at));
  b.used += size;
  b.last_line = mark() + 1;
  return {at, size};
}

void Log::release_blocks() {
  // A block whose every line has been dropped goes back to the spares (a block of a long line
  // of its own is freed); the newest block stays, it is being filled.
  std::size_t n = 0;
  while (n + 1 < blocks_.size() && blocks_[n].last_line <= dropped_) ++n;
  for (std::size_t i = 0; i < n; ++i) {
    if (blocks_[i].size == kBlock && !kAddressSanitizer) spare_.push_back(std::move(blocks_[i]));
  }
  blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(n));
}

void Log::write(LogLevel level, std::string_view text) { add(level, text, {}); }

void Log::info(std::string_view first, std::string_view second) {
  add(LogLevel::Info, first, second);
}

void Log::add(LogLevel level, std::string_view text, std::string_view more) {
  if (capacity_ != 0 && lines_.size() >= capacity_) {
    std::size_t half = lines_.size() / 2;
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(half));
    dropped_ += half;
    release_blocks();
  }
  if (level == LogLevel::Error) ++errors_;
  const std::string_view kept = store(text, more);
  lines_.push_back(LogLine{frame_, level, kept});
  if (sink_) sink_(lines_.back());
}

void Log::error_repeating(std::string_view place, std::string_view text) {
  std::string key;
  key.reserve(place.size() + 1 + text.size());
  key.append(place).append(1, '\n').append(text);
  auto [it, fresh] = repeats_.try_emplace(std::move(key));
  Repeat& r = it->second;
  if (!fresh) {
    r.last_frame = frame_;
    ++r.suppressed;
    return;
  }
  r.text = std::string(text);
  r.last_frame = frame_;
  write(LogLevel::Error, text);
}

void Log::end_frame(std::int64_t frame) {
  // A run is over when its error did not come back in this frame.
  for (auto it = repeats_.begin(); it != repeats_.end();) {
    Repeat& r = it->second;
    if (r.last_frame < frame) {
      if (r.suppressed > 0) {
        write(LogLevel::Error,
              r.text + " (repeated " + std::to_string(r.suppressed) + " more times)");
      }
      it = repeats_.erase(it);
    } else {
      ++it;
    }
  }
}

std::vector<LogLine> Log::lines_since(std::size_t mark) const {
  std::size_t first = mark > dropped_ ? mark - dropped_ : 0;
  if (first >= lines_.size()) return {};
  return {lines_.begin() + static_cast<std::ptrdiff_t>(first), lines_.end()};
}

bool Log::contains_since(std::size_t mark, std::string_view text) const {
  std::size_t first = mark > dropped_ ? mark - dropped_ : 0;
  for (std::size_t i = first; i < lines_.size(); ++i) {
    if (lines_[i].text.find(text) != std::string::npos) return true;
  }
  return false;
}

void Log::clear() {
  dropped_ += lines_.size();
  lines_.clear();
  release_blocks();
}

}  // namespace engine

