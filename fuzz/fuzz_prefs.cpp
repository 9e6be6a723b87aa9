// The preferences file reader: any bytes as the store on disk load whole or are refused in one
// line and moved aside untouched; a store that loads saves back to the same bytes.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "platform/checksum.hpp"
#include "platform/file_io.hpp"
#include "platform/prefs.hpp"

namespace {

// A folder in memory: enough of a file system for loading and saving one store.
class MemoryFiles final : public engine::FileSystem {
 public:
  std::map<std::string, std::string> files;

  engine::IoStatus read_file(const std::string& path, std::string& out,
                             std::size_t max_bytes) override {
    auto it = files.find(path);
    if (it == files.end()) return engine::IoStatus::failure(ENOENT, "opening " + path);
    if (it->second.size() > max_bytes) return engine::IoStatus::failure(EFBIG, "reading " + path);
    out = it->second;
    return engine::IoStatus::success();
  }
  engine::IoStatus open_for_write(const std::string& path,
                                  std::unique_ptr<engine::WritableFile>& out) override {
    if (files.count(path) != 0) return engine::IoStatus::failure(EEXIST, "creating " + path);
    files[path];
    out = std::make_unique<File>(*this, path);
    return engine::IoStatus::success();
  }
  engine::IoStatus rename_replace(const std::string& from, const std::string& to) override {
    auto it = files.find(from);
    if (it == files.end()) return engine::IoStatus::failure(ENOENT, "renaming " + from);
    std::string bytes = std::move(it->second);
    files.erase(it);
    files[to] = std::move(bytes);
    return engine::IoStatus::success();
  }
  engine::IoStatus rename_no_replace(const std::string& from, const std::string& to) override {
    if (files.count(to) != 0) return engine::IoStatus::failure(EEXIST, "moving " + from);
    return rename_replace(from, to);
  }
  engine::IoStatus sync_directory(const std::string&) override { return engine::IoStatus::success(); }
  engine::IoStatus create_directories(const std::string&) override {
    return engine::IoStatus::success();
  }
  bool exists(const std::string& path) override { return files.count(path) != 0; }
  engine::IoStatus remove(const std::string& path) override {
    if (files.erase(path) == 0) return engine::IoStatus::failure(ENOENT, "removing " + path);
    return engine::IoStatus::success();
  }

 private:
  class File final : public engine::WritableFile {
   public:
    File(MemoryFiles& owner, std::string path) : owner_(owner), path_(std::move(path)) {}
    engine::IoStatus write(std::string_view data, std::size_t& written) override {
      owner_.files[path_].append(data);
      written = data.size();
      return engine::IoStatus::success();
    }
    engine::IoStatus sync() override { return engine::IoStatus::success(); }
    engine::IoStatus close() override { return engine::IoStatus::success(); }

   private:
    MemoryFiles& owner_;
    std::string path_;
  };
};

// The checksum stops mutated bytes at the door; an odd first byte asks for a file whose body
// length and checksum are made right, so the entries behind them get fuzzed too.
std::string file_from(std::string_view input) {
  if (input.empty() || (static_cast<std::uint8_t>(input[0]) & 1u) == 0) return std::string(input);
  std::string file(input.substr(1));
  if (file.size() < 20) return file;
  const std::uint32_t body = static_cast<std::uint32_t>(file.size() - 20);
  for (int i = 0; i < 4; ++i) file[16 + static_cast<std::size_t>(i)] = static_cast<char>(body >> (8 * i));
  const std::uint32_t crc = engine::crc32(file);
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>(crc >> (8 * i)));
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = "/prefs/prefs.dat";
  const std::string bytes = file_from(fuzz::as_text(data, size));
  MemoryFiles disk;
  disk.files[path] = bytes;
  std::vector<std::string> lines;
  engine::Prefs prefs(path, [&lines](std::string_view line) { lines.emplace_back(line); }, disk);
  if (!lines.empty()) {
    fuzz::require(lines.size() == 1, "more than one line for one load", lines.back());
    fuzz::require_one_line(lines[0], "prefs refusal");
    fuzz::require(prefs.size() == 0, "a refused store kept values", lines[0]);
    fuzz::require(disk.files.count(path + ".corrupt-1") == 1 && disk.files[path + ".corrupt-1"] == bytes,
                  "the refused file was not moved aside whole", lines[0]);
    return 0;
  }
  // It loaded: what it writes loads to a store that writes the very same bytes again.
  fuzz::require(prefs.save(), "a loaded store did not save", "");
  const std::string saved = disk.files[path];
  MemoryFiles again;
  again.files[path] = saved;
  engine::Prefs reloaded(path, [](std::string_view line) {
    fuzz::require(false, "a saved store does not load", line);
  }, again);
  fuzz::require(reloaded.size() == prefs.size(), "a saved store lost or gained keys", "");
  fuzz::require(reloaded.save(), "a reloaded store did not save", "");
  fuzz::require(again.files[path] == saved, "saving a reloaded store changed its bytes", "");
  return 0;
}
