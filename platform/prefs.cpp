// File format (version 1), all integers little-endian:
//
//   offset  size  field
//   0       8     magic "FARMPREF"
//   8       4     format version, 1
//   12      4     number of entries
//   16      4     body length in bytes (the entries)
//   20      n     entries, sorted by key:
//                   1 byte type (1 = int, 2 = float, 3 = text)
//                   4 bytes key length, then the key's bytes
//                   int:   4 bytes, two's complement
//                   float: 4 bytes, the IEEE-754 bits as stored (NaN payloads kept)
//                   text:  4 bytes length, then the bytes (anything, NUL included)
//   20+n    4     CRC-32 (IEEE 802.3) of every byte before it
//
// The length and the checksum catch truncation, zeroed or flipped bytes and trailing junk.
// A file that fails any check is moved aside to "<path>.corrupt-<n>" and the store starts
// empty. Saves go to "<path>.tmp-<pid>-<n>" and are renamed over the file once synced; the
// copy that holds the lock removes such files left by a copy that died in the middle of a save.

#include "platform/prefs.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/checksum.hpp"
#include "platform/sanitizer.hpp"

namespace engine {

namespace {

constexpr std::string_view kMagic = "FARMPREF";
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderBytes = 20;
constexpr std::size_t kTrailerBytes = 4;
constexpr int kMaxRetryFrames = 512;
constexpr int kMaxAsideNames = 100000;

enum class Tag : std::uint8_t { Int = 1, Float = 2, Text = 3 };

void put_u32(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<char>(static_cast<std::uint8_t>(v >> shift)));
  }
}

std::uint32_t get_u32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
  }
  return v;
}

// Reads entries from a checked body; each read fails rather than run past the end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool u8(std::uint8_t& v) {
    if (bytes_.size() - at_ < 1) return false;
    v = static_cast<std::uint8_t>(bytes_[at_++]);
    return true;
  }
  bool u32(std::uint32_t& v) {
    if (bytes_.size() - at_ < 4) return false;
    v = get_u32(bytes_, at_);
    at_ += 4;
    return true;
  }
  bool text(std::string& v) {
    std::uint32_t n = 0;
    if (!u32(n) || bytes_.size() - at_ < n) return false;
    v.assign(bytes_.substr(at_, n));
    at_ += n;
    return true;
  }
  bool done() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::string default_prefs_path() {
  // XDG says relative values are to be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/farmcart/prefs.dat";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') {
    return std::string(home) + "/.local/share/farmcart/prefs.dat";
  }
  return {};
}

namespace detail {

NodeFreeList::~NodeFreeList() {
  while (head) ::operator delete(std::exchange(head, head->next));
}

void* NodeFreeList::take(std::size_t bytes) {
  if (head && bytes == size) return std::exchange(head, head->next);
  return ::operator new(bytes);
}

void NodeFreeList::give(void* node, std::size_t bytes) noexcept {
  if (size == 0) size = bytes;
  if (bytes != size || kAddressSanitizer) {
    ::operator delete(node);
    return;
  }
  head = ::new (node) Free{head};
}

}  // namespace detail

void Prefs::reserve_keys() {
  key_blocks_.reserve(8);
  key_blocks_.push_back(std::make_unique_for_overwrite<char[]>(kKeyBlock));
  key_texts_.reserve(4 * kReservedKeys);
  // Nodes made and given back at once: the free list keeps them for the keys to come.
  static constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int i = 0; i < kReservedKeys; ++i) {
    values_.emplace(kDigits.substr(static_cast<std::size_t>(i), 1), std::int32_t{0});
  }
  values_.clear();
}

std::string_view Prefs::key_text(std::string_view key) {
  auto at = std::lower_bound(key_texts_.begin(), key_texts_.end(), key);
  if (at != key_texts_.end() && *at == key) return *at;
  if (kKeyBlock - key_block_used_ < key.size()) {
    // A key longer than a block gets one of its own; the last block stays the one filled.
    if (key.size() > kKeyBlock / 4) {
      key_blocks_.insert(key_blocks_.end() - 1, std::make_unique_for_overwrite<char[]>(key.size()));
      char* own = (key_blocks_.end() - 2)->get();
      std::copy(key.begin(), key.end(), own);
      return *key_texts_.insert(at, std::string_view(own, key.size()));
    }
    key_blocks_.push_back(std::make_unique_for_overwrite<char[]>(kKeyBlock));
    key_block_used_ = 0;
  }
  char* text = key_blocks_.back().get() + key_block_used_;
  std::copy(key.begin(), key.end(), text);
  key_block_used_ += key.size();
  return *key_texts_.insert(at, std::string_view(text, key.size()));
}

