#pragma once
// Progression: winning level n (1 to 7) opens level n + 1, both for the level selection's
// lock flags and for the highest-open-level number of the alternate menu, and the best finish
// of each level (its time left) for the level cards. A replay opens nothing new.

#include <string>
#include <string_view>

namespace engine {
class Prefs;
}

namespace LevelProgress {

/// The key of the highest open level.
inline constexpr const char* kLevelLocked = "levelLocked";

/// Opens the level after `level`, which was just won.
void LevelWon(engine::Prefs& prefs, int level);

/// The key of the most time left (whole seconds) on a finish of `level` (1 to 8), absent until
/// it is won; empty for any other level. From a table, so a win makes no string.
inline std::string_view BestTimeLeftKey(int level) {
  static constexpr std::string_view kKeys[] = {"BEST_TIME_LEFT_1", "BEST_TIME_LEFT_2",
                                               "BEST_TIME_LEFT_3", "BEST_TIME_LEFT_4",
                                               "BEST_TIME_LEFT_5", "BEST_TIME_LEFT_6",
                                               "BEST_TIME_LEFT_7", "BEST_TIME_LEFT_8"};
  return level >= 1 && level <= 8 ? kKeys[level - 1] : std::string_view{};
}
/// Keeps `seconds_left` as the best finish of `level` when it beats the stored one.
void KeepBestTimeLeft(engine::Prefs& prefs, int level, int seconds_left);
/// The best finish's time left of `level` as the level selection shows it ("Best: 1:05 left"),
/// or empty when it was never won.
std::string BestTimeLeftText(const engine::Prefs& prefs, int level);

}  // namespace LevelProgress
