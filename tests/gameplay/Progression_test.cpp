// Progression from the gameplay scene: the completion dialog of a won level opens the next
// level and keeps its best finish; a level that failed first, or a replay, opens nothing more.

#include <gtest/gtest.h>

#include <string>

#include "gameplay_fixture.hpp"
#include "platform/prefs.hpp"

namespace {

using Progression = GameplaySceneTest;

std::string lock_key(int n) { return "LEVEL_" + std::to_string(n) + "_LOCKED"; }

void first_run_locks(engine::Prefs& p) {
  p.set_int(lock_key(1), 0);
  for (int n = 2; n <= 8; ++n) p.set_int(lock_key(n), 1);
}

TEST_F(Progression, WinningLevel3OpensLevel4AndNothingElse) {
  first_run_locks(e->prefs());
  GameController& gc = start(3);
  // The level's start may write keys of its own (the hint tags' "FirstTimeTag").
  const std::size_t before = e->prefs().size();
  gc.ShowLevelCompleteDialog();
  for (int n = 2; n <= 8; ++n) EXPECT_EQ(e->prefs().get_int(lock_key(n), -1), n == 4 ? 0 : 1) << n;
  EXPECT_EQ(e->prefs().get_int("levelLocked", -1), 4);
  // "levelLocked" and the level's best finish, read by its card, and nothing else.
  EXPECT_TRUE(e->prefs().has_key("BEST_TIME_LEFT_3"));
  EXPECT_EQ(e->prefs().size(), before + 2);
}

TEST_F(Progression, ALevelThatFailedFirstOpensNothing) {
  first_run_locks(e->prefs());
  GameController& gc = start(3);
  gc.ShowGameOverDialog();
  gc.ShowLevelCompleteDialog();
  EXPECT_EQ(e->prefs().get_int(lock_key(4), -1), 1);
  EXPECT_FALSE(e->prefs().has_key("levelLocked"));
  EXPECT_FALSE(e->prefs().has_key("BEST_TIME_LEFT_3"));
}

}  // namespace
