#pragma once
// The player's preferences, kept between runs: ints, floats and text by key in one
// checksummed file that is replaced atomically on save. Not thread-safe.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/file_io.hpp"

namespace engine {

namespace detail {
/// Freed nodes of one size, for reuse; freed with the last allocator that shares it.
struct NodeFreeList {
  struct Free {
    Free* next;
  };
  Free* head = nullptr;
  std::size_t size = 0;  // the node size it keeps, set by the first node returned
  NodeFreeList() = default;
  NodeFreeList(const NodeFreeList&) = delete;
  NodeFreeList& operator=(const NodeFreeList&) = delete;
  ~NodeFreeList();
  void* take(std::size_t bytes);
  void give(void* node, std::size_t bytes) noexcept;
};

/// A map's nodes come back to a shared free list instead of the heap, so that a key erased
/// and set again, or set for the first time once the list has room, allocates nothing.
template <class T>
struct NodeAllocator {
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  std::shared_ptr<NodeFreeList> list;

  explicit NodeAllocator(std::shared_ptr<NodeFreeList> l) : list(std::move(l)) {}
  template <class U>
  NodeAllocator(const NodeAllocator<U>& o) : list(o.list) {}  // NOLINT: rebinding
  T* allocate(std::size_t n) { return static_cast<T*>(list->take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { list->give(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const NodeAllocator<U>& o) const { return list == o.list; }
};
}  // namespace detail

/// Where the game keeps its prefs: $XDG_DATA_HOME/farmcart/prefs.dat, else
/// $HOME/.local/share/farmcart/prefs.dat; empty when neither variable is usable.
std::string default_prefs_path();

class Prefs {
 public:
  /// Receives one line per failed load, one when saves start failing (not one a retry) and one
  /// when a save succeeds again; must not call back into the Prefs.
  using ErrorSink = std::function<void(std::string_view)>;
  /// Tag for the memory-only constructor.
  struct MemoryOnly {};

  /// Biggest file load() accepts, in bytes; anything larger is treated as corrupt.
  ///
  /// Only a file that was read and failed its checks counts as corrupt: it is moved aside and
  /// the store starts empty. A path that cannot be read (a folder, a FIFO or device, no
  /// permission, a file as one of its folders) is left as it is, reported in one line, and
  /// the store plays on in memory without ever saving there. Two copies of the game on one
  /// file: the first takes an advisory lock on "<path>.lock"; the second reads the store but
  /// says so in one line and saves nothing. Saves write a temporary file of a unique name
  /// ("<path>.tmp-<pid>-<n>", created exclusively, never through a link) and remove their own;
  /// the copy holding the lock also removes those a copy that died mid-save left (the same
  /// pattern only). A path that is a link is written through to its target.
  static constexpr std::size_t max_file_bytes = 64u * 1024u * 1024u;

  /// A store with no file (tests, scenarios); save() always succeeds and writes nothing.
  explicit Prefs(MemoryOnly, ErrorSink errors = {});
  /// A store kept in the file at `path`, loaded now; `files` must outlive this Prefs.
  /// An empty `errors` writes lines to stderr.
  explicit Prefs(std::string path, ErrorSink errors = {},
                 FileSystem& files = PosixFileSystem::instance());

  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;
  Prefs(Prefs&&) = default;
  Prefs& operator=(Prefs&&) = default;
  /// Does not save: the engine calls save() on quit.
  ~Prefs() = default;

  /// The int stored under `key`, or `fallback` when absent or not an int.
  std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const;
  /// The float stored under `key` (bit-exact), or `fallback` when absent or not a float.
  float get_float(std::string_view key, float fallback = 0.0f) const;
  /// A copy of the text stored under `key`, or `fallback` when absent or not text.
  std::string get_string(std::string_view key, std::string_view fallback = {}) const;

  /// Stores `value` under `key`, replacing a value of any type; marks dirty if it changed.
  void set_int(std::string_view key, std::int32_t value);
  /// Stores the float's exact bits under `key`; marks dirty if they changed.
  void set_float(std::string_view key, float value);
  /// Stores the bytes of `value` (any bytes, NUL included) under `key`; marks dirty if changed.
  void set_string(std::string_view key, std::string_view value);

  /// True when `key` holds a value of any type.
  bool has_key(std::string_view key) const;
  /// Removes `key` if present; marks dirty when it was.
  void delete_key(std::string_view key);
  /// Removes every key; marks dirty when there were any.
  void delete_all();
  /// Number of keys stored.
  std::size_t size() const { return values_.size(); }

  /// Writes the store to its file now; false on failure, with the values kept in memory, still
  /// dirty, and the old file left as it was. The first failure after a success sends a line
  /// to the sink; the next success sends one saying how many attempts failed.
  bool save();
  /// Called at the end of every frame: saves when something changed. After failures it
  /// retries on a growing number of frames (up to ~8 s at 60 fps) so a full disk is not
  /// hammered. True when nothing is left unsaved.
  bool save_if_dirty();
  /// The last save, when the game closes: saves now, whatever the back-off, if something
  /// changed since the file was written; true when nothing is left unsaved. Nothing changed:
  /// nothing written (a disk with room for just the store gives no false alarm).
  bool save_on_exit() { return !dirty_ || save(); }
  /// True when a change has not reached the file yet.
  bool dirty() const { return dirty_; }

  /// The file's path; empty for a memory-only store.
  const std::string& path() const { return path_; }
  /// True when this store has no file.
  bool memory_only() const { return path_.empty(); }

 private:
  struct FloatBits {
    std::uint32_t bits;
    bool operator==(const FloatBits&) const = default;
  };
  using Value = std::variant<std::int32_t, FloatBits, std::string>;

  void load();
  /// Holds the lock, or learns that another copy does (then false); true when locking is
  /// not possible here at all (the save goes ahead unguarded).
  bool take_lock();
  void remove_stale_temp_files();
  IoStatus move_to_free_aside_name(std::string& aside);
  void put(std::string_view key, Value value);
  void report(std::string_view line) const;

  std::string path_;
  ErrorSink errors_;
  FileSystem* files_ = nullptr;
  // Keys are views of texts the store keeps (every key it has held, each once, in blocks that
  // never move), and the map's nodes come from a free list: with room for kReservedKeys keys
  // made up front, the game's first setting of a key in play (a hint shown once, a level's
  // best time) allocates nothing.
  using Values = std::map<std::string_view, Value, std::less<>,
                          detail::NodeAllocator<std::pair<const std::string_view, Value>>>;
  static constexpr int kReservedKeys = 32;
  static constexpr std::size_t kKeyBlock = 2048;
  void reserve_keys();
  /// The store's own copy of `key`.
  std::string_view key_text(std::string_view key);
  std::vector<std::unique_ptr<char[]>> key_blocks_;
  std::size_t key_block_used_ = 0;  // in the last block
  std::vector<std::string_view> key_texts_;  // sorted
  Values values_{Values::allocator_type{std::make_shared<detail::NodeFreeList>()}};
  bool dirty_ = false;
  // An unreadable file that could not be moved aside must not be overwritten.
  bool blocked_by_corrupt_file_ = false;
  // The path could not be read (not a regular file, no permission...): never written.
  bool unreadable_path_ = false;
  // Another copy of the game holds the lock: this one saves nothing.
  bool in_use_elsewhere_ = false;
  std::unique_ptr<FileLock> lock_;
  int failed_saves_ = 0;
  int frames_until_retry_ = 0;
};

}  // namespace engine
