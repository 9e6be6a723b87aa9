#pragma once
// Progression: winning level n (1 to 7) opens level n + 1, both for the level selection's
// lock flags and for the highest-open-level number of the alternate menu. A replay changes
// nothing; nothing else in the store is touched.

namespace engine {
class Prefs;
}

namespace LevelProgress {

/// The key of the highest open level.
inline constexpr const char* kLevelLocked = "levelLocked";

/// Opens the level after `level`, which was just won.
void LevelWon(engine::Prefs& prefs, int level);

}  // namespace LevelProgress
