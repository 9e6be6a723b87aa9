/*
 * Exercises a key-value store kept in one file on a real disk, from value round trips to saves cut
 * short by SIGKILL. A typical test opens Prefs on a path in its own temporary folder, collects the
 * lines the store reports, saves, then opens the path again and compares values, raw bytes and
 * folder listing. Failing disks are played by FileSystem wrappers that pass calls to the real one
 * and fail a chosen step. An open store holds a lock on its file, so many tests close the writer
 * in an inner block before reopening, and others keep it open to see the second store refused.
 */
#include "platform/prefs.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::FileSystem;
using engine::IoStatus;
using engine::Prefs;
using engine::WritableFile;
namespace fs = std::filesystem;

// Gives a test a fresh folder and removes it with everything inside at the end. Declare it before
// the stores that use it: destruction runs in reverse order, so the stores close before their
// folder disappears.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal. The pointer it returns leads into this local array, hence the copy into path_.
    char pattern[] = "/tmp/farmcart-prefs-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = made;
  }
  ~TempDir() {
    // The error_code overload reports a failed removal here instead of throwing; an exception
    // leaving a destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // A copy would remove the same folder a second time, possibly while the other object still uses
  // it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Keeps an absent file (nullopt) apart from an empty one (an empty string). Tests compare the
// optional itself, so "there was no file before and there is none now" passes as equality.
std::optional<std::string> read_bytes(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  std::string bytes;
  char buffer[8192];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

// Writes straight over the path, without the store's temporary file or rename, to plant chosen
// content. gtest's ASSERT macros need a function returning void, and a failure here leaves this
// helper but not the test that called it.
void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// The files of a folder, leaving out the stores' lock files, which stay beside them for good.
std::vector<std::string> list_dir(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // extension() is the part from the last dot, so "prefs.dat.lock" is skipped while
    // "prefs.dat.tmp-1-2" stays in the list.
    if (entry.path().extension() == ".lock") continue;
    names.push_back(entry.path().filename());
  }
  // A directory iterator gives names in no fixed order. Sorting lets callers compare with a
  // literal list, where "prefs.dat" comes before "prefs.dat.tmp" because it is a prefix of it.
  std::sort(names.begin(), names.end());
  return names;
}

// Collects what a store reports, one element per call of the sink, so that tests can check both
// the wording and how often something was said.
struct Lines {
  std::vector<std::string> lines;
  Prefs::ErrorSink sink() {
    // The sink holds a pointer to this object, so a Lines must outlive the store it is given to
    // and must not move meanwhile. Each view is copied into a string of its own, as it need not
    // stay valid after the call.
    return [this](std::string_view line) { lines.emplace_back(line); };
  }
};

// Compares floats by their bits: with == a NaN would differ from itself, and -0 would equal +0,
// hiding exactly the losses these tests look for.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// --- Fault injection ------------------------------------------------------------------------

enum class Fault {
  None,
  CreateFolder,  // mkdir -p fails
  Create,        // opening the temp file fails
  NoSpace,       // half the bytes go out, then ENOSPC
  WriteError,    // EIO on the first write
  ShortWrite,    // half the bytes go out, then write takes nothing
  Dribble,       // every write takes 3 bytes (legal, must not fail)
  Sync,          // fsync fails
  Close,         // close fails after the data went out
  Rename,        // renaming the temp over the file fails
  SyncFolder,    // fsync on the folder fails, after the rename
  Read,          // reading the store fails
  MoveAside,     // moving a bad file aside fails
};

// Stands between the store and a real temporary file. The fault is copied in when the file is
// opened, so changing FaultyFiles::fault later affects the next file and not this one.
class FaultyFile final : public WritableFile {
 public:
  FaultyFile(std::unique_ptr<WritableFile> real, Fault fault, std::string path)
      : real_(std::move(real)), fault_(fault), path_(std::move(path)) {}

  // A success may take only part of the data; `written` says how much, and the caller has to offer
  // the rest again. The partial cases below depend on that agreement.
  IoStatus write(std::string_view data, std::size_t& written) override {
    written = 0;
    // At least one byte, so the first write makes progress even when only one is offered: 1 / 2 is
    // 0, raised to 1.
    const std::size_t half = std::max<std::size_t>(1, data.size() / 2);
    switch (fault_) {
      case Fault::NoSpace:
        // The first call really puts half the data on the disk, so the error at the second call
        // meets a partly written temporary file that the store has to clean up.
        if (calls_++ == 0) return real_->write(data.substr(0, half), written);
        return IoStatus::failure(ENOSPC, "writing " + path_);
      case Fault::WriteError:
        return IoStatus::failure(EIO, "writing " + path_);
      case Fault::ShortWrite:
        if (calls_++ == 0) return real_->write(data.substr(0, half), written);
        // Success with `written` still 0: no error code, but no progress either. A writer that
        // simply looped until all bytes were taken would hang here.
        return IoStatus::success();
      case Fault::Dribble:
        return real_->write(data.substr(0, 3), written);
      default:
        return real_->write(data, written);
    }
  }
  IoStatus sync() override {
    if (fault_ == Fault::Sync) return IoStatus::failure(EIO, "syncing " + path_);
    return real_->sync();
  }
  IoStatus close() override {
    // The real file is closed before the failure is reported, so the test does not leak a
    // descriptor when it pretends that closing failed.
    IoStatus s = real_->close();
    if (fault_ == Fault::Close) return IoStatus::failure(EIO, "closing " + path_);
    return s;
  }

 private:
  std::unique_ptr<WritableFile> real_;
  Fault fault_;
  std::string path_;
  // Counts write calls for the two faults that let the first one through, NoSpace and ShortWrite.
  int calls_ = 0;
};

// The real disk, with one chosen step failing.
class FaultyFiles final : public FileSystem {
 public:
  // Read afresh at each call, so a test can load a store without faults, set one just before the
  // save and clear it again to watch the recovery.
  Fault fault = Fault::None;
  // Counts attempts, including those refused by Fault::Create. A save opens one temporary file, so
  // tests use this as the number of saves that got that far.
  int opened_for_write = 0;

  IoStatus read_file(const std::string& path, std::string& out, std::size_t max_bytes) override {
    if (fault == Fault::Read) return IoStatus::failure(EIO, "reading " + path);
    return real_.read_file(path, out, max_bytes);
  }
  IoStatus open_for_write(const std::string& path, std::unique_ptr<WritableFile>& out) override {
    ++opened_for_write;
    if (fault == Fault::Create) return IoStatus::failure(EACCES, "creating " + path);
    IoStatus s = real_.open_for_write(path, out);
    // Wraps only a file that was really opened; on failure the caller gets the real status and
    // whatever the real call left in `out`.
    if (s.ok()) out = std::make_unique<FaultyFile>(std::move(out), fault, path);
    return s;
  }
  IoStatus rename_replace(const std::string& from, const std::string& to) override {
    if (fault == Fault::Rename) return IoStatus::failure(EIO, "renaming " + from + " to " + to);
    return real_.rename_replace(from, to);
  }
  // Used for moving an unreadable file aside; it is separate from rename_replace so that this step
  // can fail while the final rename of a save still works.
  IoStatus rename_no_replace(const std::string& from, const std::string& to) override {
    if (fault == Fault::MoveAside) return IoStatus::failure(EACCES, "moving " + from);
    return real_.rename_no_replace(from, to);
  }
  IoStatus sync_directory(const std::string& dir) override {
    if (fault == Fault::SyncFolder) return IoStatus::failure(EIO, "syncing folder " + dir);
    return real_.sync_directory(dir);
  }
  IoStatus create_directories(const std::string& dir) override {
    if (fault == Fault::CreateFolder) return IoStatus::failure(ENOSPC, "creating folder " + dir);
    return real_.create_directories(dir);
  }
  bool exists(const std::string& path) override { return real_.exists(path); }
  IoStatus remove(const std::string& path) override { return real_.remove(path); }

 private:
  // The process-wide instance, not owned. lock(), resolve_links() and list_directory() are not
  // passed on here. Tests that open a second store with a sink while one on these files is still
  // alive rely on that: with lock() forwarded, the second would report the file as in use.
  engine::PosixFileSystem& real_ = engine::PosixFileSystem::instance();
};

// --- Values ---------------------------------------------------------------------------------

std::string long_text() {
  std::string s;
  // Yields "0\n1,2,3,4,5,6,7\n8," and so on: a newline after each multiple of 7, a comma
  // otherwise. The text is the same at each call, so a test can rebuild it for comparison instead
  // of keeping it.
  for (int i = 0; s.size() < 300000; ++i) s += std::to_string(i) + (i % 7 == 0 ? "\n" : ",");
  return s;
}

struct TextCase {
  const char* name;
  std::string text;
};

// Built once and shared. Names and texts must each be unique, because the round-trip test uses
// both as keys and counts the entries afterwards.
const std::vector<TextCase>& text_cases() {
  using namespace std::string_literals;
  // Texts with NUL bytes need the s suffix: "a\0b\0"s has four characters, whereas building a
  // string from the plain literal would stop at the first NUL and store just "a".
  static const std::vector<TextCase> cases = {
      {"empty", ""},
      {"plain", "a"},
      {"newlines", "line one\nline two\r\n\n"},
      {"quotes", "\"double\" 'single' `back`"},
      {"backslashes", "C:\\farm\\cart\\ \\n \\0 \\"},
      {"nul bytes", "a\0b\0"s},
      {"only nul", "\0\0\0"s},
      {"a then nul", "a\0"s},  // must not collide with "a"
      {"non-ASCII", "Überfahrt zum Hof 🐴 馬車 — ça va"},
      {"invalid UTF-8", "\xff\xfe\x80\xc3"},
      {"format-like", "%s %n {0} ${HOME}"},
      {"very long", long_text()},
  };
  return cases;
}

TEST(PrefsValues, EveryKindOfTextRoundTripsAsValueAndAsKey) {
  TempDir dir;
  const std::string path = dir.file("prefs.dat");
  {
    // The inner block closes this store before the next one opens. Otherwise the second would log
    // that the file is in use, and the empty-log check would fail.
    Lines log;
    Prefs prefs(path, log.sink());
    for (const auto& c : text_cases()) {
      // Each text goes in once as a value and once as a key, which shows that keys survive the
      // file with the same freedom as values, the empty key included.
      prefs.set_string(std::string("value/") + c.name, c.text);
      prefs.set_string(c.text, std::string("key/") + c.name);
    }
    ASSERT_TRUE(prefs.save());
    EXPECT_TRUE(log.lines.empty());
  }
  Lines log;
  Prefs loaded(path, log.sink());
  EXPECT_TRUE(log.lines.empty());
  // Twelve texts give 24 entries. Two keys falling together, such as "a" and "a" followed by NUL,
  // would make the count smaller.
  EXPECT_EQ(loaded.size(), 2 * text_cases().size());
  for (const auto& c : text_cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(loaded.get_string(std::string("value/") + c.name, "<missing>"), c.text);
    EXPECT_EQ(loaded.get_string(c.text, "<missing>"), std::string("key/") + c.name);
  }
}

TEST(PrefsValues, IntsAndFloatsRoundTripBitExactly) {
  const std::int32_t ints[] = {0, 1, -1, 42, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()};
  // Given as bit patterns because several of these have no portable literal, and a NaN's payload
  // would be lost in arithmetic.
  const std::uint32_t float_bits[] = {
      0x00000000u,  // +0
      0x80000000u,  // -0
      0x7f800000u,  // +inf
      0xff800000u,  // -inf
      0x7fc00000u,  // quiet NaN
      0xffc12345u,  // negative NaN with payload
      0x7fa00001u,  // signalling NaN with payload
      0x00000001u,  // smallest denormal
      0x807fffffu,  // largest negative denormal
      0x3f800000u,  // 1
      0x7f7fffffu,  // largest finite
      0x3eaaaaabu,  // 1/3
  };
  TempDir dir;
  const std::string path = dir.file("prefs.dat");
  {
    Prefs prefs(path);
    for (auto v : ints) prefs.set_int("i" + std::to_string(v), v);
    for (auto b : float_bits) prefs.set_float("f" + std::to_string(b), std::bit_cast<float>(b));
    for (auto b : float_bits) {
      // Checked before saving as well, so a failure tells whether the bits were lost in memory or
      // on the way through the file.
      EXPECT_EQ(bits(prefs.get_float("f" + std::to_string(b), 99.0f)), b) << "in memory " << b;
    }
    ASSERT_TRUE(prefs.save());
  }
  Prefs loaded(path);
  // The default 7 is not among the stored numbers, so a lost key cannot pass as a value read back.
  // The 99.0f used for the floats serves the same purpose.
  for (auto v : ints) EXPECT_EQ(loaded.get_int("i" + std::to_string(v), 7), v);
  for (auto b : float_bits) {
    EXPECT_EQ(bits(loaded.get_float("f" + std::to_string(b), 99.0f)), b) << std::hex << b;
  }
}

TEST(PrefsValues, WrongTypeReadsReturnTheDefaultAndTypesSurviveAFile) {
  TempDir dir;
  const std::string path = dir.file("prefs.dat");
  {
    Prefs prefs(path);
    // Zero is stored on purpose: reading it back as 0 and not as the default 9 shows that a stored
    // zero is not taken for a missing key.
    prefs.set_int("int", 0);
    prefs.set_float("float", 0.0f);
    // Text that looks like a number is still text: get_int must return its default for it and not
    // convert it to 5.
    prefs.set_string("text", "5");
    prefs.set_int("changes type", 3);
    // A key holds one value of one type. Setting it to text replaces the number, so after loading
    // get_int finds nothing of its type there.
    prefs.set_string("changes type", "now text");
    ASSERT_TRUE(prefs.save());
  }
  Prefs prefs(path);
  EXPECT_EQ(prefs.get_int("int", 9), 0);
  EXPECT_EQ(prefs.get_float("int", 2.5f), 2.5f);
  EXPECT_EQ(prefs.get_string("int", "d"), "d");
  EXPECT_EQ(prefs.get_int("float", 9), 9);
  EXPECT_EQ(prefs.get_float("float", 2.5f), 0.0f);
  EXPECT_EQ(prefs.get_string("float", "d"), "d");
  EXPECT_EQ(prefs.get_int("text", 9), 9);
  EXPECT_EQ(prefs.get_float("text", 2.5f), 2.5f);
  EXPECT_EQ(prefs.get_string("text", "d"), "5");
  EXPECT_EQ(prefs.get_int("changes type", 9), 9);
  EXPECT_EQ(prefs.get_string("changes type"), "now text");
  // Plain defaults for absent keys.
  EXPECT_EQ(prefs.get_int("absent"), 0);
  // Compared as bits so that the plain default is known to be +0 and not -0.
  EXPECT_EQ(bits(prefs.get_float("absent")), 0u);
  EXPECT_EQ(prefs.get_string("absent"), "");
}

TEST(PrefsValues, HasKeyDeleteKeyAndDeleteAllReachTheFile) {
  TempDir dir;
  const std::string path = dir.file("prefs.dat");
  Prefs prefs(path);
  prefs.set_int("a", 1);
  prefs.set_float("b", 2.0f);
  prefs.set_string("c", "3");
  EXPECT_TRUE(prefs.has_key("a") && prefs.has_key("b") && prefs.has_key("c"));
  EXPECT_FALSE(prefs.has_key("d"));
  ASSERT_TRUE(prefs.save());

  prefs.delete_key("missing");
  // The save above cleared the flag, so it could only be set again by the delete itself.
  EXPECT_FALSE(prefs.dirty()) << "deleting an absent key changes nothing";
  prefs.delete_key("b");
  EXPECT_TRUE(prefs.dirty());
  EXPECT_FALSE(prefs.has_key("b"));
  EXPECT_EQ(bits(prefs.get_float("b", 4.0f)), bits(4.0f));
  ASSERT_TRUE(prefs.save());
  {
    // Opened while `prefs` still holds the lock. A second store may read the file, which is all
    // this check needs.
    Prefs loaded(path);
    EXPECT_TRUE(loaded.has_key("a"));
    EXPECT_FALSE(loaded.has_key("b"));
    EXPECT_TRUE(loaded.has_key("c"));
  }

  prefs.delete_all();
  EXPECT_TRUE(prefs.dirty());
  EXPECT_EQ(prefs.size(), 0u);
  ASSERT_TRUE(prefs.save());
  // The store is already empty and saved, so this second clearing must not ask for another write.
  prefs.delete_all();
  EXPECT_FALSE(prefs.dirty()) << "clearing an empty store changes nothing";
  Prefs loaded(path);
  EXPECT_EQ(loaded.size(), 0u);
}

// --- Saving policy --------------------------------------------------------------------------

TEST(PrefsSaving, ManySetsInOneFrameCauseOneWrite) {
  TempDir dir;
  FaultyFiles files;
  Prefs prefs(dir.file("prefs.dat"), {}, files);
  EXPECT_FALSE(prefs.dirty());
  EXPECT_TRUE(prefs.save_if_dirty());
  EXPECT_EQ(files.opened_for_write, 0) << "nothing changed, nothing written";

  // A hundred changes only mark the store as changed; the file is touched at the next
  // save_if_dirty, which writes the last value, 99.
  for (int i = 0; i < 100; ++i) prefs.set_int("distance", i);
  prefs.set_string("name", "Bess");
  EXPECT_TRUE(prefs.dirty());
  EXPECT_TRUE(prefs.save_if_dirty());
  EXPECT_EQ(files.opened_for_write, 1);
  EXPECT_FALSE(prefs.dirty());
  EXPECT_TRUE(prefs.save_if_dirty());
  EXPECT_EQ(files.opened_for_write, 1);

  // 99 is what the loop left behind and what was saved, so setting it again must not make the
  // store dirty.
  prefs.set_int("distance", 99);  // unchanged
  prefs.set_string("name", "Bess");
  EXPECT_FALSE(prefs.dirty());
  prefs.set_float("speed", -0.0f);
  EXPECT_TRUE(prefs.dirty());
  // The value equals the one in memory, but that one has not reached the disk yet. "Unchanged"
  // must leave the flag alone, not clear it.
  prefs.set_float("speed", -0.0f);
  EXPECT_TRUE(prefs.dirty()) << "re-setting an unsaved value must not lose it";
  prefs.save_if_dirty();
  // -0.0f == 0.0f is true, so a store comparing with == would miss this change and keep the old
  // sign on disk.
  prefs.set_float("speed", 0.0f);  // same value, different bits
  EXPECT_TRUE(prefs.dirty());
  EXPECT_TRUE(prefs.save());
  // One write for the distance and the name, one for -0.0 and one for +0.0.
  EXPECT_EQ(files.opened_for_write, 3);
}

TEST(PrefsSaving, MissingFileIsAnEmptyStoreAndFoldersAreMadeOnSave) {
  TempDir dir;
  const std::string path = dir.file("data/farmcart/prefs.dat");
  Lines log;
  {
    Prefs prefs(path, log.sink());
    EXPECT_EQ(prefs.size(), 0u);
    // Checked while the store is open, so this also rules out a lock file made at load, which
    // would have needed the folder.
    EXPECT_FALSE(fs::exists(dir.file("data"))) << "loading must not create anything";
    prefs.set_int("coins", 12);
    ASSERT_TRUE(prefs.save());
  }
  EXPECT_EQ(list_dir(dir.file("data/farmcart")), std::vector<std::string>{"prefs.dat"});
  Prefs loaded(path, log.sink());
  EXPECT_EQ(loaded.get_int("coins"), 12);
  EXPECT_TRUE(log.lines.empty());
}

TEST(PrefsSaving, MemoryOnlyStoreKeepsValuesAndSavesTrivially) {
  Lines log;
  Prefs prefs(Prefs::MemoryOnly{}, log.sink());
  EXPECT_TRUE(prefs.memory_only());
  prefs.set_string("k", "v");
  EXPECT_TRUE(prefs.dirty());
  // With no file behind it, saving succeeds at once and clears the flag, so code that calls this
  // each frame needs no special case.
  EXPECT_TRUE(prefs.save_if_dirty());
  EXPECT_FALSE(prefs.dirty());
  EXPECT_EQ(prefs.get_string("k"), "v");
  EXPECT_TRUE(log.lines.empty());
}

// A file beside the store that only looks like a temporary file is not ours to remove; a name
// that is taken, a link planted there above all, is never written through.
TEST(PrefsSaving, TemporaryFilesAreUniqueAndOnlyOnesOwnAreRemoved) {
  TempDir dir;
  const std::string path = dir.file("prefs.dat");
  {
    Prefs prefs(path);
    prefs.set_int("kept", 5);
    ASSERT_TRUE(prefs.save());
  }
  // Without "-<pid>-<n>" at the end this is no name a save would use, so both opening the store
  // and saving it have to leave the file alone.
  write_bytes(path + ".tmp", "FARMPREF half a sav");
  Lines log;
  Prefs prefs(path, log.sink());
  EXPECT_EQ(prefs.get_int("kept"), 5);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(read_bytes(path + ".tmp"), "FARMPREF half a sav");
  prefs.set_int("kept", 6);
  ASSERT_TRUE(prefs.save());
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"prefs.dat", "prefs.dat.tmp"}));
  EXPECT_EQ(Prefs(path).get_int("kept"), 6);
}