Prefs::Prefs(MemoryOnly, ErrorSink errors) : errors_(std::move(errors)) { reserve_keys(); }

Prefs::Prefs(std::string path, ErrorSink errors, FileSystem& files)
    : path_(std::move(path)), errors_(std::move(errors)), files_(&files) {
  reserve_keys();
  if (path_.empty()) return;
  take_lock();
  load();
}

bool Prefs::take_lock() {
  if (lock_) return true;
  if (in_use_elsewhere_) return false;
  // Named after the file the path leads to, not the path: two copies through different names
  // of one store (a link, a linked folder) take the same lock.
  IoStatus s = files_->lock(files_->resolve_links(path_) + ".lock", lock_);
  if (s.ok() && lock_) {
    remove_stale_temp_files();
    return true;
  }
  if (s.code == EWOULDBLOCK) {
    in_use_elsewhere_ = true;
    report("prefs: " + path_ + " is in use by another copy of the game; this one plays on with " +
           "what it read and saves nothing");
    return false;
  }
  return true;  // no lock to be had here (a missing folder, a file system without locks)
}

void Prefs::remove_stale_temp_files() {
  // Holding the lock, no other copy saves here: every "<file>.tmp-<pid>-<n>" is a leftover.
  const std::string target = files_->resolve_links(path_);
  const std::size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string prefix = target.substr(folder.size()) + ".tmp-";
  std::vector<std::string> names;
  if (!files_->list_directory(parent_directory(target), names).ok()) return;
  for (const std::string& name : names) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    // Only our own pattern, digits-digits; anything else there is not ours to judge.
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    const std::size_t dash = rest.find('-');
    auto digits = [](std::string_view t) {
      return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (dash == std::string_view::npos || !digits(rest.substr(0, dash)) ||
        !digits(rest.substr(dash + 1))) {
      continue;
    }
    // And only what a save could have left: a regular file of ours within the size cap,
    // never a link, folder or device someone put there under that name.
    const FileInfo info = files_->inspect(folder + name, false);
    if (info.kind != FileInfo::Kind::Unknown &&
        (info.kind != FileInfo::Kind::Regular || !info.ours || info.size > max_file_bytes)) {
      continue;
    }
    files_->remove(folder + name);
  }
}

std::int32_t Prefs::get_int(std::string_view key, std::int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* v = std::get_if<std::int32_t>(&it->second);
  return v != nullptr ? *v : fallback;
}

float Prefs::get_float(std::string_view key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* v = std::get_if<FloatBits>(&it->second);
  return v != nullptr ? std::bit_cast<float>(v->bits) : fallback;
}

std::string Prefs::get_string(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  const auto* v = std::get_if<std::string>(&it->second);
  return v != nullptr ? *v : std::string(fallback);
}

void Prefs::set_int(std::string_view key, std::int32_t value) { put(key, Value(value)); }

void Prefs::set_float(std::string_view key, float value) {
  put(key, Value(FloatBits{std::bit_cast<std::uint32_t>(value)}));
}

void Prefs::set_string(std::string_view key, std::string_view value) {
  put(key, Value(std::in_place_type<std::string>, value));
}

bool Prefs::has_key(std::string_view key) const { return values_.find(key) != values_.end(); }

void Prefs::delete_key(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void Prefs::delete_all() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

void Prefs::put(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(key_text(key), std::move(value));
  } else if (it->second == value) {
    return;  // games often re-set the same value every frame; that is no reason to write
  } else {
    it->second = std::move(value);
  }
  dirty_ = true;
}

