#include "frontend/LevelProgress.hpp"

#include <algorithm>
#include <cstdio>

#include "frontend/AppConstants.hpp"
#include "platform/prefs.hpp"

namespace LevelProgress {

void LevelWon(engine::Prefs& prefs, int level) {
  if (level < 1 || level > 7) return;  // level 8 is the last one with a lock flag
  const int next = level + 1;
  const std::string key = AppConstants::LevelLockedKey(next);
  // An absent flag already reads as open; only a stored lock is cleared.
  if (prefs.has_key(key) && prefs.get_int(key, 0) != 0) prefs.set_int(key, 0);
  // Absent, the alternate menu starts from 1.
  if (prefs.get_int(kLevelLocked, 1) < next) prefs.set_int(kLevelLocked, next);
}

void KeepBestTimeLeft(engine::Prefs& prefs, int level, int seconds_left) {
  if (level < 1 || level > 8 || seconds_left < 0) return;
  const std::string_view key = BestTimeLeftKey(level);
  if (prefs.has_key(key) && prefs.get_int(key, 0) >= seconds_left) return;
  prefs.set_int(key, seconds_left);
}

std::string BestTimeLeftText(const engine::Prefs& prefs, int level) {
  const std::string_view key = BestTimeLeftKey(level);
  if (key.empty() || !prefs.has_key(key)) return {};
  const int s = std::max(0, prefs.get_int(key, 0));
  char text[40];
  std::snprintf(text, sizeof text, "Best: %d:%02d left", s / 60, s % 60);
  return text;
}

}  // namespace LevelProgress
