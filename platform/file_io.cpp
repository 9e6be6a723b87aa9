/*
 * Reads, writes, locks and inspects files through POSIX calls, reporting a failed operation as an
 * IoStatus with a code and a message. A save goes through write_file_atomically: check_output_path
 * looks at the target, the data goes to a temporary file next to it, and a rename puts that in
 * place once it is synced and closed. The checking and saving functions take a FileSystem, so they
 * run on another implementation too, while read_text_file and append_to_file work on the real
 * disk. The state kept between calls is the shared PosixFileSystem instance and a process-wide
 * counter for temporary names.
 */
#include "platform/file_io.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine {

// Takes the reason from the system's text for `code`: ENOENT with "opening a.txt" reads "opening
// a.txt: No such file or directory".
IoStatus IoStatus::failure(int code, std::string_view what) {
  // error_code::message is thread-safe where strerror is not.
  return failure(code, what, std::error_code(code, std::generic_category()).message());
}

// A code of 0 is stored as EIO, so that a failure can't pass for "no error" when codes are
// compared.
IoStatus IoStatus::failure(int code, std::string_view what, std::string_view why) {
  IoStatus s;
  s.code = code != 0 ? code : EIO;
  s.message.reserve(what.size() + 2 + why.size());
  s.message.append(what).append(": ").append(why);
  return s;
}

namespace {

// Owns one open descriptor. After close() fd_ is -1, and every later operation answers EBADF
// instead of touching a number the system may have given to another file.
class PosixWritableFile final : public WritableFile {
 public:
  PosixWritableFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  // Covers the paths that give up before close(). An error of this close is lost, so a caller that
  // must know about it calls close() itself.
  ~PosixWritableFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixWritableFile(const PosixWritableFile&) = delete;
  PosixWritableFile& operator=(const PosixWritableFile&) = delete;

  // One successful call may take fewer bytes than given; `written` says how many, and the caller
  // goes on from there, as write_file_atomically does.
  IoStatus write(std::string_view data, std::size_t& written) override {
    written = 0;
    if (fd_ < 0) return IoStatus::failure(EBADF, "writing " + path_);
    for (;;) {
      ssize_t n = ::write(fd_, data.data(), data.size());
      if (n >= 0) {
        written = static_cast<std::size_t>(n);
        return IoStatus::success();
      }
      // EINTR means a signal came before any byte was taken, so repeating the same call duplicates
      // nothing.
      if (errno != EINTR) return IoStatus::failure(errno, "writing " + path_);
    }
  }

  IoStatus sync() override {
    if (fd_ < 0) return IoStatus::failure(EBADF, "syncing " + path_);
    while (::fsync(fd_) != 0) {
      if (errno != EINTR) return IoStatus::failure(errno, "syncing " + path_);
    }
    return IoStatus::success();
  }

  IoStatus set_mode(unsigned mode) override {
    if (fd_ < 0) return IoStatus::failure(EBADF, "setting the mode of " + path_);
    // Unlike the mode given to open(), this one is not cut down by the umask. The mask keeps the
    // permission bits with setuid, setgid and sticky.
    if (::fchmod(fd_, static_cast<mode_t>(mode & 07777)) != 0) {
      return IoStatus::failure(errno, "setting the mode of " + path_);
    }
    return IoStatus::success();
  }

  IoStatus close() override {
    if (fd_ < 0) return IoStatus::failure(EBADF, "closing " + path_);
    int fd = fd_;
    // Cleared before the call, so that the destructor does not close the same number again when
    // ::close reports an error.
    fd_ = -1;
    // On Linux the descriptor is gone even after EINTR, and the data was synced already.
    if (::close(fd) != 0 && errno != EINTR) return IoStatus::failure(errno, "closing " + path_);
    return IoStatus::success();
  }