TEST(PrefsSaving, APlantedLinkAtATemporaryNameIsNotFollowed) {
  TempDir dir;
  const std::string path = dir.file("prefs.dat");
  const std::string victim = dir.file("victim.txt");
  const std::string planted = path + ".tmp-planted";
  write_bytes(victim, "precious");
  fs::create_symlink(victim, planted);
  // The temporary name is passed in by the caller here, which lets the test occupy it beforehand.
  // Creating the file must fail on a name that exists; opening through the link would put "new"
  // over the victim's content.
  engine::IoStatus s =
      engine::write_file_atomically(engine::PosixFileSystem::instance(), path, planted, "new");
  EXPECT_EQ(s.code, EEXIST) << s.message;
  EXPECT_EQ(read_bytes(victim), "precious");
  // Cleaning up after a failed write may remove only a temporary file that the write itself
  // created.
  EXPECT_TRUE(fs::is_symlink(planted)) << "not ours: left where it is";
  EXPECT_FALSE(fs::exists(path));
}

// A copy that died in the middle of a save leaves "<file>.tmp-<pid>-<n>" behind. The copy that
// holds the lock is the only one saving there, so it removes such files, and nothing else.
TEST(PrefsSaving, TheCopyHoldingTheLockRemovesTemporaryFilesADeadCopyLeft) {
  TempDir dir;
  const std::string path = dir.file("prefs.dat");
  {
    Prefs prefs(path);
    prefs.set_int("kept", 5);
    ASSERT_TRUE(prefs.save());
  }
  // Near misses of the leftover pattern: another store's name, no numbers at all, a missing or
  // non-numeric second number, a third number, and a store name that merely begins the same way.
  const std::vector<std::string> not_ours = {"other.dat.tmp-1-2", "prefs.dat.tmp",
                                             "prefs.dat.tmp-", "prefs.dat.tmp-12-",
                                             "prefs.dat.tmp-12-x", "prefs.dat.tmp-planted",
                                             "prefs.dat.tmp-1-2-3", "prefs.datx.tmp-1-2"};
  for (const auto& name : not_ours) write_bytes(dir.file(name), "someone's");
  // Both of these fit the pattern and must go, whatever process number they carry and whether or
  // not they hold any bytes.
  write_bytes(dir.file("prefs.dat.tmp-999999-3"), "FARMPREF half a sav");
  write_bytes(dir.file("prefs.dat.tmp-7-12"), "");
  std::vector<std::string> expected = not_ours;
  expected.push_back("prefs.dat");
  // Sorted like the result of list_dir, so the two lists can be compared directly.
  std::sort(expected.begin(), expected.end());

  Lines log;
  // Opening is what cleans the folder; no save is needed. The store stays open to the end of the
  // test so that the next one is refused the lock.
  Prefs first(path, log.sink());
  EXPECT_EQ(first.get_int("kept"), 5);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(list_dir(dir.path()), expected);

  // A second copy has no lock: whatever it finds may be the first one's save in progress.
  write_bytes(dir.file("prefs.dat.tmp-999999-4"), "FARMPREF half a sav");
  { Prefs second(path, log.sink()); }
  EXPECT_EQ(log.lines.size(), 1u) << "the second copy says it is in use elsewhere";
  EXPECT_TRUE(fs::exists(dir.file("prefs.dat.tmp-999999-4")));
}

