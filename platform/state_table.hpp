#pragma once
// Named access to the game's process-wide state (the game state's fields, the
// class-wide flags), so the scenario runner can print, assert and set them.

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class GameObject;

/// A named value: a flag, a number, a text or an object slot (printed as the object's path).
using StateRef = std::variant<bool*, int*, float*, std::string*, GameObject**>;

class StateTable {
 public:
  /// Publishes `ref` as `name` ("GameManager.i", "GameController.gameover"); it must live
  /// as long as the table.
  void add(std::string name, StateRef ref) { refs_.insert_or_assign(std::move(name), ref); }
  const StateRef* find(std::string_view name) const {
    auto it = refs_.find(name);
    return it == refs_.end() ? nullptr : &it->second;
  }
  const std::map<std::string, StateRef, std::less<>>& all() const { return refs_; }

  /// The value as text: "true"/"false", integers, floats with up to 6 significant digits,
  /// an object's path or "null".
  static std::string format(const StateRef& ref);
  /// Sets from text; false when the text does not fit the type (object slots are read-only).
  static bool parse_into(const StateRef& ref, std::string_view text);

 private:
  std::map<std::string, StateRef, std::less<>> refs_;
};

}  // namespace engine
