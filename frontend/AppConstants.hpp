/*
 * Fixes the texts under which level locks are stored, so that code writing a lock and code reading
 * it agree. Changing a text would cut off values already saved under the old one.
 */
#pragma once
// Preference keys of the level locks.

#include <string>
#include <string_view>

struct AppConstants {
  static constexpr std::string_view CHECK_LEVEL_1_LOCKED = "LEVEL_1_LOCKED";
  static constexpr std::string_view CHECK_LEVEL_2_LOCKED = "LEVEL_2_LOCKED";
  static constexpr std::string_view CHECK_LEVEL_3_LOCKED = "LEVEL_3_LOCKED";
  static constexpr std::string_view CHECK_LEVEL_4_LOCKED = "LEVEL_4_LOCKED";
  static constexpr std::string_view CHECK_LEVEL_5_LOCKED = "LEVEL_5_LOCKED";
  static constexpr std::string_view CHECK_LEVEL_6_LOCKED = "LEVEL_6_LOCKED";
  static constexpr std::string_view CHECK_LEVEL_7_LOCKED = "LEVEL_7_LOCKED";
  static constexpr std::string_view CHECK_LEVEL_8_LOCKED = "LEVEL_8_LOCKED";
  // Stored as true by LockInApps before it writes the locks, which makes its later runs leave them
  // alone.
  static constexpr std::string_view IS_FIRST_TIME = "first_time_lock_items";

  /// The lock key of any level: "LEVEL_" + n + "_LOCKED".
  static std::string LevelLockedKey(int level) { return "LEVEL_" + std::to_string(level) + "_LOCKED"; }
};