TEST(PrefsSaving, APathThatIsALinkIsWrittenThroughToItsTarget) {
  TempDir dir;
  fs::create_directory(dir.file("real"));
  const std::string target = dir.file("real/store.dat");
  const std::string path = dir.file("prefs.dat");
  fs::create_symlink("real/store.dat", path);  // relative, and dangling until the first save
  {
    Prefs prefs(path);
    prefs.set_int("level", 3);
    ASSERT_TRUE(prefs.save());
  }
  // A rename onto the link's own name would have replaced it with a regular file and left the
  // target untouched, so the store has to rename onto the target.
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(Prefs(target).get_int("level"), 3);
  Prefs again(path);
  again.set_int("level", 4);
  ASSERT_TRUE(again.save());
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(Prefs(target).get_int("level"), 4);
  // Nothing but the store remains in the target's folder after two saves, so no temporary file was
  // left beside it.
  EXPECT_EQ(list_dir(dir.file("real")), std::vector<std::string>{"store.dat"});
}

// A second copy of the game on the same file reads it but says so and saves nothing, so the
// two never fight over the file.
TEST(PrefsSaving, ASecondCopyOnTheSameFileSaysSoAndSavesNothing) {
  TempDir dir;
  const std::string path = dir.file("prefs.dat");
  // Stays open through the whole test and so keeps the lock; everything about the second copy
  // depends on that.
  Prefs first(path);
  first.set_int("level", 2);
  ASSERT_TRUE(first.save());
  Lines log;
  {
    Prefs second(path, log.sink());
    EXPECT_EQ(second.get_int("level"), 2);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "prefs: " + path + " is in use by another copy of the game; this one "
                            "plays on with what it read and saves nothing");
    second.set_int("level", 9);
    // The refusal was already reported at load, so a save that is turned down returns false
    // without adding a line.
    EXPECT_FALSE(second.save());
    EXPECT_EQ(log.lines.size(), 1u);
  }
  // The first copy must still be able to save after the second has come and gone: closing a
  // refused store must not release the other's lock.
  first.set_int("level", 3);
  EXPECT_TRUE(first.save());
  EXPECT_EQ(Prefs(path).get_int("level"), 3);
}

// Two names of one store (a link to it, a linked folder) are one store: the second copy gets
// the same lock refused, and neither takes the other's save in progress for a leftover.
TEST(PrefsSaving, ASecondCopyThroughALinkOrALinkedFolderIsRefusedAsOnTheSamePath) {
  TempDir dir;
  fs::create_directory(dir.file("st"));
  const std::string path = dir.file("st/prefs.dat");
  fs::create_symlink("prefs.dat", dir.file("st/alias.dat"));
  fs::create_directory_symlink("st", dir.file("st-link"));
  Prefs first(path);
  first.set_int("level", 2);
  ASSERT_TRUE(first.save());
  // A link to the file, a link to its folder and a path with ".." in it. If the lock went by the
  // spelling of the path, each of these would get a lock of its own.
  for (const std::string& alias : {dir.file("st/alias.dat"), dir.file("st-link/prefs.dat"),
                                   dir.file("st/../st/prefs.dat")}) {
    SCOPED_TRACE(alias);
    // A save of the first copy's in progress, as the second copy would find it.
    write_bytes(path + ".tmp-999999-1", "FARMPREF half a sav");
    Lines log;
    Prefs second(alias, log.sink());
    EXPECT_EQ(second.get_int("level"), 2);
    ASSERT_EQ(log.lines.size(), 1u);
    // The line names the path the caller gave, not the one the links lead to.
    EXPECT_EQ(log.lines[0], "prefs: " + alias + " is in use by another copy of the game; this one "
                            "plays on with what it read and saves nothing");
    second.set_int("level", 9);
    EXPECT_FALSE(second.save());
    EXPECT_TRUE(fs::exists(path + ".tmp-999999-1")) << "not the second copy's to remove";
    // Removed by hand so that the next alias starts from the same folder content.
    fs::remove(path + ".tmp-999999-1");
  }
  first.set_int("level", 3);
  EXPECT_TRUE(first.save());
  EXPECT_EQ(Prefs(dir.file("st/alias.dat")).get_int("level"), 3);
}

