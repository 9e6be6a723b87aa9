#pragma once
// Puts "Horse Cart" back on its course when this body touches a body tagged "position".

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace engine {
template <class T>
class Fields;
}

class reposition final : public engine::Component {
 public:
  /// Where "Horse Cart" is put back (its local position). The default is the place of the
  /// map the game was first made for; a scene on another map sets its own.
  engine::Vec3 place{10.45f, 6.5f, 30.57f};

  void on_collision_enter(const engine::Collision& collision) override;

  static void describe(engine::Fields<reposition>& f);
};
