// The first lock state, written once per installation.

#include "frontend/LockInApps.hpp"

#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/prefs.hpp"

namespace {

// Checks that LockInApps writes the first lock flags once and leaves them alone afterwards.
// run_once() adds a new component to the given engine and steps one frame, so two calls on one
// engine act as two starts sharing the same prefs.
void run_once(engine::Engine& e) {
  e.create_object("Locks").add_component<LockInApps>();
  e.step(1.0f / 60);
}

TEST(LockInApps, FirstRunOpensLevel1AndLocksTheRestOnce) {
  engine::Engine e;
  engine::Prefs& prefs = e.prefs();
  run_once(e);
  EXPECT_EQ(prefs.get_int("first_time_lock_items", -1), 1);
  EXPECT_EQ(prefs.get_int("LEVEL_1_LOCKED", -1), 0);
  for (int n = 2; n <= 8; ++n) EXPECT_EQ(prefs.get_int("LEVEL_" + std::to_string(n) + "_LOCKED", -1), 1) << n;

  // Gives the second run an opened level that it would lock again if it wrote the flags.
  prefs.set_int("LEVEL_3_LOCKED", 0);
  run_once(e);
  EXPECT_EQ(prefs.get_int("LEVEL_3_LOCKED", -1), 0) << "a later run changes nothing";
}

TEST(LockInApps, AMarkerOtherThanOneRunsItAgain) {
  engine::Engine e;
  engine::Prefs& prefs = e.prefs();
  prefs.set_int("first_time_lock_items", 2);
  prefs.set_int("LEVEL_3_LOCKED", 0);
  run_once(e);
  EXPECT_EQ(prefs.get_int("first_time_lock_items", -1), 1);
  EXPECT_EQ(prefs.get_int("LEVEL_3_LOCKED", -1), 1);
}

}  // namespace
