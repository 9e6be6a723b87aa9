#pragma once
// The checkpoint counter of one rival: its passes through "colider1", "colider2" and
// "colider3". When the count reaches 3 the rival has completed its course and the player
// has lost.

#include "platform/component.hpp"

namespace engine {
template <class T>
class Fields;
}  // namespace engine

class game1 final : public engine::Component {
 public:
  static int i;  ///< Passes counted, shared by every game1; zeroed when level 3 starts.
  bool check = false;
  bool check1 = false;
  bool check2 = false;

  void on_trigger_enter(engine::Collider& other) override;

  static void describe(engine::Fields<game1>& f);
};