// A link whose target is missing is written through only into a folder that exists: no
// folders are made where it points.
TEST(PrefsSaving, ADanglingLinkIntoMissingFoldersMakesNothingThere) {
  TempDir dir;
  const std::string path = dir.file("prefs.dat");
  fs::create_symlink(dir.file("deep/er/authorized_keys"), path);
  Lines log;
  Prefs prefs(path, log.sink());
  prefs.set_int("coins", 1);
  // For a plain path a save makes missing folders, but not for folders a link points into: a link
  // could otherwise have directories made anywhere.
  EXPECT_FALSE(prefs.save());
  ASSERT_EQ(log.lines.size(), 1u);
  // Both paths appear, the one the game was given and the one the link leads to, since the missing
  // folder is on the link's side.
  EXPECT_EQ(log.lines[0], "prefs: could not save " + path + ": writing " + dir.file("deep/er/authorized_keys") +
                              ": the folder " + dir.file("deep/er") + " does not exist");
  EXPECT_FALSE(fs::exists(dir.file("deep")));
  EXPECT_TRUE(fs::is_symlink(path));
}

// A save keeps the store's permission bits (a private store stays private); a store its
// owner made read-only is left as it is, and the save says so.
TEST(PrefsSaving, ASaveKeepsTheStoresModeAndLeavesAReadOnlyStoreAlone) {
  struct Case {
    fs::perms mode;
    // Whether the save is expected to go through with this mode.
    bool saves;
  };
  // Replacing a file by rename needs write permission on the folder, not on the file, so the
  // system alone would not stop a save over a 0444 store. The store has to look at the mode
  // itself.
  const Case cases[] = {{fs::perms(0600), true}, {fs::perms(0640), true}, {fs::perms(0444), false},
                        {fs::perms(0400), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    TempDir dir;
    const std::string path = dir.file("prefs.dat");
    {
      Prefs old(path);
      old.set_int("coins", 1);
      ASSERT_TRUE(old.save());
    }
    // Set after the first save, so the next save has to carry over a mode it finds on disk instead
    // of the one new files get.
    fs::permissions(path, c.mode);
    const auto before = read_bytes(path);
    Lines log;
    Prefs prefs(path, log.sink());
    prefs.set_int("coins", 2);
    EXPECT_EQ(prefs.save(), c.saves);
    EXPECT_EQ(fs::status(path).permissions(), c.mode);
    if (c.saves) {
      EXPECT_TRUE(log.lines.empty());
      EXPECT_EQ(Prefs(path).get_int("coins"), 2);
    } else {
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_NE(log.lines[0].find("the file is read-only (mode 0"), std::string::npos) << log.lines[0];
      EXPECT_EQ(read_bytes(path), before);
      EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"prefs.dat"});
    }
  }
}

// Only what a save of ours could have left is removed: a link, a folder or a FIFO under a
// leftover's name stays, and so does what it points to.
TEST(PrefsSaving, TheCleanUpRemovesOnlyRegularFilesNeverLinksFoldersOrFifos) {
  TempDir dir;
  const std::string path = dir.file("prefs.dat");
  {
    Prefs prefs(path);
    prefs.set_int("kept", 5);
    ASSERT_TRUE(prefs.save());
  }
  write_bytes(dir.file("victim"), "precious");
  // The four entries below all fit the leftover pattern; only the last is a regular file, and only
  // that one may disappear when the store is opened.
  fs::create_symlink(dir.file("victim"), dir.file("prefs.dat.tmp-1-1"));
  fs::create_directory(dir.file("prefs.dat.tmp-1-2"));
  ASSERT_EQ(::mkfifo(dir.file("prefs.dat.tmp-1-3").c_str(), 0600), 0);
  write_bytes(dir.file("prefs.dat.tmp-1-4"), "FARMPREF half a sav");
  Prefs prefs(path);
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"prefs.dat", "prefs.dat.tmp-1-1", "prefs.dat.tmp-1-2",
                                                          "prefs.dat.tmp-1-3", "victim"}));
  // Removing a link does not harm its target, but opening or truncating through it would, so the
  // content is checked as well.
  EXPECT_EQ(read_bytes(dir.file("victim")), "precious");
}

TEST(PrefsSaving, WritesTakenAFewBytesAtATimeStillSaveEverything) {
  TempDir dir;
  const std::string path = dir.file("prefs.dat");
  FaultyFiles files;
  files.fault = Fault::Dribble;
  Lines log;
  Prefs prefs(path, log.sink(), files);
  // At three bytes a write, this value alone takes more than 1600 calls, so any slip in offering
  // the remaining bytes would show up in the file.
  prefs.set_string("story", long_text().substr(0, 5000));
  prefs.set_int("n", -7);
  ASSERT_TRUE(prefs.save());
  EXPECT_TRUE(log.lines.empty());
  // `prefs` is still open, yet this store gets the lock and logs nothing, because FaultyFiles does
  // not pass lock() on to the disk.
  Prefs loaded(path, log.sink());
  EXPECT_EQ(loaded.get_string("story"), long_text().substr(0, 5000));
  EXPECT_EQ(loaded.get_int("n"), -7);
  EXPECT_TRUE(log.lines.empty());
}

TEST(PrefsSaving, FailingSavesBackOffAcrossFramesAndRecover) {
  TempDir dir;
  const std::string path = dir.file("prefs.dat");
  FaultyFiles files;
  files.fault = Fault::Create;
  Lines log;
  Prefs prefs(path, log.sink(), files);
  prefs.set_int("coins", 3);
  // Stands for a thousand frames of a game loop on a broken disk. The flag stays set and each call
  // returns false, but only a few of them may touch the disk.
  for (int frame = 0; frame < 1000; ++frame) EXPECT_FALSE(prefs.save_if_dirty());
  EXPECT_GE(files.opened_for_write, 2) << "must keep retrying";
  EXPECT_LE(files.opened_for_write, 15) << "must not retry every frame";
  ASSERT_EQ(log.lines.size(), 1u) << "a fault that lasts is said once, not at every retry";
  // rfind with position 0 can match only at the very start, so a result of 0 means "begins with".
  // The same form is used throughout these tests.
  EXPECT_EQ(log.lines[0].rfind("prefs: could not save " + path + ": creating ", 0), 0u)
      << log.lines[0];

  const int before = files.opened_for_write;
  EXPECT_FALSE(prefs.save()) << "an explicit save always tries";
  // An explicit save ignores the waiting time between retries, hence exactly one attempt more.
  EXPECT_EQ(files.opened_for_write, before + 1);

  files.fault = Fault::None;
  int frames = 0;
  // The frame limit keeps a store that fails to recover from hanging the test.
  while (prefs.dirty() && frames < 1000) {
    prefs.save_if_dirty();
    ++frames;
  }
  EXPECT_FALSE(prefs.dirty());
  // Bounds the longest pause between retries: once the fault is gone, the values must reach the
  // disk within 520 frames.
  EXPECT_LE(frames, 520);
  EXPECT_EQ(log.lines.size(), 2u);
  // Creating the file was the failing step, so each attempt was counted in opened_for_write, and
  // all but the last of them failed.
  EXPECT_EQ(log.lines.back(), "prefs: saved " + path + " after " +
                                  std::to_string(files.opened_for_write - 1) + " failed attempts");
  EXPECT_EQ(Prefs(path).get_int("coins"), 3);
}

// --- Failed saves ---------------------------------------------------------------------------

struct FailedSaveCase {
  const char* name;
  Fault fault;
  std::vector<const char*> says;  // each must appear in the line
};

TEST(PrefsFailedSave, EachFaultIsOneLineKeepsValuesAndLeavesTheFileAsItWas) {
  // The expected words come from two places: the step and path given by FaultyFiles, and the
  // system's text for the error code, such as "Permission denied" for EACCES. SyncFolder is not
  // listed because it fails after the rename, when the new file is already in place.
  const std::vector<FailedSaveCase> cases = {
      {"no folder", Fault::CreateFolder, {"creating folder", "No space left on device"}},
      {"no temp file", Fault::Create, {"creating", ".tmp", "Permission denied"}},
      {"disk full", Fault::NoSpace, {"writing", ".tmp", "No space left on device"}},
      {"I/O error", Fault::WriteError, {"writing", "Input/output error"}},
      {"short write", Fault::ShortWrite, {"writing", "short write"}},
      {"fsync", Fault::Sync, {"syncing", ".tmp", "Input/output error"}},
      {"close", Fault::Close, {"closing", "Input/output error"}},
      {"rename", Fault::Rename, {"renaming", "Input/output error"}},
  };
  for (const auto& c : cases) {
    for (bool had_file : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (had_file ? ", over an old file" : ", first save"));
      TempDir dir;
      const std::string path = dir.file("prefs.dat");
      // Stays empty for a first save, so the comparison after the failure then demands that there
      // is still no file at the path.
      std::optional<std::string> before;
      if (had_file) {
        Prefs old(path);
        old.set_int("coins", 1);
        old.set_string("horse", "Bess");
        ASSERT_TRUE(old.save());
        before = read_bytes(path);
      }
      FaultyFiles files;
      Lines log;
      Prefs prefs(path, log.sink(), files);
      prefs.set_int("coins", 2);
      prefs.set_string("horse", std::string(4000, 'h'));  // big enough for several writes
      // Set only now, after the store has loaded, so the fault meets the save and not the load.
      files.fault = c.fault;

      EXPECT_FALSE(prefs.save());
      ASSERT_EQ(log.lines.size(), 1u);
      const std::string& line = log.lines[0];
      EXPECT_EQ(line.rfind("prefs: could not save " + path + ": ", 0), 0u) << line;
      for (const char* word : c.says) EXPECT_NE(line.find(word), std::string::npos) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos);

      EXPECT_TRUE(prefs.dirty());
      EXPECT_EQ(prefs.get_int("coins"), 2);
      EXPECT_EQ(prefs.get_string("horse"), std::string(4000, 'h'));
      EXPECT_EQ(read_bytes(path), before) << "the file on disk must be untouched";
      if (fs::exists(dir.path())) {
        EXPECT_EQ(list_dir(dir.path()),
                  had_file ? std::vector<std::string>{"prefs.dat"} : std::vector<std::string>{})
            << "no temp file may be left behind";
      }

      // The same store object must be able to save later: a failed attempt may not leave it in a
      // state that needs reopening.
      files.fault = Fault::None;
      EXPECT_TRUE(prefs.save());
      EXPECT_EQ(Prefs(path).get_string("horse"), std::string(4000, 'h'));
    }
  }
}

