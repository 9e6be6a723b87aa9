#pragma once
// A 2D text label (the sprite toolkit's text mesh).

#include <string>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace engine {

class TextLabel final : public Component {
 public:
  std::string text;
  Color color{};
  float size = 1.0f;  ///< Height of a line in the 2D layer's units.

  /// Texts are applied when set; kept for the toolkit's API shape.
  void commit() {}
};

}  // namespace engine