 private:
  int fd_;
  std::string path_;
};

// Portable fallback: link() refuses an existing target, unlike rename().
IoStatus link_then_unlink(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) != 0) {
    int err = errno;
    // EMLINK: a file already at its most links, or a file system that keeps none beyond the
    // first (the browser's memory file system says so).
    if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP && err != ENOSYS && err != EMLINK) {
      return IoStatus::failure(err, "moving " + from + " to " + to);
    }
    // No hard links here (FAT and friends): check, then rename. Racy, but only we write here.
    struct stat st {};
    // lstat, so that a link at `to` counts as taken even when it points nowhere.
    if (::lstat(to.c_str(), &st) == 0) return IoStatus::failure(EEXIST, "moving " + from + " to " + to);
    if (::rename(from.c_str(), to.c_str()) != 0) {
      return IoStatus::failure(errno, "moving " + from + " to " + to);
    }
    return IoStatus::success();
  }
  // From here both names mean the same file, and dropping the old name completes the move.
  if (::unlink(from.c_str()) != 0) {
    // The old name could not be dropped: the new one is taken back, so the file keeps only its
    // first name. The error is saved first because the second unlink may overwrite errno.
    int err = errno;
    ::unlink(to.c_str());
    return IoStatus::failure(err, "moving " + from + " to " + to);
  }
  return IoStatus::success();
}

}  // namespace

PosixFileSystem& PosixFileSystem::instance() {
  static PosixFileSystem files;
  return files;
}

// Leaves `out` empty on any failure. The limit is checked twice, on the reported size and again
// while reading, since the file may grow: with a limit of 10, a file of 8 bytes passes the first
// check, and if it has become 12 by the time it is read, the result is EFBIG. Exactly 10 bytes are
// accepted.
IoStatus PosixFileSystem::read_file(const std::string& path, std::string& out,
                                    std::size_t max_bytes) {
  out.clear();
  // Without waiting: opening a FIFO for reading would block until a writer came.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return IoStatus::failure(errno, "opening " + path);
  struct stat st {};
  // Asks about the open descriptor, not the path, so the file checked is the file read even if the
  // name is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return IoStatus::failure(err, "reading " + path);
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return IoStatus::failure(EISDIR, "reading " + path);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return IoStatus::failure(EINVAL, "reading " + path, "not a regular file");
  }
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
    ::close(fd);
    return IoStatus::failure(EFBIG, "reading " + path);
  }
  out.reserve(static_cast<std::size_t>(st.st_size));  // no regrowth copies (it may still change size)
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      out.clear();
      return IoStatus::failure(err, "reading " + path);
    }
    // Checked before appending, so `out` never holds more than max_bytes.
    if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
      ::close(fd);
      out.clear();
      return IoStatus::failure(EFBIG, "reading " + path);
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return IoStatus::success();
}

// O_EXCL makes an existing name fail with EEXIST, which write_file_atomically relies on to tell a
// taken name from other errors. `out` stays null on failure.
IoStatus PosixFileSystem::open_for_write(const std::string& path,
                                         std::unique_ptr<WritableFile>& out) {
  out.reset();
  int fd;
  do {
    // A name someone planted (a link above all) is refused, never written through.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return IoStatus::failure(errno, "creating " + path);
  out = std::make_unique<PosixWritableFile>(fd, path);
  return IoStatus::success();
}

// The target changes from old to new in one step. Both paths must be on the same file system,
// otherwise rename fails with EXDEV.
IoStatus PosixFileSystem::rename_replace(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    return IoStatus::failure(errno, "renaming " + from + " to " + to);
  }
  return IoStatus::success();
}

IoStatus PosixFileSystem::rename_no_replace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  // Checks and moves in one step, so no other process can create `to` in between.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return IoStatus::success();
  }
  // Older kernels and some file systems do not know the flag.
  if (errno != EINVAL && errno != ENOSYS) {
    return IoStatus::failure(errno, "moving " + from + " to " + to);
  }
#endif
  return link_then_unlink(from, to);
}