TEST(PrefsFailedSave, FolderSyncFailureIsReportedAndRetriedWithTheNewFileInPlace) {
  TempDir dir;
  const std::string path = dir.file("prefs.dat");
  FaultyFiles files;
  Lines log;
  Prefs prefs(path, log.sink(), files);
  prefs.set_int("coins", 4);
  files.fault = Fault::SyncFolder;
  EXPECT_FALSE(prefs.save());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("syncing folder"), std::string::npos) << log.lines[0];
  EXPECT_TRUE(prefs.dirty()) << "durability unconfirmed, so it is written again";
  Lines reload_log;
  // The rename happened before the fault, so a reader finds the new value although the save
  // returned false.
  EXPECT_EQ(Prefs(path, reload_log.sink()).get_int("coins"), 4);
  EXPECT_TRUE(reload_log.lines.empty());
}

// --- A fault at every file call of a save ---------------------------------------------------

enum class Injected { NoSpace, IoError, ShortWrite };

const char* injected_name(Injected k) {
  switch (k) {
    case Injected::NoSpace:
      return "ENOSPC";
    case Injected::IoError:
      return "EIO";
    case Injected::ShortWrite:
      return "short write";
  }
  // Reached only by a value that matches none of the enumerators.
  return "?";
}

// The real disk, every call passed through and, while counting, named in `calls`. From call
// `fail_at` on (only that one when `once`) each call fails with the chosen fault: ENOSPC and
// EIO at any call, a short write (half the bytes taken, success reported) at writes only.
// exists() says yes when it fails, as the real one does when unsure; resolve_links() then
// follows nothing.
class CallFaults final : public FileSystem {
 public:
  // Holds the calls since start(). Its size is also the index of the next call, which is how hit()
  // knows where it is.
  std::vector<std::string> calls;
  int failed = 0;          // calls that failed since start()
  int failed_removes = 0;  // of which remove()
  // Makes moving aside fail on its own, whether or not calls are being counted. open_store needs
  // it while loading, before start().
  bool refuse_move_aside = false;

  // Begins a new numbering at 0. A negative fail_at records the calls and fails none of them,
  // which is how a clean save is listed.
  void start(int fail_at, Injected kind, bool once) {
    calls.clear();
    counting_ = true;
    fail_at_ = fail_at;
    kind_ = kind;
    once_ = once;
    failed = failed_removes = 0;
  }
  // Ends both recording and failing. `calls` keeps its content, so it can still be read
  // afterwards.
  void stop() { counting_ = false; }

  // True when this call is to fail (short writes: when this write is to be short).
  bool hit(const char* what) {
    if (!counting_) return false;
    const int i = static_cast<int>(calls.size());
    // Recorded before it is decided whether the call fails, so failed calls appear in the list too
    // and take up an index.
    calls.emplace_back(what);
    // With fail_at 3, calls 0 to 2 pass. With `once` only call 3 fails; without it, call 3 and all
    // that follow do.
    if (fail_at_ < 0 || (once_ ? i != fail_at_ : i < fail_at_)) return false;
    // A short write makes sense only for writes. Other calls keep their index but go through even
    // after the fault has begun.
    if (kind_ == Injected::ShortWrite && std::string_view(what) != "write") return false;
    ++failed;
    if (std::string_view(what) == "remove") ++failed_removes;
    return true;
  }
  IoStatus fault(const std::string& what) const {
    return IoStatus::failure(kind_ == Injected::NoSpace ? ENOSPC : EIO, what);
  }
  bool short_writes() const { return kind_ == Injected::ShortWrite; }

  IoStatus read_file(const std::string& path, std::string& out, std::size_t max_bytes) override {
    if (hit("read_file")) return fault("reading " + path);
    return real_.read_file(path, out, max_bytes);
  }
  // Defined further down, because it creates a CallFaultFile, which in turn calls hit() and needs
  // this class to be complete.
  IoStatus open_for_write(const std::string& path, std::unique_ptr<WritableFile>& out) override;
  IoStatus rename_replace(const std::string& from, const std::string& to) override {
    if (hit("rename_replace")) return fault("renaming " + from + " to " + to);
    return real_.rename_replace(from, to);
  }
  IoStatus rename_no_replace(const std::string& from, const std::string& to) override {
    if (hit("rename_no_replace")) return fault("moving " + from + " to " + to);
    if (refuse_move_aside) return IoStatus::failure(EACCES, "moving " + from);
    return real_.rename_no_replace(from, to);
  }
  IoStatus sync_directory(const std::string& dir) override {
    if (hit("sync_directory")) return fault("syncing folder " + dir);
    return real_.sync_directory(dir);
  }
  IoStatus create_directories(const std::string& dir) override {
    if (hit("create_directories")) return fault("creating folder " + dir);
    return real_.create_directories(dir);
  }
  bool exists(const std::string& path) override {
    if (hit("exists")) return true;
    return real_.exists(path);
  }
  IoStatus remove(const std::string& path) override {
    if (hit("remove")) return fault("removing " + path);
    return real_.remove(path);
  }
  IoStatus lock(const std::string& path, std::unique_ptr<engine::FileLock>& out) override {
    if (hit("lock")) {
      // Without a lock object the caller cannot mistake a failed attempt for a lock it holds.
      out.reset();
      return fault("locking " + path);
    }
    return real_.lock(path, out);
  }
  std::string resolve_links(const std::string& path) override {
    if (hit("resolve_links")) return path;
    return real_.resolve_links(path);
  }
  IoStatus list_directory(const std::string& dir, std::vector<std::string>& names) override {
    if (hit("list_directory")) {
      names.clear();
      return fault("listing folder " + dir);
    }
    return real_.list_directory(dir, names);
  }

 private:
  engine::PosixFileSystem& real_ = engine::PosixFileSystem::instance();
  bool counting_ = false;
  int fail_at_ = -1;
  Injected kind_ = Injected::IoError;
  bool once_ = true;
};

// Reports a file's own calls to the CallFaults that opened it, so they are numbered in one
// sequence with the folder calls. It asks at each call and keeps a reference, so the CallFaults
// must outlive it and can start or stop failing files that are already open.
class CallFaultFile final : public WritableFile {
 public:
  CallFaultFile(std::unique_ptr<WritableFile> real, CallFaults& files, std::string path)
      : real_(std::move(real)), files_(files), path_(std::move(path)) {}
  IoStatus write(std::string_view data, std::size_t& written) override {
    written = 0;
    if (files_.hit("write")) {
      if (!files_.short_writes()) return files_.fault("writing " + path_);
      // Half of one byte is none, so this gives success with nothing written. From two bytes up,
      // half is passed on: of 9 bytes, 4 reach the disk.
      if (data.size() < 2) return IoStatus::success();
      data = data.substr(0, data.size() / 2);
    }
    return real_->write(data, written);
  }
  IoStatus sync() override {
    if (files_.hit("sync")) return files_.fault("syncing " + path_);
    return real_->sync();
  }
  IoStatus close() override {
    // The descriptor is gone even when close fails.
    IoStatus s = real_->close();
    if (files_.hit("close")) return files_.fault("closing " + path_);
    return s;
  }

 private:
  std::unique_ptr<WritableFile> real_;
  CallFaults& files_;
  std::string path_;
};

IoStatus CallFaults::open_for_write(const std::string& path, std::unique_ptr<WritableFile>& out) {
  out.reset();
  // `out` was emptied first, so a caller cannot go on with an earlier file after a failure.
  if (hit("open_for_write")) return fault("creating " + path);
  IoStatus s = real_.open_for_write(path, out);
  if (s.ok()) out = std::make_unique<CallFaultFile>(std::move(out), *this, path);
  return s;
}

// Where the store stands before the save that meets the fault.
enum class Before { NoFolder, OldStore, UnreadableFile };

// One starting point for the fault tests. The name appears in the trace and in the printed list of
// calls.
struct SaveSetup {
  const char* name;
  Before before;
};

constexpr SaveSetup kSaveSetups[] = {
    {"first save, folder missing", Before::NoFolder},
    {"over an old store", Before::OldStore},
    {"over an unreadable file that could not be moved aside", Before::UnreadableFile},
};

std::vector<std::string> temp_files_in(const std::string& dir) {
  std::vector<std::string> temps;
  // Iterating over a missing folder throws, and in the case without a folder a fault may strike
  // before the save has made it.
  if (!fs::exists(dir)) return temps;
  for (const auto& name : list_dir(dir)) {
    if (name.find(".tmp-") != std::string::npos) temps.push_back(name);
  }
  return temps;
}

// The bytes of every prefs.dat.corrupt-N in `dir`.
std::vector<std::string> aside_files_in(const std::string& dir) {
  // Returns contents instead of names, so the caller can count how many copies of the unreadable
  // file were kept.
  std::vector<std::string> asides;
  if (!fs::exists(dir)) return asides;
  for (const auto& name : list_dir(dir)) {
    if (name.find(".corrupt-") != std::string::npos) asides.push_back(*read_bytes(dir + "/" + name));
  }
  return asides;
}

