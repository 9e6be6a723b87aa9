#pragma once
// The analytics service stand-in: custom events with one text parameter, the latest kept in
// memory for tests and every one appended as JSON lines to a file when one is set.

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.hpp"
#include "platform/tail.hpp"

namespace engine {

struct AnalyticsEvent {
  std::string name;
  std::string key;
  std::string value;
};

class Analytics {
 public:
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
  Tail<AnalyticsEvent> events_{kEventsKept};
  std::string path_;
  std::string failure_;
  int flushes_ = 0;
};

}  // namespace engine
