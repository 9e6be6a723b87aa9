// What the player writes (the screenshot, the --record file, the analytics file, the last save):
// only a regular file or a new one in a folder that exists, every write checked, and a loss
// said in one line and made the run's result.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/player/event_record.hpp"
#include "app/player/painter.hpp"
#include "app/player/png.hpp"
#include "app/player/session.hpp"
#include "platform/analytics.hpp"
#include "platform/engine.hpp"
#include "platform/file_io.hpp"
#include "platform/prefs.hpp"
#include "platform/services.hpp"

namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/farmcart-outputs-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = made;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

player::Image tiny() {
  player::Image img;
  img.width = 2;
  img.height = 2;
  img.rgba.assign(16, 200);
  return img;
}

// Each way of writing a file, as the player does it: true when it was written.
struct Writer {
  const char* name;
  std::function<bool(const std::string& path, std::string& error)> write;
};

const std::vector<Writer>& writers() {
  static const std::vector<Writer> all = {
      {"screenshot", [](const std::string& path, std::string& error) {
         return player::write_png(tiny(), path, error);
       }},
      {"record", [](const std::string& path, std::string& error) {
         player::EventRecord record;
         if (!record.open(path, error)) return false;
         record.write("0.5 down Up");
         return record.close(error);
       }},
      {"analytics", [](const std::string& path, std::string& error) {
         engine::Analytics analytics;
         if (engine::IoStatus s = analytics.set_file(path); !s.ok()) {
           error = s.message;
           return false;
         }
         analytics.send("GamePlay", "LevelCompleted", "1");
         error = analytics.failure();
         return !analytics.lost();
       }},
  };
  return all;
}

// A FIFO, a device, a folder, a link to nothing and a missing folder are refused in one line
// that names the path and what is there; nothing is created and what is there stays.
TEST(PlayerOutputs, OnlyARegularFileOrANewOneInAFolderThatExistsIsWritten) {
  struct Place {
    const char* name;
    std::function<std::string(const TempDir&)> make;  // the path to write
    const char* says;
  };
  const Place refused[] = {
      {"FIFO", [](const TempDir& d) {
         const std::string p = d.file("fifo");
         EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
         return p;
       }, "it is a FIFO, not a regular file"},
      {"device", [](const TempDir&) { return std::string("/dev/null"); }, "it is a character device"},
      {"folder", [](const TempDir& d) {
         fs::create_directory(d.file("dir"));
         return d.file("dir");
       }, "it is a folder"},
      {"missing folder", [](const TempDir& d) { return d.file("no/such/dir/shot.png"); },
       "does not exist"},
      {"dangling link", [](const TempDir& d) {
         fs::create_symlink(d.file("gone/away"), d.file("link"));
         return d.file("link");
       }, "a link to a missing file"},
  };
  for (const Writer& w : writers()) {
    for (const Place& place : refused) {
      SCOPED_TRACE(std::string(w.name) + " to a " + place.name);
      TempDir dir;
      const std::string path = place.make(dir);
      struct stat before {};
      ::lstat(path.c_str(), &before);
      std::string error;
      EXPECT_FALSE(w.write(path, error));
      EXPECT_NE(error.find(path), std::string::npos) << error;
      EXPECT_NE(error.find(place.says), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
      struct stat after {};
      ::lstat(path.c_str(), &after);
      EXPECT_EQ(after.st_mode, before.st_mode) << "what is there stays what it was";
      EXPECT_FALSE(fs::exists(dir.file("no"))) << "no folder is made";
      EXPECT_FALSE(fs::exists(dir.file("gone")));
    }
    SCOPED_TRACE(w.name);
    TempDir dir;
    std::string error;
    EXPECT_TRUE(w.write(dir.file("new.out"), error)) << error;
    EXPECT_TRUE(w.write(dir.file("new.out"), error)) << "over its own file: " << error;
    EXPECT_FALSE(read_all(dir.file("new.out")).empty());
  }
}

// A file that stops taking bytes (a full disk; here a file size limit) loses the record: said
// in one line at the end, and nothing more is tried.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  sighandler_t old_handler_{};
};

TEST(PlayerOutputs, AFullFileLosesTheRecordAndTheAnalyticsOnceAndSaysSo) {
  TempDir dir;
  const std::string record_path = dir.file("run.keys");
  const std::string analytics_path = dir.file("events.jsonl");
  player::EventRecord record;
  engine::Analytics analytics;
  std::string error;
  ASSERT_TRUE(record.open(record_path, error)) << error;
  ASSERT_TRUE(analytics.set_file(analytics_path).ok());
  {
    FileSizeLimit limit(100);
    for (int i = 0; i < 50; ++i) {
      record.write("12.5 down Left");
      analytics.send("GamePlay", "PauseClicked", std::to_string(i));
    }
  }
  EXPECT_TRUE(record.lost());
  EXPECT_FALSE(record.close(error));
  EXPECT_EQ(error.rfind("the record " + record_path + " is lost: ", 0), 0u) << error;
  EXPECT_TRUE(analytics.lost());
  EXPECT_EQ(analytics.failure().rfind("analytics events are lost: writing " + analytics_path, 0), 0u)
      << analytics.failure();
  EXPECT_EQ(analytics.events().size(), 50u) << "the events are still kept in memory";
  EXPECT_LE(read_all(record_path).size(), 100u);
}

player::StartOptions on_file(const std::string& prefs) {
  player::StartOptions o;
  o.scenes_dir = std::string(FARMCART_SOURCE_DIR) + "/scenes";
  o.prefs_path = prefs;
  return o;
}

// The end of a session: a last save that fails (a store its owner made read-only) is the
// run's error, in one line, and the window shows it before it closes.
TEST(PlayerOutputs, AFailedLastSaveEndsTheSessionWithAnErrorAndShowsIt) {
  TempDir dir;
  const std::string prefs = dir.file("prefs.dat");
  std::string error;
  {
    auto s = player::Session::start(on_file(prefs), error);
    ASSERT_TRUE(s) << error;
    s->engine().prefs().set_int("probe", 1);
    EXPECT_TRUE(s->finish(error)) << error;
  }
  fs::permissions(prefs, fs::perms(0444));
  const std::string before = read_all(prefs);
  {
    auto s = player::Session::start(on_file(prefs), error);
    ASSERT_TRUE(s) << error;
    s->engine().prefs().set_int("probe", 2);
    EXPECT_FALSE(s->finish(error));
    EXPECT_EQ(error, "the last save of the preferences (" + prefs +
                         ") failed: the progress since the last good save is lost");
  }
  EXPECT_EQ(read_all(prefs), before);
  fs::permissions(prefs, fs::perms(0644));

  // What the window paints before it closes: the line, readable, on its own.
  const player::DrawList notice = player::closing_notice(640, 360, error);
  ASSERT_EQ(notice.commands().size(), 1u);
  std::string unwrapped = notice.commands()[0].text;
  std::replace(unwrapped.begin(), unwrapped.end(), '\n', ' ');
  EXPECT_EQ(unwrapped, error) << "the words, in lines that fit the screen";
  player::Canvas canvas(640, 360);
  ASSERT_TRUE(canvas.ok()) << canvas.error();
  canvas.paint(notice);
  if (const char* shots = std::getenv("FARMCART_SCREENSHOT_DIR")) {
    std::string why;
    EXPECT_TRUE(player::write_png(canvas.image(), std::string(shots) + "/closing-notice.png", why)) << why;
  }
}

}  // namespace
