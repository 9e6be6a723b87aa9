#include "frontend/LockInApps.hpp"

#include "frontend/AppConstants.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"

void LockInApps::start() {
  engine::Prefs& prefs = engine().prefs();
  // Booleans are stored as 1 and 0; anything but 1 reads as false.
  if (prefs.get_int(AppConstants::IS_FIRST_TIME, 0) == 1) return;
  prefs.set_int(AppConstants::IS_FIRST_TIME, 1);
  prefs.set_int(AppConstants::CHECK_LEVEL_1_LOCKED, 0);
  for (int n = 2; n <= 8; ++n) prefs.set_int(AppConstants::LevelLockedKey(n), 1);
}
