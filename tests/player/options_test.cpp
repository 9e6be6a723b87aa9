// The player's command line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/player/options.hpp"

namespace {

using Args = std::vector<std::string>;

// An empty argument list is accepted, not refused. Level 0 then means that no level was asked for;
// it cannot clash with a request, since --level 0 is itself refused below.
TEST(PlayerOptions, NoneStartsAtTheFirstSceneInAWindow) {
  std::string error;
  auto o = player::parse_options({}, error);
  // ASSERT, not EXPECT: a refusal must end the test here, because the lines below dereference o.
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->start.level, 0);
  EXPECT_TRUE(o->screenshot.empty());
  EXPECT_FALSE(o->start.prefs_in_memory);
  EXPECT_EQ(o->width, 1280);
  EXPECT_EQ(o->height, 720);
  EXPECT_FALSE(o->start.developer);
}

// Values come in both spellings, as the next argument (--level 8) and after an equals sign
// (--frames=90), while --stats and --dev stand alone.
TEST(PlayerOptions, ReadEveryOption) {
  std::string error;
  auto o = player::parse_options({"--level", "8", "--prefs=/tmp/p.prefs", "--seed", "42", "--scenes", "sc",
                                  "--size", "640x360", "--keys", "k.txt", "--record", "r.txt", "--frames=90",
                                  "--stats", "--dev"},
                                 error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->start.level, 8);
  EXPECT_EQ(o->start.prefs_path, "/tmp/p.prefs");
  EXPECT_EQ(o->start.seed, 42u);
  EXPECT_EQ(o->start.scenes_dir, "sc");
  EXPECT_EQ(o->width, 640);
  EXPECT_EQ(o->height, 360);
  EXPECT_EQ(o->keys, "k.txt");
  EXPECT_EQ(o->record, "r.txt");
  EXPECT_EQ(o->frames, 90);
  EXPECT_TRUE(o->stats);
  EXPECT_TRUE(o->start.developer);
}

// A screenshot run switches to in-memory preferences by itself, and an explicit --prefs switches
// that off again.
TEST(PlayerOptions, AScreenshotKeepsThePlayersPrefsAloneUnlessNamed) {
  std::string error;
  auto o = player::parse_options({"--screenshot", "out.png", "--after", "2.5", "--level", "1"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->screenshot, "out.png");
  EXPECT_DOUBLE_EQ(o->after, 2.5);
  EXPECT_TRUE(o->start.prefs_in_memory);
  o = player::parse_options({"--screenshot", "out.png", "--prefs", "mine.prefs"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_FALSE(o->start.prefs_in_memory);
}

TEST(PlayerOptions, RefuseWhatTheyCannotUse) {
  struct Case {
    Args args;
    // Matched as a substring, so a row may give the whole text or just the part that tells its
    // refusal apart.
    const char* message;
  };
  // Levels 9 and 10 get a different message from 0 and 11, which are out of range altogether. The
  // bad --after values come with --screenshot, as without it the missing partner would be the
  // complaint. 4097 is one past the largest side, with a valid height beside it.
  const Case cases[] = {
      {{"--level", "0"}, "--level: expected a level from 1 to 8, got \"0\""},
      {{"--level", "9"}, "--level: level 9 has no content (the game has levels 1 to 8)"},
      {{"--level", "10"}, "--level: level 10 has no content (the game has levels 1 to 8)"},
      {{"--level", "11"}, "from 1 to 8"},
      {{"--level", "one"}, "from 1 to 8"},
      {{"--level"}, "--level needs a level number"},
      {{"--seed", "-3"}, "--seed: expected a whole number"},
      {{"--size", "1280"}, "--size: expected WIDTHxHEIGHT"},
      {{"--size", "10x10"}, "each 64 to 4096"},
      {{"--size", "8192x8192"}, "each 64 to 4096"},
      {{"--size", "4097x720"}, "each 64 to 4096"},
      {{"--after", "3"}, "--after goes with --screenshot"},
      {{"--screenshot", "a.png", "--after", "-1"}, "expected seconds from 0"},
      {{"--screenshot", "a.png", "--after", "nan"}, "expected seconds from 0"},
      {{"--screenshot", "a.png", "--record", "r"}, "for the window"},
      {{"--screenshot", ""}, "--screenshot: expected an output file"},
      {{"--frames", "0"}, "--frames: expected a number of frames"},
      {{"--scenario", "x.scn"}, "--scenario: not available yet"},
      {{"--levle", "1"}, "unknown option \"--levle\""},
      {{"level1"}, "unknown option \"level1\""},
      {{"--dev=yes"}, "unknown option \"--dev=yes\""},
  };
  for (const Case& c : cases) {
    std::string error;
    // Every row needs at least one argument, because front() on an empty vector is undefined.
    EXPECT_FALSE(player::parse_options(c.args, error)) << c.args.front();
    EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
  }
}

}  // namespace
