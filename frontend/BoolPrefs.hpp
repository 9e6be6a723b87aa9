#pragma once
// Booleans in the preferences store, kept as the integers 1 and 0. Only a stored 1 reads
// as true; any other integer reads as false. An absent key reads as false, or as the
// given default.

#include <string_view>

#include "platform/prefs.hpp"

namespace BoolPrefs {

inline bool GetBool(const engine::Prefs& prefs, std::string_view key) { return prefs.get_int(key, 0) == 1; }

inline bool GetBool(const engine::Prefs& prefs, std::string_view key, bool defaultValue) {
  if (!prefs.has_key(key)) return defaultValue;
  return prefs.get_int(key, 0) == 1;
}

inline void SetBool(engine::Prefs& prefs, std::string_view key, bool value) { prefs.set_int(key, value ? 1 : 0); }

}  // namespace BoolPrefs
