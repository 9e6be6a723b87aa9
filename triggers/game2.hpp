#pragma once
// The checkpoint counter of the other rival: its passes through "colider11 " (with its
// trailing space), "colider22" and "colider33"; the same rules as game1.

#include "platform/component.hpp"

namespace engine {
template <class T>
class Fields;
}  // namespace engine

class game2 final : public engine::Component {
 public:
  static int i;  ///< Passes counted, shared by every game2; zeroed when level 3 starts.
  bool check = false;
  bool check1 = false;
  bool check2 = false;

  void on_trigger_enter(engine::Collider& other) override;

  static void describe(engine::Fields<game2>& f);
};
