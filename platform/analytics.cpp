/*
 * Keeps sent events in memory and, when a path is set, appends each as one JSON line until a write
 * fails. An event holds only views, so send copies its texts into blocks before pushing it, and
 * recycles blocks last. The order matters: store marks a block with the number the event is about
 * to get, and the push may drop old events whose blocks can then be refilled.
 */
#include "platform/analytics.hpp"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
void append_json_string(std::string& out, std::string_view s) {
  out += '"';
  for (char ch : s) {
    // Plain char may be signed; without the cast, bytes from 0x80 up would test below 0x20 and be
    // escaped instead of copied.
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}
}  // namespace

std::string Analytics::to_json(const AnalyticsEvent& e) {
  std::string out = "{\"event\":";
  append_json_string(out, e.name);
  out += ",\"key\":";
  append_json_string(out, e.key);
  out += ",\"value\":";
  append_json_string(out, e.value);
  out += '}';
  return out;
}

IoStatus Analytics::set_file(std::string path) {
  if (!path.empty()) {
    if (IoStatus s = check_output_path(path); !s.ok()) return s;
  }
  path_ = std::move(path);
  failure_.clear();
  return IoStatus::success();
}

Analytics::Analytics() {
  blocks_.reserve(16);
  spare_.reserve(16);
  blocks_.push_back(Block{std::make_unique_for_overwrite<char[]>(kBlock), kBlock, 0, 0});
}

std::string_view Analytics::store(std::string_view text) {
  if (text.empty()) return {};
  const std::uint64_t event = events_.total() + 1;
  if (text.size() > kBlock / 4) {
    // Kept before the block being filled, which stays the newest.
    Block own{std::make_unique_for_overwrite<char[]>(text.size()), text.size(), text.size(), event};
    std::copy(text.begin(), text.end(), own.data.get());
    // Moving blocks within the vector leaves their character arrays in place, so views handed out
    // earlier stay valid.
    blocks_.insert(blocks_.end() - 1, std::move(own));
    return {(blocks_.end() - 2)->data.get(), text.size()};
  }
  // With 16000 of 16384 bytes used, a text of 384 still fits and one of 385 goes to another block.
  if (blocks_.back().size - blocks_.back().used < text.size()) {
    Block b;
    if (!spare_.empty()) {
      b = std::move(spare_.back());
      spare_.pop_back();
    } else {
      b = Block{std::make_unique_for_overwrite<char[]>(kBlock), kBlock, 0, 0};
    }
    b.used = 0;
    blocks_.push_back(std::move(b));
  }
  Block& b = blocks_.back();
  char* at = b.data.get() + b.used;
  std::copy(text.begin(), text.end(), at);
  b.used += text.size();
  b.last_event = event;
  return {at, text.size()};
}

// Scans from the oldest block and stops at the first still needed: with 100 events dropped, a
// block whose last event is 100 goes and one marked 101 stays.
void Analytics::release_blocks() {
  // The newest block stays: it is being filled.
  std::size_t n = 0;
  while (n + 1 < blocks_.size() && blocks_[n].last_event <= events_.dropped()) ++n;
  for (std::size_t i = 0; i < n; ++i) {
    // Only blocks of the common size are reused; the block of a 5000-byte text is freed by the
    // erase below.
    if (blocks_[i].size == kBlock) spare_.push_back(std::move(blocks_[i]));
  }
  blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(n));
}

void Analytics::send(std::string_view name, std::string_view key, std::string_view value) {
  const std::string_view n = store(name), k = store(key), v = store(value);
  events_.push({n, k, v});
  release_blocks();
  if (path_.empty() || lost()) return;
  std::string line = to_json(events_.back());
  line += '\n';
  // A file that lost an event is not a record of the run any more: said once, left as it is.
  if (IoStatus s = append_to_file(path_, line); !s.ok()) {
    failure_ = "analytics events are lost: " + s.message;
  }
}

}  // namespace engine