const std::string kUnreadableBytes = "FARMPREF but nothing after it";

// Lays out the folder as `before` says and opens the store on `files` with the old values; the
// save still to come sets the new ones. `old_bytes` gets the file at the path, if any.
std::unique_ptr<Prefs> open_store(Before before, const std::string& path, CallFaults& files,
                                  Lines& log, std::optional<std::string>& old_bytes) {
  if (before == Before::OldStore) {
    // Local to this block, so the lock is released before the store under test opens the same
    // path.
    Prefs old(path);
    old.set_int("coins", 1);
    old.set_string("horse", "Bess");
    EXPECT_TRUE(old.save());
  }
  if (before == Before::UnreadableFile) {
    fs::create_directories(fs::path(path).parent_path());
    write_bytes(path, kUnreadableBytes);
    // With the move refused at load, the bad file is still at the path when the save begins, so
    // the save has to deal with it. The refusal is lifted right after loading, so the save may
    // move it.
    files.refuse_move_aside = true;
  }
  old_bytes = read_bytes(path);
  // The store goes on using `files` and writing to `log` after this function returns, so callers
  // declare both before the pointer that holds it.
  auto prefs = std::make_unique<Prefs>(path, log.sink(), files);
  files.refuse_move_aside = false;
  log.lines.clear();  // the unreadable file's line at load is not the save's
  return prefs;
}

void set_new_values(Prefs& prefs) {
  // Together these change a number, delete a key, add a long text and add a float. Starting from
  // an empty store the delete does nothing, so the same four calls lead to the same final values
  // from each starting point.
  prefs.set_int("coins", 2);
  prefs.delete_key("horse");
  prefs.set_string("cart", std::string(3000, 'c'));
  prefs.set_float("volume", 0.25f);
}

void expect_new_values(const Prefs& prefs) {
  EXPECT_EQ(prefs.get_int("coins"), 2);
  // The deletion matters here: a store that merged old entries back in would pass the other checks
  // but still contain this key.
  EXPECT_FALSE(prefs.has_key("horse"));
  EXPECT_EQ(prefs.get_string("cart"), std::string(3000, 'c'));
  EXPECT_EQ(bits(prefs.get_float("volume")), bits(0.25f));
}

// The calls a clean save makes from `before`, and the file it writes.
std::vector<std::string> calls_of_a_clean_save(Before before, std::string& new_bytes) {
  TempDir dir;
  const std::string path = dir.file("sub/prefs.dat");
  if (before != Before::NoFolder) fs::create_directory(dir.file("sub"));
  CallFaults files;
  Lines log;
  std::optional<std::string> old_bytes;
  auto prefs = open_store(before, path, files, log, old_bytes);
  set_new_values(*prefs);
  // Started after loading, so the list holds the calls of the save alone and its indexes can be
  // used as fail_at.
  files.start(-1, Injected::IoError, true);
  EXPECT_TRUE(prefs->save());
  files.stop();
  EXPECT_TRUE(log.lines.empty());
  // Serves as the expected file for saves in other folders, so the format must depend on neither
  // the path nor the time. The caller asserts that it is not empty.
  new_bytes = read_bytes(path).value_or("");
  return files.calls;
}

// Every file call of a save, from each starting point, meets ENOSPC, EIO and (at writes) a
// short write, once and for good. Whatever happens, the file at the path is the old one or
// the new one whole, a failure is said in one line and not again at retries, the values stay
// in memory, and the save goes through once the fault clears.
TEST(PrefsFaultAtEveryCall, TheFileIsOldOrNewTheErrorSaidOnceAndTheSaveDoneWhenItClears) {
  int cases = 0, failed_saves = 0, absorbed = 0;
  for (const SaveSetup& setup : kSaveSetups) {
    std::string new_bytes;
    const std::vector<std::string> calls = calls_of_a_clean_save(setup.before, new_bytes);
    ASSERT_FALSE(new_bytes.empty());
    // A guard for the test itself: if the store stopped going through the wrapper, there would be
    // few or no calls to fail and the loops below would prove nothing.
    ASSERT_GE(calls.size(), 7u) << setup.name;
    std::string named;
    for (const auto& c : calls) named += " " + c;
    std::printf("[ faults   ] %s, %zu calls:%s\n", setup.name, calls.size(), named.c_str());
    for (std::size_t at = 0; at < calls.size(); ++at) {
      for (Injected kind : {Injected::NoSpace, Injected::IoError, Injected::ShortWrite}) {
        // At any other call a short write would inject nothing, so the case would only repeat the
        // clean save.
        if (kind == Injected::ShortWrite && calls[at] != "write") continue;
        for (bool once : {true, false}) {
          SCOPED_TRACE(std::string(setup.name) + ": " + injected_name(kind) + " at call " +
                       std::to_string(at) + " (" + calls[at] + ")" +
                       (once ? ", once" : ", from then on"));
          ++cases;
          // A new folder, wrapper and store for each case, so nothing a failed save leaves behind
          // can influence the next one.
          TempDir dir;
          const std::string path = dir.file("sub/prefs.dat");
          if (setup.before != Before::NoFolder) fs::create_directory(dir.file("sub"));
          CallFaults files;
          Lines log;
          std::optional<std::string> old_bytes;
          auto prefs = open_store(setup.before, path, files, log, old_bytes);
          set_new_values(*prefs);

          files.start(static_cast<int>(at), kind, once);
          const bool saved = prefs->save();
          ASSERT_GE(files.calls.size(), at + 1) << "the save made fewer calls than a clean one";
          // The indexes come from an earlier run, so they mean something only if a save makes its
          // calls in the same order each time.
          EXPECT_EQ(files.calls[at], calls[at]) << "the calls up to the fault are a clean save's";
          const auto on_disk = read_bytes(path);
          if (setup.before == Before::UnreadableFile) {
            // The store read as empty; the file that could not be read is kept, at the path
            // or aside, and the path holds it, nothing (the empty store) or the new store.
            const auto asides = aside_files_in(dir.file("sub"));
            // Exactly one copy aside, or the file still at the path. A save that wrote over it, or
            // moved it and then lost it, fails here.
            EXPECT_TRUE(on_disk == kUnreadableBytes ||
                        std::count(asides.begin(), asides.end(), kUnreadableBytes) == 1)
                << "the unreadable file must be kept, at the path or aside";
            EXPECT_TRUE(on_disk == kUnreadableBytes || !on_disk || on_disk == new_bytes)
                << "the file is " << on_disk->size() << " bytes of something else";
          } else {
            // For a first save old_bytes is empty, so an absent file counts as the old state.
            EXPECT_TRUE(on_disk == old_bytes || on_disk == new_bytes)
                << "the file is neither the old one nor the new one, "
                << (on_disk ? std::to_string(on_disk->size()) + " bytes" : "absent");
          }
          expect_new_values(*prefs);
          if (saved) {
            // Some faults need not sink a save, but one that reports success must have put the
            // whole new file in place and said nothing.
            ++absorbed;
            EXPECT_EQ(on_disk, new_bytes);
            EXPECT_TRUE(log.lines.empty()) << log.lines[0];
            EXPECT_FALSE(prefs->dirty());
          } else {
            ++failed_saves;
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_EQ(log.lines[0].rfind("prefs: could not save " + path + ": ", 0), 0u)
                << log.lines[0];
            EXPECT_EQ(log.lines[0].find('\n'), std::string::npos);
            EXPECT_TRUE(prefs->dirty());
          }
          // If removing itself failed, the save could not clean up after itself. Such a leftover
          // is looked for again once the store has been reopened.
          if (files.failed_removes == 0) {
            EXPECT_EQ(temp_files_in(dir.file("sub")), std::vector<std::string>{})
                << "a temp file left behind";
          }

          // A fault that lasts: the frames go on retrying, and nobody hears of it again.
          if (!once) {
            for (int frame = 0; frame < 300; ++frame) prefs->save_if_dirty();
            // A save that went through leaves nothing dirty, so the frames have nothing to write
            // and nothing to report. A failed one has already had its single line.
            EXPECT_EQ(log.lines.size(), saved ? 0u : 1u);
            EXPECT_EQ(prefs->dirty(), !saved);
            expect_new_values(*prefs);
          }

          // It clears: the frames' retries save the values, and one line says so.
          files.stop();
          int frames = 0;
          // The limit leaves room for the longest pause between retries and ends the loop if the
          // store does not recover.
          while (prefs->dirty() && frames < 600) {
            prefs->save_if_dirty();
            ++frames;
          }
          EXPECT_FALSE(prefs->dirty()) << "not saved " << frames << " frames after the fault";
          EXPECT_EQ(read_bytes(path), new_bytes);
          if (!saved) {
            ASSERT_EQ(log.lines.size(), 2u);
            EXPECT_EQ(log.lines[1].rfind("prefs: saved " + path + " after ", 0), 0u)
                << log.lines[1];
          }
          // CallFaults passes lock() to the real disk, so this store has to be gone before the
          // next one opens, or the reload would log that the file is in use.
          prefs.reset();
          Lines reload_log;
          Prefs reloaded(path, reload_log.sink());
          EXPECT_TRUE(reload_log.lines.empty()) << reload_log.lines[0];
          expect_new_values(reloaded);
          EXPECT_EQ(temp_files_in(dir.file("sub")), std::vector<std::string>{})
              << "left-over temp files are gone once the store is opened again";
        }
      }
    }
  }
  std::printf("[ faults   ] %d faults injected: %d saves failed and were done later, %d went "
              "through\n", cases, failed_saves, absorbed);
  // If not one save failed, the faults were not reaching the store and all the checks above were
  // empty.
  EXPECT_GT(failed_saves, 0);
}