// Syncing a file does not make its name durable; after a rename the folder that holds the entry
// needs its own fsync.
IoStatus PosixFileSystem::sync_directory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return IoStatus::failure(errno, "syncing folder " + dir);
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  // Saved before ::close, which may change errno.
  int err = errno;
  ::close(fd);
  // Some file systems cannot sync a folder at all; the rename is then as durable as it gets.
  if (result != 0 && err != EINVAL && err != ENOTSUP && err != EOPNOTSUPP) {
    return IoStatus::failure(err, "syncing folder " + dir);
  }
  return IoStatus::success();
}

// A folder that is already there counts as success.
IoStatus PosixFileSystem::create_directories(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return IoStatus::failure(ec.value(), "creating folder " + dir);
  return IoStatus::success();
}

// Looks at the name itself, so a link to a missing file exists too.
bool PosixFileSystem::exists(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return true;
  // When unsure, say yes: callers use this to avoid clobbering a name.
  return errno != ENOENT && errno != ENOTDIR;
}

// Removes a link itself, not the file it points at.
IoStatus PosixFileSystem::remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return IoStatus::failure(errno, "removing " + path);
  return IoStatus::success();
}

namespace {

// The flock lasts as long as the open file behind the descriptor, so destroying this object gives
// the lock up. The lock file itself stays on disk.
class PosixFileLock final : public FileLock {
 public:
  explicit PosixFileLock(int fd) : fd_(fd) {}
  ~PosixFileLock() override { ::close(fd_); }
  PosixFileLock(const PosixFileLock&) = delete;
  PosixFileLock& operator=(const PosixFileLock&) = delete;

 private:
  int fd_;
};

}  // namespace

// Never waits for the lock: when another holder has it, the result is EWOULDBLOCK and `out` stays
// null. A second open of the same path conflicts even within one process. The file is created if
// missing, and its content is not touched.
IoStatus PosixFileSystem::lock(const std::string& path, std::unique_ptr<FileLock>& out) {
  out.reset();
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return IoStatus::failure(errno, "locking " + path);
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // The two codes may differ between systems; callers have only one to test for.
    int err = errno == EAGAIN ? EWOULDBLOCK : errno;
    ::close(fd);
    return IoStatus::failure(err, "locking " + path);
  }
  out = std::make_unique<PosixFileLock>(fd);
  return IoStatus::success();
}

// Follows links in the last part of the path, then resolves its folder. The file need not exist.
// If "/a/x" links to "../b/y", the target is taken from the link's folder: "/a/../b/y", which
// normalises to "/b/y".
std::string PosixFileSystem::resolve_links(const std::string& path) {
  std::string at = path;
  // The bound ends a loop of links; after 40 hops the name reached so far is used.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::error_code ec;
    std::filesystem::path target = std::filesystem::read_symlink(at, ec);
    if (ec) break;
    if (target.is_relative()) target = std::filesystem::path(parent_directory(at)) / target;
    at = target.lexically_normal().string();
  }
  // The folder by its own real name too, so that every way of naming one file gives one
  // name (a linked folder, "a/../a", a relative path). A loop of links stays as it is: writing
  // there fails with a clear error.
  const std::string dir = parent_directory(at);
  // Only the folder is resolved, because realpath fails on a file not yet created. With a null
  // buffer it allocates the result, hence the free below.
  char* real = ::realpath(dir.c_str(), nullptr);
  if (real == nullptr) return at;
  std::string name = at.substr(at.find_last_of('/') == std::string::npos ? 0 : at.find_last_of('/') + 1);
  // For the root no second slash is added: "/" and "x" give "/x", not "//x".
  std::string out = std::string(real) + (std::string_view(real) == "/" ? "" : "/") + name;
  std::free(real);
  return out;
}

namespace {

// Worded to follow "it is" in the error messages.
std::string kind_of(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a regular file";
}

}  // namespace

