#pragma once
// A scrolling background: the main texture of its shared material slides along x with the
// game's time, and slides back to where it was when the component is switched off. Its
// first frame also starts the particle systems "collision" and "partical1" on top.

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace engine {
template <class T>
class Fields;
}

class bgScrollling final : public engine::Component {
 public:
  float speed = 0;

  void start() override;
  void update() override;
  void on_disable() override;

  static void describe(engine::Fields<bgScrollling>& f);

 private:
  engine::Vec2 savedOffset{};
};
