#pragma once
// The player's --record file: the events of a run, one a line, as --keys reads them. Every
// write is checked; a record that could not be written whole is lost, said once at the end.

#include <string>
#include <string_view>

namespace player {

class EventRecord {
 public:
  EventRecord() = default;
  ~EventRecord();
  EventRecord(const EventRecord&) = delete;
  EventRecord& operator=(const EventRecord&) = delete;

  /// Starts the record at `path`: a regular file (emptied) or a new one in a folder that
  /// exists; anything else is refused with one line in `error`.
  bool open(const std::string& path, std::string& error);
  bool is_open() const { return fd_ >= 0; }
  /// Appends `line` and a newline. After a failed write nothing more is written.
  void write(std::string_view line);
  /// Closes the record; false with one line in `error` when any write or the close failed.
  bool close(std::string& error);
  /// True once a write has failed.
  bool lost() const { return !failure_.empty(); }

 private:
  int fd_ = -1;
  std::string path_;
  std::string failure_;
};

}  // namespace player