FileInfo PosixFileSystem::inspect(const std::string& path, bool follow_links) {
  FileInfo info;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) info.kind = FileInfo::Kind::Missing;
    info.what = info.kind == FileInfo::Kind::Missing ? "nothing" : "unreadable";
    return info;
  }
  // A successful stat overwrites `st`, so everything below describes the target. Without
  // follow_links it describes the link, and the kind is then Link.
  if (S_ISLNK(st.st_mode) && follow_links && ::stat(path.c_str(), &st) != 0) {
    info.kind = errno == ENOENT || errno == ENOTDIR ? FileInfo::Kind::DanglingLink : FileInfo::Kind::Unknown;
    info.what = "a link to a missing file";
    return info;
  }
  info.what = kind_of(st.st_mode);
  // Drops the file type bits: 0100644 becomes 0644.
  info.mode = static_cast<unsigned>(st.st_mode) & 07777u;
  info.ours = st.st_uid == ::geteuid();
  if (S_ISREG(st.st_mode)) {
    info.kind = FileInfo::Kind::Regular;
    info.size = static_cast<std::uint64_t>(st.st_size);
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = FileInfo::Kind::Folder;
  } else if (S_ISLNK(st.st_mode)) {
    info.kind = FileInfo::Kind::Link;
  } else {
    info.kind = FileInfo::Kind::Other;
  }
  return info;
}

// Gives bare names without the folder, in the order the system returns them, not sorted. On
// failure `names` is empty, never a partial list.
IoStatus PosixFileSystem::list_directory(const std::string& dir, std::vector<std::string>& names) {
  names.clear();
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return IoStatus::failure(errno, "listing folder " + dir);
  for (;;) {
    // readdir returns null both at the end and on an error; only errno tells them apart, so it
    // must be zero before each call.
    errno = 0;
    const dirent* entry = ::readdir(d);
    if (entry == nullptr) break;
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int err = errno;
  ::closedir(d);
  if (err != 0) {
    names.clear();
    return IoStatus::failure(err, "listing folder " + dir);
  }
  return IoStatus::success();
}

IoStatus read_text_file(const std::string& path, std::string& out) {
  IoStatus s = PosixFileSystem::instance().read_file(path, out, kMaxTextFileBytes);
  if (s.code == EFBIG) {
    // The limit in bytes tells the user more than the system's text for EFBIG.
    s.message = path + " is larger than " + std::to_string(kMaxTextFileBytes) + " bytes";
  }
  return s;
}

// Works on the text alone: "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/".
std::string parent_directory(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Finds the refusals that can be explained well before anything is written. It reserves nothing,
// so the later write still has to handle its own errors.
IoStatus check_output_path(FileSystem& files, const std::string& path) {
  using Kind = FileInfo::Kind;
  const FileInfo at = files.inspect(path);
  switch (at.kind) {
    case Kind::Unknown:
      return IoStatus::success();  // the write itself will say what is wrong
    case Kind::Regular:
      // Marked read-only by its owner (or for everyone): not replaced behind their back.
      if ((at.mode & 0222u) == 0 || (at.ours && (at.mode & 0200u) == 0)) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", at.mode);
        return IoStatus::failure(EACCES, "writing " + path,
                                 std::string("the file is read-only (mode ") + mode + "); it is left as it is");
      }
      return IoStatus::success();
    case Kind::Missing: {
      const std::string dir = parent_directory(path);
      const FileInfo folder = files.inspect(dir);
      // The folder is not created here; an unreadable one is left for the write to judge.
      if (folder.kind == Kind::Folder || folder.kind == Kind::Unknown) return IoStatus::success();
      return IoStatus::failure(ENOENT, "writing " + path,
                               folder.kind == Kind::Missing || folder.kind == Kind::DanglingLink
                                   ? "the folder " + dir + " does not exist"
                                   : dir + " is " + folder.what + ", not a folder");
    }
    case Kind::Folder:
      return IoStatus::failure(EISDIR, "writing " + path, "it is a folder, not a regular file");
    default:
      return IoStatus::failure(EINVAL, "writing " + path, "it is " + at.what + ", not a regular file");
  }
}

IoStatus check_output_path(const std::string& path) {
  return check_output_path(PosixFileSystem::instance(), path);
}

// Adds to the end in place, creating the file if needed. Unlike write_file_atomically, a failure
// midway leaves the bytes already written, and nothing is synced.
IoStatus append_to_file(const std::string& path, std::string_view data) {
  if (IoStatus s = check_output_path(path); !s.ok()) return s;
  int fd;
  do {
    // Not waiting on a FIFO put there since the check, nor taking it as the terminal.
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return IoStatus::failure(errno, "opening " + path);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return IoStatus::failure(EINVAL, "writing " + path, "it is " + kind_of(st.st_mode) + ", not a regular file");
  }
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing is reported as EIO, otherwise the loop could run forever.
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      ::close(fd);
      return IoStatus::failure(err, "writing " + path);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && errno != EINTR) return IoStatus::failure(errno, "closing " + path);
  return IoStatus::success();
}

