#pragma once
// The log sink. Game code writes plain debug lines; the engine writes its own
// errors with a module tag. Lines are kept in memory for tests and the runner.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

enum class LogLevel : std::uint8_t { Info, Warning, Error };

struct LogLine {
  std::int64_t frame = 0;
  LogLevel level = LogLevel::Info;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(const LogLine&)>;

  /// Writes a debug line as the game's scripts do.
  void info(std::string_view text) { write(LogLevel::Info, text); }
  void warning(std::string_view text) { write(LogLevel::Warning, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);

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
  void set_capacity(std::size_t lines) { capacity_ = lines; }

 private:
  struct Repeat {
    std::string text;
    std::int64_t last_frame = 0;
    std::int64_t suppressed = 0;
  };
  std::vector<LogLine> lines_;
  std::vector<std::string> spare_;  // buffers of dropped lines, reused by the next ones
  std::unordered_map<std::string, Repeat> repeats_;
  Sink sink_;
  std::int64_t frame_ = 0;
  std::size_t capacity_ = 0;
  std::size_t dropped_ = 0;
  std::size_t errors_ = 0;
};

}  // namespace engine
