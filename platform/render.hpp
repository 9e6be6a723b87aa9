#pragma once
// What an object looks like, and the cameras that look at it. Headless runs keep
// the state; the windowed player draws from it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace engine {

struct Material {
  Color color{};
  Vec2 texture_offset{};  ///< Offset of the main texture.
};

enum class Shape : std::uint8_t { Box, Sphere, Quad, Route, Arrow };

/// A mesh renderer: a shape of the object's scale, with one or more materials.
class Renderer : public Component {
 public:
  Shape shape = Shape::Box;
  std::vector<Material> materials{Material{}};
  int sorting_order = 0;  ///< Later (higher) orders draw on top.

  /// Material `index`; throws ScriptError when the renderer has fewer materials.
  Material& material(std::size_t index,
                     std::source_location where = std::source_location::current());
};

/// A camera. Only enabled cameras on active objects draw.
class Camera : public Component {
 public:
  bool orthographic = false;
  float depth = 0;         ///< Higher depth draws later.
  float view_size = 30;    ///< Half the height seen, in world units (top-down view).
  bool overlay = false;    ///< Draws the 2D layer (buttons, labels, dialogs).
};

/// A 2D sprite chosen by name from its collection.
class Sprite : public Component {
 public:
  std::vector<std::string> collection;  ///< Sprite names available to this sprite.
  std::string sprite;                   ///< The sprite shown now.
  Color color{};
  int sorting_order = 0;
  /// Width and height in layer units at scale 1, as the sprite's art would give them.
  Vec2 size{1, 1};

  /// Shows sprite `name` of the collection; logs an error and keeps the old one when absent.
  bool set_sprite(const std::string& name);
};

}  // namespace engine
