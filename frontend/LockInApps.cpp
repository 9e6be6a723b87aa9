/*
 * Writes the initial locks behind a stored flag, so a later start returns early and does not lock
 * again the levels opened by winning.
 */
#include "frontend/LockInApps.hpp"

#include "frontend/AppConstants.hpp"
#include "frontend/BoolPrefs.hpp"
#include "platform/engine.hpp"

void LockInApps::start() {
  engine::Prefs& prefs = engine().prefs();
  if (BoolPrefs::GetBool(prefs, AppConstants::IS_FIRST_TIME, false)) return;
  BoolPrefs::SetBool(prefs, AppConstants::IS_FIRST_TIME, true);
  BoolPrefs::SetBool(prefs, AppConstants::CHECK_LEVEL_1_LOCKED, false);
  for (int n = 2; n <= 8; ++n) BoolPrefs::SetBool(prefs, AppConstants::LevelLockedKey(n), true);
}
