// Progression: winning a level opens the next one and changes nothing else; and the
// boolean-as-integer readings the lock flags use.

#include "frontend/LevelProgress.hpp"

#include <gtest/gtest.h>

#include <string>

#include "frontend/BoolPrefs.hpp"
#include "frontend/LockInApps.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"

namespace {

// Level numbers start at 1, so level 4 gives "LEVEL_4_LOCKED". A stored 1 means locked and 0 means
// open.
std::string lock_key(int n) { return "LEVEL_" + std::to_string(n) + "_LOCKED"; }

// The first-run state, as LockInApps writes it, plus an unrelated key.
void first_run(engine::Prefs& p) {
  p.set_int("first_time_lock_items", 1);
  p.set_int(lock_key(1), 0);
  // With the marker, level 1's flag and the name, these seven flags bring the store to ten keys,
  // the base for the size check in the first test.
  for (int n = 2; n <= 8; ++n) p.set_int(lock_key(n), 1);
  p.set_string("USER_NAME", "Anna");
}

TEST(LevelProgress, WinningLevelNOpensLevelNPlusOneOnly) {
  for (int won = 1; won <= 8; ++won) {
    // A fresh store for each win, so that a level opened by one pass cannot hide a wrong result in
    // the next.
    engine::Prefs p(engine::Prefs::MemoryOnly{});
    first_run(p);
    LevelProgress::LevelWon(p, won);
    for (int n = 2; n <= 8; ++n) {
      // Winning 3 must turn only level 4's flag to 0. Winning 8 matches no n, since there is no
      // level 9, so all seven flags stay 1.
      EXPECT_EQ(p.get_int(lock_key(n), -1), n == won + 1 ? 0 : 1) << "won " << won << ", level " << n;
    }
    EXPECT_EQ(p.get_int(lock_key(1), -1), 0);
    // The -1 fallback tells a key that was never written from a stored number: a win of level 8
    // leaves levelLocked absent.
    EXPECT_EQ(p.get_int("levelLocked", -1), won <= 7 ? won + 1 : -1) << won;
    EXPECT_EQ(p.size(), won <= 7 ? 11u : 10u) << "one key more at most: levelLocked";
    EXPECT_EQ(p.get_string("USER_NAME"), "Anna");
  }
}

TEST(LevelProgress, AReplayOrALowerLevelChangesNothing) {
  engine::Prefs p(engine::Prefs::MemoryOnly{});
  first_run(p);
  LevelProgress::LevelWon(p, 3);
  LevelProgress::LevelWon(p, 5);
  EXPECT_EQ(p.get_int("levelLocked"), 6);
  ASSERT_TRUE(p.save());  // clears the changed mark
  LevelProgress::LevelWon(p, 3);  // replayed: level 4 already open, levelLocked already higher
  LevelProgress::LevelWon(p, 5);
  EXPECT_FALSE(p.dirty()) << "nothing written";
  EXPECT_EQ(p.get_int("levelLocked"), 6);
  EXPECT_EQ(p.get_int(lock_key(4), -1), 0);
  EXPECT_EQ(p.get_int(lock_key(6), -1), 0);
  // Wins of 3 and 5 open levels 4 and 6. Level 5 stays locked although levelLocked has passed it,
  // so the highest number does not imply that the levels below it are open.
  EXPECT_EQ(p.get_int(lock_key(5), -1), 1);

  // Out of range: nothing at all.
  for (int level : {0, -3, 8, 9, 10}) LevelProgress::LevelWon(p, level);
  EXPECT_FALSE(p.dirty());
}

TEST(LevelProgress, WithNoKeysOnlyTheHighestOpenLevelIsWritten) {
  engine::Prefs p(engine::Prefs::MemoryOnly{});
  LevelProgress::LevelWon(p, 1);
  EXPECT_FALSE(p.has_key(lock_key(2))) << "an absent flag already reads as open";
  EXPECT_EQ(p.get_int("levelLocked", -1), 2);
  EXPECT_EQ(p.size(), 1u);
}

TEST(LevelProgress, TheBestFinishKeepsTheMostTimeLeftPerLevel) {
  engine::Prefs p(engine::Prefs::MemoryOnly{});
  first_run(p);
  EXPECT_EQ(LevelProgress::BestTimeLeftText(p, 2), "") << "never won";
  struct Finish {
    int level, seconds_left, kept;
  };
  // Better finishes replace the stored one, worse or equal ones leave it; levels keep their own.
  for (const Finish& f : {Finish{2, 65, 65}, Finish{2, 40, 65}, Finish{2, 65, 65}, Finish{2, 125, 125},
                          Finish{5, 0, 0}, Finish{5, 9, 9}}) {
    // For level 2 the stored time goes 65, 65, 65, 125. Level 5 starts with 0 seconds, which must
    // be stored as a real finish; the -1 fallback below would show it missing.
    LevelProgress::KeepBestTimeLeft(p, f.level, f.seconds_left);
    EXPECT_EQ(p.get_int("BEST_TIME_LEFT_" + std::to_string(f.level), -1), f.kept) << f.level << " " << f.seconds_left;
  }
  // 125 seconds is 2 minutes and 5 seconds, with the seconds padded to two digits.
  EXPECT_EQ(LevelProgress::BestTimeLeftText(p, 2), "Best: 2:05 left");
  EXPECT_EQ(LevelProgress::BestTimeLeftText(p, 5), "Best: 0:09 left");
  // No level out of range, no negative time; the other keys untouched.
  ASSERT_TRUE(p.save());
  for (int level : {0, 9, -1}) LevelProgress::KeepBestTimeLeft(p, level, 30);
  // Level 3 has no best time yet, so the negative time is refused for itself and not for losing to
  // a stored one.
  LevelProgress::KeepBestTimeLeft(p, 3, -4);
  EXPECT_FALSE(p.dirty());
  EXPECT_EQ(p.get_string("USER_NAME"), "Anna");
  EXPECT_EQ(p.get_int(lock_key(3), -1), 1);
}

TEST(BoolPrefs, PlainAndDefaultReadings) {
  struct Case {
    const char* what;
    bool stored;
    int value;
    bool plain, default_true, default_false;
  };
  // The default counts only for an absent key. A stored 2 or -1 reads false even when the default
  // is true, because 1 alone reads as true.
  const Case cases[] = {
      {"absent", false, 0, false, true, false}, {"1", true, 1, true, true, true},
      {"0", true, 0, false, false, false},      {"2", true, 2, false, false, false},
      {"-1", true, -1, false, false, false},
  };
  for (const Case& c : cases) {
    engine::Prefs p(engine::Prefs::MemoryOnly{});
    if (c.stored) p.set_int("k", c.value);
    EXPECT_EQ(BoolPrefs::GetBool(p, "k"), c.plain) << c.what;
    EXPECT_EQ(BoolPrefs::GetBool(p, "k", true), c.default_true) << c.what;
    EXPECT_EQ(BoolPrefs::GetBool(p, "k", false), c.default_false) << c.what;
  }
  engine::Prefs p(engine::Prefs::MemoryOnly{});
  BoolPrefs::SetBool(p, "on", true);
  BoolPrefs::SetBool(p, "off", false);
  EXPECT_EQ(p.get_int("on", -1), 1);
  // The fallback of -1 proves that false is written as 0 and not left out.
  EXPECT_EQ(p.get_int("off", -1), 0);
}

}  // namespace
