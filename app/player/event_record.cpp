/*
 * Writes lines to a file through a raw descriptor and holds on to the first failure. open() stores
 * the descriptor only once the file has passed its checks, write() does nothing after an error,
 * and close() hands over the stored message.
 */
#include "app/player/event_record.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/file_io.hpp"

namespace player {

namespace {

std::string why(int err) { return std::error_code(err, std::generic_category()).message(); }

}  // namespace

EventRecord::~EventRecord() {
  if (fd_ >= 0) ::close(fd_);
}

bool EventRecord::open(const std::string& path, std::string& error) {
  if (engine::IoStatus s = engine::check_output_path(path); !s.ok()) {
    error = "cannot record to " + path + ": " + s.message;
    return false;
  }
  int fd;
  do {
    // No wait on a FIFO put there since the check.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = "cannot record to " + path + ": " + why(errno);
    return false;
  }
  struct stat st {};
  // Asks the descriptor, not the path, so the answer concerns the file actually opened.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "cannot record to " + path + ": not a regular file";
    return false;
  }
  fd_ = fd;
  path_ = path;
  failure_.clear();
  return true;
}

void EventRecord::write(std::string_view line) {
  if (fd_ < 0 || lost()) return;
  std::string bytes(line);
  bytes += '\n';
  std::size_t done = 0;
  // A call may take only part: if 4 of 10 bytes go out, the next sends the other 6.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure_ = "the record " + path_ + " is lost: " + (n < 0 ? why(errno) : "nothing written");
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

bool EventRecord::close(std::string& error) {
  if (fd_ >= 0) {
    const int fd = fd_;
    // Cleared first, so the destructor cannot close this number again after the system has given
    // it to another file.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR && !lost()) {
      failure_ = "the record " + path_ + " is lost: " + why(errno);
    }
  }
  if (!lost()) return true;
  error = failure_;
  return false;
}

}  // namespace player