// --- Unreadable files -----------------------------------------------------------------------

std::string flip_bits(std::string bytes, unsigned seed, int count) {
  std::mt19937 rng(seed);
  // Picks a bit of the whole text by number. The text must not be empty, as the upper bound would
  // then wrap around to a huge value.
  std::uniform_int_distribution<std::size_t> at(0, bytes.size() * 8 - 1);
  std::vector<std::size_t> done;
  while (static_cast<int>(done.size()) < count) {
    std::size_t bit = at(rng);
    // Flipping the same bit twice would restore it, so repeats are drawn again. This needs `count`
    // to be no larger than the number of bits, or the loop would not end.
    if (std::find(done.begin(), done.end(), bit) != done.end()) continue;
    done.push_back(bit);
    // Bit 13, for example, is bit 5 of byte 1.
    bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
  }
  return bytes;
}

std::string random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  // Takes the low eight bits of each draw. The same seed gives the same bytes on each run, so a
  // failing case can be repeated.
  for (char& ch : s) ch = static_cast<char>(rng() & 0xFFu);
  return s;
}

struct CorruptCase {
  std::string name;
  // Receives the bytes of a good store and returns the damaged ones, which must differ from them;
  // the test asserts that.
  std::function<std::string(const std::string& good)> spoil;
};

std::vector<CorruptCase> corrupt_cases() {
  std::vector<CorruptCase> cases = {
      {"empty file", [](const std::string&) { return std::string(); }},
      {"one byte", [](const std::string& g) { return g.substr(0, 1); }},
      {"header only", [](const std::string& g) { return g.substr(0, 20); }},
      {"cut in half", [](const std::string& g) { return g.substr(0, g.size() / 2); }},
      {"last byte missing", [](const std::string& g) { return g.substr(0, g.size() - 1); }},
      {"all zero bytes", [](const std::string& g) { return std::string(g.size(), '\0'); }},
      {"random garbage", [](const std::string& g) { return random_bytes(g.size(), 99); }},
      {"a text file", [](const std::string&) { return std::string("coins=12\nhorse=Bess\n"); }},
      {"junk appended", [](const std::string& g) { return g + "x"; }},
      {"two stores glued", [](const std::string& g) { return g + g; }},
  };
  // Each lambda captures the seed by value, because it runs long after this loop variable is gone.
  // The different seeds hit different places in the file.
  for (unsigned seed = 1; seed <= 6; ++seed) {
    cases.push_back({"one bit flipped, seed " + std::to_string(seed),
                     [seed](const std::string& g) { return flip_bits(g, seed, 1); }});
  }
  for (unsigned seed = 7; seed <= 9; ++seed) {
    cases.push_back({"three bits flipped, seed " + std::to_string(seed),
                     [seed](const std::string& g) { return flip_bits(g, seed, 3); }});
  }
  return cases;
}

// Leaves the good store at `path` as well as returning its bytes. The store closes on return, so
// callers may then overwrite the file and open it again.
std::string good_store_bytes(const std::string& path) {
  Prefs prefs(path);
  prefs.set_int("coins", 250);
  prefs.set_float("volume", 0.75f);
  prefs.set_string("horse", "Bess");
  prefs.set_string("farm", "Hollow\nEnd");
  EXPECT_TRUE(prefs.save());
  return read_bytes(path).value_or("");
}

TEST(PrefsUnreadableFile, IsMovedAsideReportedAndNeverOverwritten) {
  for (const auto& c : corrupt_cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("prefs.dat");
    const std::string aside1 = path + ".corrupt-1";
    const std::string aside2 = path + ".corrupt-2";
    const std::string bad = c.spoil(good_store_bytes(path));
    ASSERT_NE(bad, read_bytes(path));
    write_bytes(path, bad);

    {
      Lines log;
      Prefs prefs(path, log.sink());
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_EQ(log.lines[0].rfind("prefs: " + path + " is unreadable (", 0), 0u) << log.lines[0];
      EXPECT_NE(log.lines[0].find("moved it to " + aside1), std::string::npos) << log.lines[0];
      EXPECT_EQ(log.lines[0].find('\n'), std::string::npos);
      EXPECT_EQ(prefs.size(), 0u);
      // Starting from defaults is no change to be saved: until something is set, nothing is
      // written at the path.
      EXPECT_FALSE(prefs.dirty());
      EXPECT_FALSE(fs::exists(path));
      EXPECT_EQ(read_bytes(aside1), bad);

      // A save after the move makes a new store at the path and must not reuse or rewrite the file
      // set aside.
      prefs.set_int("fresh", 1);
      ASSERT_TRUE(prefs.save());
      EXPECT_EQ(read_bytes(aside1), bad) << "a save must not touch the aside file";
      EXPECT_EQ(log.lines.size(), 1u);
    }

    // The same thing again: a second, distinct aside file.
    write_bytes(path, bad);
    Lines log;
    Prefs again(path, log.sink());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("moved it to " + aside2), std::string::npos) << log.lines[0];
    EXPECT_EQ(read_bytes(aside1), bad);
    EXPECT_EQ(read_bytes(aside2), bad);
    EXPECT_EQ(again.size(), 0u);
    EXPECT_EQ(list_dir(dir.path()),
              (std::vector<std::string>{"prefs.dat.corrupt-1", "prefs.dat.corrupt-2"}));
  }
}

// The size cap: a file over it is not read at all (a sparse file here), but treated as corrupt.
TEST(PrefsUnreadableFile, OneOverTheSizeCapIsMovedAsideUnread) {
  TempDir dir;
  const std::string path = dir.file("prefs.dat");
  write_bytes(path, "");
  // Growing an empty file this way sets its size without writing data, so the test stays quick and
  // needs hardly any disk space.
  fs::resize_file(path, Prefs::max_file_bytes + 1);
  Lines log;
  Prefs prefs(path, log.sink());
  ASSERT_EQ(log.lines.size(), 1u);
  // 67108864 is 64 * 1024 * 1024, the value of max_file_bytes written out, so changing the cap
  // means changing this text too.
  EXPECT_EQ(log.lines[0], "prefs: " + path + " is unreadable (the file is larger than 67108864 " +
                              "bytes); moved it to " + path + ".corrupt-1 and started from defaults");
  // The full size shows that the file was renamed as it was, not copied in part.
  EXPECT_EQ(fs::file_size(path + ".corrupt-1"), Prefs::max_file_bytes + 1);
  EXPECT_EQ(prefs.size(), 0u);
}

TEST(PrefsUnreadableFile, WithoutASinkTheLineGoesToStderr) {
  TempDir dir;
  const std::string path = dir.file("prefs.dat");
  write_bytes(path, "not prefs");
  ::testing::internal::CaptureStderr();
  { Prefs prefs(path); }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("prefs: " + path + " is unreadable (", 0), 0u) << err;
  // A sink gets its lines without a newline; on stderr the store must add exactly one.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// Only a file that was read and failed its checks is corrupt. A path that cannot be read is
// reported in one line and left exactly as it was; the store plays on in memory and never
// writes there.
TEST(PrefsUnreadablePath, IsReportedLeftAsItWasAndNeverWritten) {
  struct Case {
    const char* name;
    // Prepares the path. A plain function pointer is enough, since lambdas that capture nothing
    // convert to one.
    void (*make)(const std::string& path);
    const char* cause;  // in the line
    // Set for the case where the file itself is fine and the error comes from FaultyFiles. Such a
    // file must not be treated as corrupt.
    bool read_fault;
  };
  // A FIFO opened for reading in the usual way waits for a writer, so a store that did not guard
  // against it would hang this test at startup.
  const Case cases[] = {
      {"a folder with files in it",
       [](const std::string& path) {
         fs::create_directory(path);
         write_bytes(path + "/inside", "x");
       },
       "Is a directory", false},
      {"a FIFO (opened without waiting)",
       [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       "not a regular file", false},
      {"under a regular file",
       [](const std::string& path) { write_bytes(fs::path(path).parent_path().string(), "a file"); },
       "Not a directory", false},
      {"a read error on a good file", [](const std::string& path) { good_store_bytes(path); },
       "Input/output error", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("sub/prefs.dat");
    // In that case `make` creates "sub" itself as a regular file, so it must not exist as a folder
    // beforehand.
    if (std::string(c.name) != "under a regular file") fs::create_directory(dir.file("sub"));
    c.make(path);
    const auto before = list_dir(dir.path());
    FaultyFiles files;
    if (c.read_fault) files.fault = Fault::Read;
    Lines log;
    Prefs prefs(path, log.sink(), files);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("prefs: cannot read " + path + " (", 0), 0u) << log.lines[0];
    EXPECT_NE(log.lines[0].find(c.cause), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("); playing on with defaults and saving nothing there"),
              std::string::npos)
        << log.lines[0];
    EXPECT_EQ(prefs.size(), 0u);
    // Values can still be set and read in memory. The save returns false without a second line, as
    // the reason was given at load.
    prefs.set_int("fresh", 1);
    EXPECT_FALSE(prefs.save());
    EXPECT_EQ(prefs.get_int("fresh"), 1);
    EXPECT_EQ(log.lines.size(), 1u) << "said once";
    EXPECT_EQ(list_dir(dir.path()), before);
    // Skipped where "sub" is a regular file, which cannot be listed. The listing taken before
    // covers only the outer folder, so the inside of "sub" is checked here.
    if (fs::is_directory(dir.file("sub"))) {
      for (const auto& name : list_dir(dir.file("sub"))) {
        EXPECT_EQ(name.find(".corrupt"), std::string::npos) << name;
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
      }
    }
  }
}

TEST(PrefsUnreadableFile, OneThatCannotBeMovedAsideIsNotOverwritten) {
  TempDir dir;
  const std::string path = dir.file("prefs.dat");
  const std::string bad = flip_bits(good_store_bytes(path), 3, 1);
  write_bytes(path, bad);
  FaultyFiles files;
  // Set before the store is opened, because the move is first tried during loading.
  files.fault = Fault::MoveAside;
  Lines log;
  Prefs prefs(path, log.sink(), files);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("could not be moved aside"), std::string::npos) << log.lines[0];
  EXPECT_EQ(prefs.size(), 0u);

  prefs.set_int("fresh", 1);
  // The save has to clear the path first and still cannot move the bad file, so it gives up
  // instead of renaming the new store over it.
  EXPECT_FALSE(prefs.save());
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[1].rfind("prefs: could not save " + path + ": ", 0), 0u) << log.lines[1];
  EXPECT_EQ(read_bytes(path), bad);
  EXPECT_EQ(prefs.get_int("fresh"), 1);

  files.fault = Fault::None;
  EXPECT_TRUE(prefs.save());
  // With the fault gone, one save does both steps: it moves the bad file aside, then writes the
  // new store at the path.
  EXPECT_EQ(read_bytes(path + ".corrupt-1"), bad);
  EXPECT_EQ(Prefs(path).get_int("fresh"), 1);
}

