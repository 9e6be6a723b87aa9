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

/// The values a number state may take, both ends included.
struct StateRange {
  double min = 0;
  double max = 0;
};

class StateTable {
 public:
  /// Publishes `ref` as `name` ("GameManager.i", "GameController.gameover"); it must live
  /// as long as the table.
  void add(std::string name, StateRef ref) { refs_.insert_or_assign(std::move(name), ref); }
  /// Publishes a number state that may only be set within `range` from outside.
  void add(std::string name, StateRef ref, StateRange range) {
    ranges_.insert_or_assign(name, range);
    add(std::move(name), ref);
  }
  /// The range of the state `name`, or null when it has none.
  const StateRange* range(std::string_view name) const {
    auto it = ranges_.find(name);
    return it == ranges_.end() ? nullptr : &it->second;
  }
  const StateRef* find(std::string_view name) const {
    auto it = refs_.find(name);
    return it == refs_.end() ? nullptr : &it->second;
  }
  const std::map<std::string, StateRef, std::less<>>& all() const { return refs_; }

  /// The value as text: "true"/"false", integers, floats with up to 6 significant digits,
  /// an object's path or "null".
  static std::string format(const StateRef& ref);
  /// Sets from text; false when the text does not fit the type (object slots are read-only;
  /// a float must be a finite number) or falls outside `range`. Nothing changes then.
  static bool parse_into(const StateRef& ref, std::string_view text,
                         const StateRange* range = nullptr);

 private:
  std::map<std::string, StateRef, std::less<>> refs_;
  std::map<std::string, StateRange, std::less<>> ranges_;
};

}  // namespace engine
