#pragma once
// The end of the crack mini-game: once every crack is broken (destroyed or gone from the
// scene), shows the `done` panel and writes "Every crack is broken" once.

#include <vector>

#include "platform/component.hpp"

namespace engine {
class GameObject;
template <class T>
class Fields;
}  // namespace engine

class CracksCleared final : public engine::Component {
 public:
  std::vector<engine::GameObject*> cracks;
  engine::GameObject* done = nullptr;  // what says so and offers the way on

  static void describe(engine::Fields<CracksCleared>& f);

  void update() override;

  /// True once every crack is broken.
  bool cleared() const;

 private:
  bool shown = false;
};
