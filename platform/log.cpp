#include "platform/log.hpp"

#include <string>

namespace engine {

void Log::write(LogLevel level, std::string_view text) {
  if (capacity_ != 0 && lines_.size() >= capacity_) {
    std::size_t half = lines_.size() / 2;
    // The heap buffers of the dropped lines serve the long lines to come, so a capped log
    // that keeps getting lines settles without allocating.
    const std::size_t inline_room = std::string().capacity();
    for (std::size_t i = 0; i < half; ++i) {
      if (lines_[i].text.capacity() > inline_room) spare_.push_back(std::move(lines_[i].text));
    }
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(half));
    dropped_ += half;
  }
  std::string line;
  if (text.size() > line.capacity() && !spare_.empty()) {
    line = std::move(spare_.back());
    spare_.pop_back();
  }
  line.assign(text);
  if (level == LogLevel::Error) ++errors_;
  lines_.push_back(LogLine{frame_, level, std::move(line)});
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
}

}  // namespace engine

