#pragma once
// The analytics service stand-in: custom events with one text parameter, the latest kept in
// memory for tests and every one appended as JSON lines to a file when one is set.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.hpp"
#include "platform/tail.hpp"

namespace engine {

/// One sent event; its texts live in the service's own blocks while the event is kept.
struct AnalyticsEvent {
  std::string_view name;
  std::string_view key;
  std::string_view value;
};

class Analytics {
 public:
  Analytics();
  /// Records one custom event and appends it to the file, if any.
  void send(std::string_view name, std::string_view key, std::string_view value);
  /// The events sent in this run, oldest first: the latest ones (at least kEventsKept) of a
  /// long run.
  const std::vector<AnalyticsEvent>& events() const { return events_.items(); }
  /// The same with the count of all sent and their numbers.
  const Tail<AnalyticsEvent>& history() const { return events_; }
  /// How many of the latest events are kept at least: a run's memory stays flat.
  static constexpr std::size_t kEventsKept = 4096;
  /// Appends later events to `path` as JSON lines; empty stops writing. Refused (one line,
  /// nothing kept) when `path` is not a regular file or a new one in a folder that exists.
  IoStatus set_file(std::string path);
  /// True once an event could not be written to the file; later ones are kept in memory only.
  bool lost() const { return !failure_.empty(); }
  /// What went wrong, one line naming the file; empty while nothing is lost.
  const std::string& failure() const { return failure_; }
  /// Delivers what is queued; events are delivered as they are sent, so this only counts.
  void flush() { ++flushes_; }
  int flushes() const { return flushes_; }

  /// The service's "Initialize on Startup" setting: it starts itself with the application.
  bool initialize_on_startup = true;

  /// `{"event":...,"key":...,"value":...}` with JSON string escapes.
  static std::string to_json(const AnalyticsEvent& event);

 private:
  // Texts are copied one after another into blocks (a long one gets a block of its own); a block
  // whose events have all been dropped is filled again, so sending an event allocates nothing
  // once the first blocks are made.
  static constexpr std::size_t kBlock = 16 * 1024;
  struct Block {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::size_t used = 0;
    std::uint64_t last_event = 0;  // number (from 1) of the last event with a text in it
  };
  std::string_view store(std::string_view text);
  void release_blocks();

  Tail<AnalyticsEvent> events_{kEventsKept};
  std::vector<Block> blocks_;  // in use, oldest first
  std::vector<Block> spare_;
  std::string path_;
  std::string failure_;
  int flushes_ = 0;
};

}  // namespace engine