// Any failure up to and including the rename leaves the old file as it was and tries to remove the
// temporary one. An error from the final folder sync is also returned, though the new content is
// then already in place. `temp_path` must be on the same file system as `path` and not exist yet.
IoStatus write_file_atomically(FileSystem& files, const std::string& path,
                               const std::string& temp_path, std::string_view data) {
  const std::string dir = parent_directory(path);
  if (IoStatus s = check_output_path(files, path); !s.ok()) return s;
  const FileInfo old = files.inspect(path);

  std::unique_ptr<WritableFile> file;
  if (IoStatus s = files.open_for_write(temp_path, file); !s.ok() || !file) {
    // Success without a file object is treated as a failure, since everything below uses `file`.
    if (s.ok()) s = IoStatus::failure(EIO, "creating " + temp_path);
    // A failed open may still have created it, unless the name was taken: then it is not ours.
    if (s.code != EEXIST) files.remove(temp_path);
    return s;
  }

  // Closes the file before removing it. The first error keeps its code, and a failed removal only
  // adds to the message; ENOENT is ignored, as the file is gone anyway.
  auto give_up = [&](IoStatus s) {
    file.reset();
    if (IoStatus r = files.remove(temp_path); !r.ok() && r.code != ENOENT) {
      s.message += "; also " + r.message;
    }
    return s;
  };
  // The new file keeps the old one's permissions (a private store stays private).
  if (old.kind == FileInfo::Kind::Regular) {
    // Done before the first byte is written: replacing a 0600 file, the temporary one is already
    // 0600 when the content arrives.
    if (IoStatus s = file->set_mode(old.mode); !s.ok()) return give_up(std::move(s));
  }

  std::size_t done = 0;
  while (done < data.size()) {
    std::size_t written = 0;
    if (IoStatus s = file->write(data.substr(done), written); !s.ok()) return give_up(std::move(s));
    // Zero would repeat forever, and a count above the remainder would push `done` past the end of
    // the data.
    if (written == 0 || written > data.size() - done) {
      return give_up(IoStatus::failure(EIO, "writing " + temp_path,
                                       "short write (" + std::to_string(done) + " of " +
                                           std::to_string(data.size()) + " bytes)"));
    }
    done += written;
  }
  // Must come before the rename: otherwise a crash could leave the final name on a file whose data
  // never reached the disk.
  if (IoStatus s = file->sync(); !s.ok()) return give_up(std::move(s));
  if (IoStatus s = file->close(); !s.ok()) return give_up(std::move(s));
  file.reset();
  if (IoStatus s = files.rename_replace(temp_path, path); !s.ok()) return give_up(std::move(s));
  // Past this point the new file is in place; only its durability is in doubt.
  return files.sync_directory(dir);
}

// Picks the temporary name itself, in the target's folder so that the rename stays on one file
// system. Process id and counter keep processes and threads apart: process 812 tries
// "save.txt.tmp-812-1", and if that is left over from an earlier run, "save.txt.tmp-812-2".
IoStatus write_file_atomically(FileSystem& files, const std::string& path, std::string_view data) {
  static std::atomic<unsigned> temp_count{0};
  IoStatus s;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++temp_count);
    s = write_file_atomically(files, path, temp, data);
    // Only a taken name is worth another try; after 100 of them the last EEXIST is returned.
    if (s.code != EEXIST) break;
  }
  return s;
}

}  // namespace engine
