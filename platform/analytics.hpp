#pragma once
// The analytics service stand-in: custom events with one text parameter, kept in
// memory for tests and appended as JSON lines to a file when one is set.

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.hpp"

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
  /// Every event sent so far in this run.
  const std::vector<AnalyticsEvent>& events() const { return events_; }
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
  std::vector<AnalyticsEvent> events_;
  std::string path_;
  std::string failure_;
  int flushes_ = 0;
};

}  // namespace engine
