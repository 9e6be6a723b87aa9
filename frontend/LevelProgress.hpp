#pragma once
// Progression: winning level n (1 to 7) opens level n + 1, both for the level selection's
// lock flags and for the highest-open-level number of the alternate menu, and the best finish
// of each level (its time left) for the level cards. A replay opens nothing new.

#include <string>

namespace engine {
class Prefs;
}

namespace LevelProgress {

/// The key of the highest open level.
inline constexpr const char* kLevelLocked = "levelLocked";

/// Opens the level after `level`, which was just won.
void LevelWon(engine::Prefs& prefs, int level);

/// The key of the most time left (whole seconds) on a finish of `level`; absent until it is won.
inline std::string BestTimeLeftKey(int level) { return "BEST_TIME_LEFT_" + std::to_string(level); }
/// Keeps `seconds_left` as the best finish of `level` when it beats the stored one.
void KeepBestTimeLeft(engine::Prefs& prefs, int level, int seconds_left);
/// The best finish's time left of `level` as the level selection shows it ("Best: 1:05 left"),
/// or empty when it was never won.
std::string BestTimeLeftText(const engine::Prefs& prefs, int level);

}  // namespace LevelProgress