void Prefs::report(std::string_view line) const {
  if (errors_) {
    errors_(line);
  } else {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
}

namespace {

std::optional<std::string> too_long(std::size_t n) {
  if (n > 0xFFFFFFFFu) return "an entry is longer than 4 GiB";
  return std::nullopt;
}

}  // namespace

bool Prefs::save() {
  if (memory_only()) {
    dirty_ = false;
    return true;
  }
  auto fail = [&](std::string_view why) {
    // A fault that lasts (a full disk) is said once, not at every retry; the line on
    // success tells that it has passed.
    if (failed_saves_ == 0) report("prefs: could not save " + path_ + ": " + std::string(why));
    ++failed_saves_;
    frames_until_retry_ = failed_saves_ >= 10 ? kMaxRetryFrames : (1 << failed_saves_);
    return false;
  };

  // Both were reported once already; the values stay in memory, still unsaved.
  if (unreadable_path_ || in_use_elsewhere_) return false;
  if (!lock_) {
    if (files_->inspect(path_, false).kind != FileInfo::Kind::Link) {
      files_->create_directories(parent_directory(path_));
    }
    if (!take_lock()) return false;
  }

  if (blocked_by_corrupt_file_) {
    std::string aside;
    IoStatus s = move_to_free_aside_name(aside);
    if (!s.ok() && s.code != ENOENT) {
      return fail("the unreadable file there could not be moved aside (" + s.message + ")");
    }
    blocked_by_corrupt_file_ = false;
  }

  std::string bytes;
  bytes.append(kMagic);
  put_u32(bytes, kVersion);
  put_u32(bytes, static_cast<std::uint32_t>(values_.size()));
  put_u32(bytes, 0);  // body length, patched below
  for (const auto& [key, value] : values_) {
    if (auto e = too_long(key.size())) return fail(*e);
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      bytes.push_back(static_cast<char>(Tag::Int));
      put_u32(bytes, static_cast<std::uint32_t>(key.size()));
      bytes.append(key);
      put_u32(bytes, static_cast<std::uint32_t>(*i));
    } else if (const auto* f = std::get_if<FloatBits>(&value)) {
      bytes.push_back(static_cast<char>(Tag::Float));
      put_u32(bytes, static_cast<std::uint32_t>(key.size()));
      bytes.append(key);
      put_u32(bytes, f->bits);
    } else {
      const auto& text = std::get<std::string>(value);
      if (auto e = too_long(text.size())) return fail(*e);
      bytes.push_back(static_cast<char>(Tag::Text));
      put_u32(bytes, static_cast<std::uint32_t>(key.size()));
      bytes.append(key);
      put_u32(bytes, static_cast<std::uint32_t>(text.size()));
      bytes.append(text);
    }
    // A file load() would refuse must never replace a good one.
    if (bytes.size() + kTrailerBytes > max_file_bytes) {
      return fail("the store is larger than " + std::to_string(max_file_bytes) + " bytes");
    }
  }
  std::string body_length;
  put_u32(body_length, static_cast<std::uint32_t>(bytes.size() - kHeaderBytes));
  bytes.replace(16, 4, body_length);
  put_u32(bytes, crc32(bytes));

  // A link is written through: its target gets the new file, the link stays. The folders of
  // the path given are made (a first run), never those of a link's target.
  const std::string target = files_->resolve_links(path_);
  if (files_->inspect(path_, false).kind != FileInfo::Kind::Link) {
    if (IoStatus s = files_->create_directories(parent_directory(path_)); !s.ok()) return fail(s.message);
  }
  if (IoStatus s = write_file_atomically(*files_, target, bytes); !s.ok()) return fail(s.message);
  if (failed_saves_ > 0) {
    report("prefs: saved " + path_ + " after " + std::to_string(failed_saves_) +
           (failed_saves_ == 1 ? " failed attempt" : " failed attempts"));
  }
  dirty_ = false;
  failed_saves_ = 0;
  frames_until_retry_ = 0;
  return true;
}

bool Prefs::save_if_dirty() {
  if (!dirty_) return true;
  if (frames_until_retry_ > 0) {
    --frames_until_retry_;
    return false;
  }
  return save();
}

