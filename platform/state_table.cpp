/*
 * Converts named state to and from text by visiting the pointer a StateRef holds, so both
 * directions work on the game's own variable. Each type has its own overload, and parse_into
 * writes only after its checks pass. A formatted float is rounded, so it need not parse back to
 * the same value.
 */
#include "platform/state_table.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/game_object.hpp"

namespace engine {

std::string StateTable::format(const StateRef& ref) {
  struct Visitor {
    std::string operator()(bool* b) const { return *b ? "true" : "false"; }
    std::string operator()(int* i) const { return std::to_string(*i); }
    std::string operator()(float* f) const {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(*f));
      return buf;
    }
    std::string operator()(std::string* s) const { return *s; }
    std::string operator()(GameObject** o) const { return *o ? (*o)->path() : "null"; }
  };
  return std::visit(Visitor{}, ref);
}

bool StateTable::parse_into(const StateRef& ref, std::string_view text, const StateRange* range) {
  struct Visitor {
    std::string_view t;
    const StateRange* range;
    // Only the int and float overloads ask this; a null range admits every number.
    bool within(double v) const { return !range || (v >= range->min && v <= range->max); }
    bool operator()(bool* b) const {
      if (t == "true" || t == "1") return *b = true, true;
      if (t == "false" || t == "0") return *b = false, true;
      return false;
    }
    bool operator()(int* i) const {
      int v = 0;
      auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
      // from_chars stops at the first character it cannot use, so p must reach the end: "12x" and
      // "1.5" are refused for an int, as is " 12", since blanks are not skipped.
      if (ec != std::errc{} || p != t.data() + t.size() || !within(v)) return false;
      *i = v;
      return true;
    }
    bool operator()(float* f) const {
      float v = 0;
      auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
      // from_chars reads "inf" and "nan" as floats, hence the finite test.
      if (ec != std::errc{} || p != t.data() + t.size() || !std::isfinite(v) ||
          !within(static_cast<double>(v))) {
        return false;
      }
      *f = v;
      return true;
    }
    bool operator()(std::string* s) const {
      *s = std::string(t);
      return true;
    }
    bool operator()(GameObject**) const { return false; }
  };
  return std::visit(Visitor{text, range}, ref);
}

}  // namespace engine
