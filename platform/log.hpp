#pragma once
// The log sink. Game code writes plain debug lines; the engine writes its own
// errors with a module tag. Lines are kept in memory for tests and the runner.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

enum class LogLevel : std::uint8_t { Info, Warning, Error };

struct LogLine {
  std::int64_t frame = 0;
  LogLevel level = LogLevel::Info;
  /// Points into the log's own text blocks: valid while the line is kept (a capped log reuses
  /// a block once every line in it has been dropped).
  std::string_view text;
};

class Log {
 public:
  using Sink = std::function<void(const LogLine&)>;

  /// Writes a debug line as the game's scripts do.
  void info(std::string_view text) { write(LogLevel::Info, text); }
  void warning(std::string_view text) { write(LogLevel::Warning, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);
  /// Writes `first` followed by `second` as one info line, with no string made for it.
  void info(std::string_view first, std::string_view second);

  /// Writes an error that may repeat every frame from the same place: the first line of a
  /// run of consecutive frames is written, the rest are counted and summed up once the run ends.
  void error_repeating(std::string_view place, std::string_view text);

  /// Called by the engine when a frame ends; closes runs of repeated errors.
  void end_frame(std::int64_t frame);
  void set_frame(std::int64_t frame) { frame_ = frame; }

  /// Every line written so far; the reference is valid until the next write or clear.
  const std::vector<LogLine>& lines() const { return lines_; }
  /// Index to pass to lines_since(); marks "now".
  std::size_t mark() const { return dropped_ + lines_.size(); }
  /// The mark of the oldest line still kept (a capped log drops older ones).
  std::size_t first_kept() const { return dropped_; }
  /// Error lines written so far, dropped ones included.
  std::size_t errors_written() const { return errors_; }
  std::vector<LogLine> lines_since(std::size_t mark) const;
  /// True when a line written at or after `mark` contains `text`.
  bool contains_since(std::size_t mark, std::string_view text) const;
  void clear();

  /// Also hands every line to `sink` (the runner prints, the player mirrors to stderr).
  void set_sink(Sink sink) { sink_ = std::move(sink); }
  /// Caps the lines kept in memory; the oldest half is dropped when full. 0 keeps all.
  void set_capacity(std::size_t lines);

 private:
  struct Repeat {
    std::string text;
    std::int64_t last_frame = 0;
    std::int64_t suppressed = 0;
  };
  // Texts are copied one after another into blocks of kBlock bytes (a longer line gets a block
  // of its own), so a line costs no allocation of its own; the blocks of dropped lines are
  // kept and filled again.
  static constexpr std::size_t kBlock = 256 * 1024;
  static constexpr std::size_t kReservedBlocks = 16;
  struct Block {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::size_t used = 0;
    std::size_t last_line = 0;  // mark() of the last line written into it, plus one
  };
  std::string_view store(std::string_view text, std::string_view more = {});
  void add(LogLevel level, std::string_view text, std::string_view more);
  void release_blocks();

  std::vector<LogLine> lines_;
  std::vector<Block> blocks_;  // in use, oldest first
  std::vector<Block> spare_;   // emptied, for reuse
  std::unordered_map<std::string, Repeat> repeats_;
  Sink sink_;
  std::int64_t frame_ = 0;
  std::size_t capacity_ = 0;
  std::size_t dropped_ = 0;
  std::size_t errors_ = 0;
};

}  // namespace engine
