#pragma once
// A thin seam over the file calls the engine's own files need (prefs today), so the
// durable-save logic can be driven through disk-full, I/O errors and short writes in tests.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Outcome of one file operation.
struct IoStatus {
  int code = 0;         ///< errno value; 0 when the operation succeeded
  std::string message;  ///< one line: what failed and why; empty on success

  /// True when the operation succeeded.
  bool ok() const { return code == 0; }
  /// A success value.
  static IoStatus success() { return {}; }
  /// A failure with message "<what>: <strerror(code)>".
  static IoStatus failure(int code, std::string_view what);
  /// A failure with a message of its own (for faults errno has no word for).
  static IoStatus failure(int code, std::string_view what, std::string_view why);
};

/// What is at a path: the checks before the game writes a file, and before it removes one.
struct FileInfo {
  enum class Kind : std::uint8_t {
    Unknown,       ///< this file system cannot tell (then nothing is refused on its word)
    Missing,       ///< nothing there (or a folder on the way is missing)
    Regular,       ///< a regular file
    Folder,
    Link,          ///< a symbolic link, when links are not followed
    DanglingLink,  ///< a link to nothing, when links are followed
    Other,         ///< a device, FIFO or socket
  };
  Kind kind = Kind::Unknown;
  std::string what;         ///< "a regular file", "a folder", "a character device", "a FIFO"...
  unsigned mode = 0;        ///< permission bits (07777)
  std::uint64_t size = 0;   ///< bytes, for a regular file
  bool ours = false;        ///< owned by the user the game runs as
};

/// An advisory lock held on a file; released when destroyed (or when the process ends).
class FileLock {
 public:
  virtual ~FileLock() = default;
};

/// A file open for writing; closes itself (ignoring errors) when destroyed unclosed.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  /// Writes at most data.size() bytes; `written` gets how many were taken (may be fewer, even 0).
  virtual IoStatus write(std::string_view data, std::size_t& written) = 0;
  /// Flushes the file's data to the device (fsync).
  virtual IoStatus sync() = 0;
  /// Closes the file; later calls are errors.
  virtual IoStatus close() = 0;
  /// Sets the file's permission bits (those of the file it replaces). The default keeps them.
  virtual IoStatus set_mode(unsigned /*mode*/) { return IoStatus::success(); }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// Reads the whole file into `out`; ENOENT when absent, EFBIG when over `max_bytes`. Only
  /// a regular file is read (a folder is EISDIR, a FIFO or device EINVAL), and opening never
  /// waits (a FIFO without a writer does not hang the game).
  virtual IoStatus read_file(const std::string& path, std::string& out, std::size_t max_bytes) = 0;
  /// Creates `path` for writing; EEXIST when something is there already (a file, or a link,
  /// which is never followed). `out` is null on failure.
  virtual IoStatus open_for_write(const std::string& path, std::unique_ptr<WritableFile>& out) = 0;
  /// Renames `from` to `to`, atomically replacing any file at `to`.
  virtual IoStatus rename_replace(const std::string& from, const std::string& to) = 0;
  /// Renames `from` to `to` only if nothing is at `to` (EEXIST otherwise); used to move files aside.
  virtual IoStatus rename_no_replace(const std::string& from, const std::string& to) = 0;
  /// Makes the folder's entries (a rename into it) durable (fsync on the folder).
  virtual IoStatus sync_directory(const std::string& dir) = 0;
  /// Creates the folder and its missing parents; success when it already exists.
  virtual IoStatus create_directories(const std::string& dir) = 0;
  /// True when something (file, folder, dangling link) is at `path`.
  virtual bool exists(const std::string& path) = 0;
  /// Removes the file at `path`.
  virtual IoStatus remove(const std::string& path) = 0;
  /// Takes an exclusive advisory lock on the file `path` (created when absent) without
  /// waiting: EWOULDBLOCK when another holder has it. The default locks nothing.
  virtual IoStatus lock(const std::string& /*path*/, std::unique_ptr<FileLock>& out) {
    out.reset();
    return IoStatus::success();
  }
  /// The file `path` names once symbolic links are followed, in its folder's real name (so
  /// every way of naming one file gives one name); a link whose target is missing gives the
  /// target's path. The default follows none.
  virtual std::string resolve_links(const std::string& path) { return path; }
  /// What is at `path`, links followed or not. The default cannot tell (Kind::Unknown).
  virtual FileInfo inspect(const std::string& /*path*/, bool /*follow_links*/ = true) { return {}; }
  /// The names of the entries in the folder `dir` (no "." or ".."), in no order. The default
  /// lists none.
  virtual IoStatus list_directory(const std::string& /*dir*/, std::vector<std::string>& names) {
    names.clear();
    return IoStatus::success();
  }
};

