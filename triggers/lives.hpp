#pragma once
// A lives counter that nothing reads: set to 8 when the scene starts.

#include "platform/component.hpp"

namespace engine {
class TextLabel;
template <class T>
class Fields;
}  // namespace engine

class lives final : public engine::Component {
 public:
  static int live;
  engine::TextLabel* livelabe = nullptr;

  void start() override;

  static void describe(engine::Fields<lives>& f);
};
