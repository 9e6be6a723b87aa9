/*
 * Turns named game state into whole numbers, show-or-hide answers and finished label text. Both
 * the visibility rule and the choice of a text compare values read through state_number. The
 * chosen text is then copied out, and each placeholder in braces is replaced from the state table
 * or from a component field on the followed object or its parents. A name that is not found
 * matches no rule and adds no text.
 */
#include "app/screen/state_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <variant>

#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/map.hpp"
#include "platform/registry.hpp"
#include "platform/state_table.hpp"

namespace screen {

// `out` is written only on success, and a null table counts as an unknown name.
bool state_number(const engine::StateTable* table, std::string_view name, long long& out) {
  const engine::StateRef* ref = table ? table->find(name) : nullptr;
  if (!ref) return false;
  if (auto* b = std::get_if<bool*>(ref)) {
    out = **b ? 1 : 0;
  } else if (auto* i = std::get_if<int*>(ref)) {
    out = **i;
  } else if (auto* f = std::get_if<float*>(ref)) {
    // A float outside the range of long long (or NaN) matches no rule rather than overflowing.
    const double v = std::floor(static_cast<double>(**f));
    if (!(v >= -9.0e18 && v <= 9.0e18)) return false;
    // The value is already rounded down: 2.7 gives 2 and -0.5 gives -1.
    out = static_cast<long long>(v);
  } else {
    return false;
  }
  return true;
}

bool shown_by(const engine::ShowWhen& rule, const engine::StateTable* table) {
  long long v = 0;
  // An unknown state hides the objects, and so does an empty list of values.
  if (rule.state.empty() || !state_number(table, rule.state, v)) return false;
  return std::find(rule.values.begin(), rule.values.end(), v) != rule.values.end();
}

namespace {

// One placeholder's value, appended to `out`.
void fill(std::string_view key, const engine::StateTable* table, const engine::Engine& engine,
          const engine::GameObject* followed, std::string& out) {
  std::string_view format;
  if (auto colon = key.rfind(":0");
      colon != std::string_view::npos && key.substr(0, 9) != "followed:") {
    format = key.substr(colon + 1);
    key = key.substr(0, colon);
  }
  if (key.substr(0, 9) == "followed:") {
    const std::string_view what = key.substr(9);
    const auto dot = what.find('.');
    const engine::ComponentRegistry* registry = engine.registry();
    if (!followed || dot == std::string_view::npos || !registry) return;
    const std::string_view cls = what.substr(0, dot), field = what.substr(dot + 1);
    // The followed object or the nearest one above it with a component of that class: the
    // camera may follow a part of the cart (its body) while the cart's scripts sit on the cart.
    for (const engine::GameObject* o = followed; o; o = o->parent()) {
      for (const auto& c : o->components()) {
        if (c->class_name() != cls) continue;
        if (auto text = registry->get_field_text(*c, field)) out += *text;
        // The nearest component of the class settles it: if it has no such field, nothing is added
        // and the parents are not tried.
        return;
      }
    }
    return;
  }
  const std::string_view name = key;
  if (!format.empty()) {
    long long v = 0;
    if (!state_number(table, name, v)) return;
    char buf[32];
    // The digit after the 0 is the least width, so "lap:03" with lap at 7 gives 007.
    std::snprintf(buf, sizeof buf, "%0*lld",
                  static_cast<int>(format.size() > 1 ? format[1] - '0' : 1), v);
    out += buf;
    return;
  }
  if (const engine::StateRef* ref = table ? table->find(name) : nullptr)
    out += engine::StateTable::format(*ref);
}

}  // namespace

void state_text(const engine::StateText& rule, const engine::StateTable* table,
                const engine::Engine& engine, const engine::GameObject* followed,
                std::string& out) {
  const std::string* chosen = &rule.otherwise;
  // The first matching row wins, and rows past the shortest of the three lists are ignored.
  for (std::size_t i = 0; i < rule.states.size() && i < rule.values.size() && i < rule.texts.size();
       ++i) {
    long long v = 0;
    if (state_number(table, rule.states[i], v) && v == rule.values[i]) {
      chosen = &rule.texts[i];
      break;
    }
  }
  out.clear();
  const std::string& t = *chosen;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '{') {
      const auto end = t.find('}', i);
      if (end != std::string::npos) {
        // The value goes straight to `out`, so braces inside it are not expanded again. A '{' with
        // no '}' after it is copied as it stands.
        fill(std::string_view(t).substr(i + 1, end - i - 1), table, engine, followed, out);
        i = end;
        continue;
      }
    }
    out += t[i];
  }
}

}  // namespace screen