/// The real disk through POSIX calls.
class PosixFileSystem : public FileSystem {
 public:
  /// A process-wide instance; lives until exit.
  static PosixFileSystem& instance();

  IoStatus read_file(const std::string& path, std::string& out, std::size_t max_bytes) override;
  IoStatus open_for_write(const std::string& path, std::unique_ptr<WritableFile>& out) override;
  IoStatus rename_replace(const std::string& from, const std::string& to) override;
  IoStatus rename_no_replace(const std::string& from, const std::string& to) override;
  IoStatus sync_directory(const std::string& dir) override;
  IoStatus create_directories(const std::string& dir) override;
  bool exists(const std::string& path) override;
  IoStatus remove(const std::string& path) override;
  IoStatus lock(const std::string& path, std::unique_ptr<FileLock>& out) override;
  std::string resolve_links(const std::string& path) override;
  FileInfo inspect(const std::string& path, bool follow_links = true) override;
  IoStatus list_directory(const std::string& dir, std::vector<std::string>& names) override;
};

/// The one size cap of the text files the game reads (scenes, the build list, scenarios,
/// recorded keys).
inline constexpr std::size_t kMaxTextFileBytes = 16u * 1024u * 1024u;

/// Reads the text file at `path` from disk, within kMaxTextFileBytes; the message of a
/// failure names the path and the cause ("... is larger than 16777216 bytes" for EFBIG).
IoStatus read_text_file(const std::string& path, std::string& out);

/// The folder holding `path` ("." when it names none); the string is a copy.
std::string parent_directory(const std::string& path);

/// Whether the game may write a file at `path`: a regular file the user may write, or a new
/// name in a folder that exists. Anything else (a folder, a device, a FIFO, a link to nothing,
/// a missing folder, a read-only file) is refused with one line naming the path and what is
/// there. Nothing is created.
IoStatus check_output_path(FileSystem& files, const std::string& path);
/// check_output_path on the real disk.
IoStatus check_output_path(const std::string& path);

/// Appends `data` to the regular file `path` (created when absent, in a folder that exists),
/// never waiting on a FIFO and never writing a device; every step is checked.
IoStatus append_to_file(const std::string& path, std::string_view data);

/// Replaces `path` with `data` so that a crash leaves either the old or the new file whole:
/// writes `temp_path` (same folder), fsyncs it, renames it over `path`, fsyncs the folder.
/// Only what check_output_path allows is written (no folder is made), and the new file keeps
/// the old one's permission bits. On failure before the rename, `path` is untouched and the
/// temp file is removed, unless the failure is EEXIST at its creation (the name is someone
/// else's: pick another); the message names the step that failed.
IoStatus write_file_atomically(FileSystem& files, const std::string& path,
                               const std::string& temp_path, std::string_view data);
/// The same through a temp file of its own, "<path>.tmp-<pid>-<n>": a name that is taken
/// (left by a copy that was killed, or planted) is passed over for the next.
IoStatus write_file_atomically(FileSystem& files, const std::string& path, std::string_view data);

}  // namespace engine