// --- Crash durability -----------------------------------------------------------------------

// Content tied to the counter, with a length that changes every save.
std::string payload_for(std::int32_t n) {
  // Counter 1 gives 1920 bytes and counter 2 gives 3839. With lengths this different, a file that
  // mixed parts of two saves would not match either of them.
  std::string s(static_cast<std::size_t>(1 + (n * 7919) % 6000), '\0');
  std::uint32_t x = static_cast<std::uint32_t>(n) * 2654435761u + 1u;
  for (char& ch : s) {
    // A linear congruential step on unsigned numbers, where wrapping around is well defined. The
    // top byte is used because the low bits of such a sequence repeat after a short period.
    x = x * 1664525u + 1013904223u;
    ch = static_cast<char>(x >> 24);
  }
  return s;
}

// The child's whole life after fork. It leaves through _exit, which skips exit handlers and the
// flushing of output buffers copied from the parent, so gtest's output does not appear twice. The
// exit codes are 3 for a reported problem, 4 for a failed save, 5 for a failed ready signal and 0
// for all saves done.
[[noreturn]] void run_save_cycles(const std::string& path, int ready_fd) {
  // Any complaint (a refused load, a failed save) ends the child with a telling code.
  Prefs prefs(path, [](std::string_view) { ::_exit(3); });
  // Carries on from the counter that the previous child left on disk, so the numbers keep rising
  // over the cycles.
  const std::int32_t start = prefs.get_int("counter");
  char ready = 'r';
  // Sent after the store has loaded, so the parent's delay runs against the save loop and not
  // against process startup.
  if (::write(ready_fd, &ready, 1) != 1) ::_exit(5);
  for (std::int32_t n = start + 1; n <= start + 1000; ++n) {
    prefs.set_int("counter", n);
    prefs.set_string("payload", payload_for(n));
    prefs.set_float("half", static_cast<float>(n) * 0.5f);
    // The key exists only for odd counters, so the set of keys changes with each save and a stale
    // or half-updated store shows up in the count.
    if (n % 2 != 0) {
      prefs.set_int("odd", n);
    } else {
      prefs.delete_key("odd");
    }
    if (!prefs.save()) ::_exit(4);
  }
  ::_exit(0);
}

// FARMCART_PREFS_KILL_CYCLES=10000 runs the long form by hand (see docs/reliability.md).
int kill_cycles() {
  const char* text = std::getenv("FARMCART_PREFS_KILL_CYCLES");
  // Unset and empty both mean the default of 1000 cycles.
  if (text == nullptr || *text == '\0') return 1000;
  // atoi gives 0 for text that is not a number, so such a value runs a single cycle instead of
  // none.
  return std::max(1, std::atoi(text));
}

// A child saves as fast as it can and is killed with SIGKILL after a random delay, so the kill
// lands anywhere in a save: before the temp file, while writing or syncing it, around the
// rename. The next copy must always find a whole store, the old one or the new one.
TEST(PrefsCrash, KillDuringSaveCyclesLeavesAWholeOldOrNewStore) {
  TempDir dir;
  const std::string path = dir.file("prefs.dat");
  const int cycles = kill_cycles();
  std::mt19937 rng(20240611u);
  // Evenly spread over the logarithm of the delay, so short and long delays are equally well
  // covered: half the draws are below about 173 us. An even spread over the time itself would put
  // nearly all kills beyond the first saves.
  std::uniform_real_distribution<double> log_delay(0.0, std::log(30000.0));  // 1 us .. 30 ms

  std::int32_t last = 0;
  int advanced = 0, mid_save = 0, finished_early = 0;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      run_save_cycles(path, ready[1]);
    }
    ::close(ready[1]);
    char byte = 0;
    // Gives 0 bytes if the child died before signalling: the parent has closed its own write end,
    // so no writer is left and read does not wait forever.
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    const auto delay = std::chrono::microseconds(
        static_cast<long>(std::exp(log_delay(rng))));
    if (started) std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    // The child must be fully gone before the store is opened below, as it holds the lock for as
    // long as it lives.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(started) << "child ended before its first save";
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    // A child that completed its saves before the signal arrived reports its normal exit, and that
    // is allowed too.
    const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ASSERT_TRUE(killed || finished)
        << "child failed on its own, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    if (finished) ++finished_early;
    // A temp file left behind: the kill came between its creation and the rename.
    if (!temp_files_in(dir.path()).empty()) ++mid_save;

    Lines log;
    // Opening removes the dead child's temporary file, so leftovers had to be counted above. This
    // store closes at the end of the cycle, which frees the lock for the next child.
    Prefs prefs(path, log.sink());
    ASSERT_TRUE(log.lines.empty()) << log.lines[0];
    const std::int32_t n = prefs.get_int("counter");
    // The counter may jump by many saves or stay where it was, but a store once seen on disk may
    // not be replaced by an earlier one.
    ASSERT_GE(n, last) << "went back to an older store";
    ASSERT_LE(n, last + 1000);
    if (finished) {
      EXPECT_EQ(n, last + 1000);
    }
    if (n == 0) {
      EXPECT_EQ(prefs.size(), 0u) << "no save yet means no store at all";
    } else {
      ASSERT_EQ(prefs.get_string("payload"), payload_for(n));
      ASSERT_EQ(bits(prefs.get_float("half", -1.0f)), bits(static_cast<float>(n) * 0.5f));
      ASSERT_EQ(prefs.has_key("odd"), n % 2 != 0);
      // For an even counter the key is absent and the default n comes back; for an odd one the
      // stored value itself must be n.
      ASSERT_EQ(prefs.get_int("odd", n), n);
      // Counter, payload and half make three; "odd" is the fourth when present.
      ASSERT_EQ(prefs.size(), n % 2 != 0 ? 4u : 3u);
    }
    // What is left is the store and nothing else: the lock holder cleared the dead copy's temp.
    ASSERT_EQ(list_dir(dir.path()),
              n == 0 ? std::vector<std::string>{} : std::vector<std::string>{"prefs.dat"});
    if (n > last) ++advanced;
    last = n;
  }
  std::printf("[ kill -9  ] %d cycles: %d killed with a save's temp file written, %d with the "
              "store one or more saves newer, %d finished before the kill; %d saves in all\n",
              cycles, mid_save, advanced, finished_early, last);
  EXPECT_GT(last, 0) << "no child got as far as one save: the test proved nothing";
  // With only a few cycles, chance alone may keep all kills outside a save, so this check applies
  // from 100 cycles on.
  if (cycles >= 100) {
    EXPECT_GT(mid_save, 0) << "no kill landed in the middle of a save: the test proved little";
  }
}

// --- Default path ---------------------------------------------------------------------------

class ScopedEnv {
 public:
  // Sets the variable, or removes it when `value` is null. Only the pointer to the name is kept,
  // so the name must outlive the object; the tests pass literals.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string before the change, because setenv may invalidate the text that getenv
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would put the old value back twice, the second time perhaps over a newer setting.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  // Empty when the variable was not set at all, which is restored by removing it; a variable set
  // to the empty string is put back as such.
  std::optional<std::string> old_;
};

TEST(PrefsPath, DefaultPathFollowsXdgDataHomeThenHome) {
  struct Case {
    // Null stands for an unset variable, as distinct from an empty one.
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // An empty or relative XDG_DATA_HOME counts as unset and leads to HOME. With neither variable
  // the result is an empty path.
  const Case cases[] = {
      {"/data", "/home/pat", "/data/farmcart/prefs.dat"},
      {"", "/home/pat", "/home/pat/.local/share/farmcart/prefs.dat"},
      {"relative/dir", "/home/pat", "/home/pat/.local/share/farmcart/prefs.dat"},
      {nullptr, "/home/pat", "/home/pat/.local/share/farmcart/prefs.dat"},
      {"/data", nullptr, "/data/farmcart/prefs.dat"},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    // A null pointer must not be turned into a string, so unset variables are written out as
    // "(unset)".
    SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") +
                 " HOME=" + (c.home ? c.home : "(unset)"));
    // Both objects last for one round of the loop, so the real environment is back in place before
    // the next case and after the test.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(engine::default_prefs_path(), c.expected);
  }
}

}  // namespace