IoStatus Prefs::move_to_free_aside_name(std::string& aside) {
  for (int n = 1; n <= kMaxAsideNames; ++n) {
    aside = path_ + ".corrupt-" + std::to_string(n);
    if (files_->exists(aside)) continue;
    IoStatus s = files_->rename_no_replace(path_, aside);
    if (s.code == EEXIST) continue;  // taken since we looked
    return s;
  }
  aside.clear();
  return IoStatus::failure(EEXIST, "moving " + path_ + " aside", "every aside name is taken");
}

namespace {

// Why `bytes` is not a good store, or nothing when it is; hands each entry to `put`,
// which returns false for a key it already has.
template <typename Put>
std::optional<std::string> decode(std::string_view bytes, Put&& put) {
  if (bytes.empty()) return "the file is empty";
  if (bytes.size() < kHeaderBytes + kTrailerBytes) {
    return "the file is too short (" + std::to_string(bytes.size()) + " bytes)";
  }
  if (bytes.substr(0, kMagic.size()) != kMagic) return "not a prefs file";
  std::uint32_t version = get_u32(bytes, 8);
  if (version != kVersion) return "unknown format version " + std::to_string(version);
  std::uint32_t count = get_u32(bytes, 12);
  std::size_t body = get_u32(bytes, 16);
  std::size_t expected = kHeaderBytes + body + kTrailerBytes;
  if (bytes.size() < expected) {
    return "the file is truncated (" + std::to_string(bytes.size()) + " of " +
           std::to_string(expected) + " bytes)";
  }
  if (bytes.size() > expected) {
    return "the file has " + std::to_string(bytes.size() - expected) +
           " unexpected bytes at the end";
  }
  std::size_t covered = bytes.size() - kTrailerBytes;
  if (crc32(bytes.substr(0, covered)) != get_u32(bytes, covered)) return "checksum mismatch";

  Reader r(bytes.substr(kHeaderBytes, body));
  std::string key;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t tag = 0;
    std::uint32_t word = 0;
    if (!r.u8(tag) || !r.text(key)) return "an entry runs past the end";
    bool fresh = true;
    switch (static_cast<Tag>(tag)) {
      case Tag::Int:
        if (!r.u32(word)) return "an entry runs past the end";
        fresh = put(key, static_cast<std::int32_t>(word));
        break;
      case Tag::Float:
        if (!r.u32(word)) return "an entry runs past the end";
        fresh = put(key, word);
        break;
      case Tag::Text: {
        std::string text;
        if (!r.text(text)) return "an entry runs past the end";
        fresh = put(key, std::move(text));
        break;
      }
      default:
        return "unknown value type " + std::to_string(tag);
    }
    if (!fresh) return "a key appears twice";
  }
  if (!r.done()) return "the entries do not fill the body";
  return std::nullopt;
}

}  // namespace

void Prefs::load() {
  std::string bytes;
  IoStatus read = files_->read_file(path_, bytes, max_file_bytes);
  if (read.code == ENOENT) return;  // first run

  std::optional<std::string> why;
  if (!read.ok() && read.code != EFBIG) {
    // Not a file that failed its checks: nothing to move aside, and nothing to write over.
    unreadable_path_ = true;
    report("prefs: cannot read " + path_ + " (" + read.message + "); playing on with defaults " +
           "and saving nothing there");
    return;
  }
  if (!read.ok()) {
    why = "the file is larger than " + std::to_string(max_file_bytes) + " bytes";
  } else {
    why = decode(bytes, [this](const std::string& key, auto&& v) -> bool {
      using V = std::decay_t<decltype(v)>;
      Value value;
      if constexpr (std::is_same_v<V, std::uint32_t>) {
        value = FloatBits{v};
      } else {
        value = std::forward<decltype(v)>(v);
      }
      return values_.emplace(key_text(key), std::move(value)).second;
    });
  }
  if (!why) return;

  values_.clear();
  dirty_ = false;
  std::string aside;
  IoStatus moved = move_to_free_aside_name(aside);
  if (moved.ok()) {
    report("prefs: " + path_ + " is unreadable (" + *why + "); moved it to " + aside +
           " and started from defaults");
  } else {
    blocked_by_corrupt_file_ = true;
    report("prefs: " + path_ + " is unreadable (" + *why + ") and could not be moved aside (" +
           moved.message + "); started from defaults and will not overwrite it");
  }
}

}  // namespace engine
