#pragma once
// What an object looks like, and the cameras that look at it. Headless runs keep
// the state; the windowed player draws from it.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace engine {

struct Material {
  Color color{};
  Vec2 texture_offset{};  ///< Offset of the main texture.
};

/// Stripes: a flat rect of bands whose phase follows the main texture's x offset (a scrolling
/// background's picture, drawn without textures).
enum class Shape : std::uint8_t { Box, Sphere, Quad, Route, Arrow, Stripes };

/// A mesh renderer: a shape of the object's scale, with one or more materials.
class Renderer final : public Component {
 public:
  Shape shape = Shape::Box;
  std::vector<Material> materials{Material{}};
  int sorting_order = 0;  ///< Later (higher) orders draw on top.
  /// Name of a material shared by every renderer that gives the same name (a material asset
  /// of the project); empty: the renderer's first material is its own.
  std::string shared_material;

  /// Material `index`; throws ScriptError when the renderer has fewer materials.
  Material& material(std::size_t index,
                     std::source_location where = std::source_location::current());
  /// The shared material: the project's material named `shared_material` (made from this
  /// renderer's first material when no renderer used it before), else the first material.
  /// Throws ScriptError for a renderer without materials and without a shared name.
  Material& shared(std::source_location where = std::source_location::current());
  /// What the first material slot shows now, for drawing: the shared one when named.
  const Material* shown_material() const;
};

/// The project's shared materials by name; they live as long as the engine (like assets,
/// changes to them outlast scene loads).
class MaterialLibrary {
 public:
  /// The material `name`, made from `initial` when it does not exist yet.
  Material& get(const std::string& name, const Material& initial);
  /// The material `name`, or null.
  const Material* find(const std::string& name) const;

 private:
  std::unordered_map<std::string, Material> materials_;
};

/// A camera. Only enabled cameras on active objects draw.
class Camera final : public Component {
 public:
  bool orthographic = false;
  float depth = 0;         ///< Higher depth draws later.
  float view_size = 30;    ///< Half the height seen, in world units (top-down view).
  bool overlay = false;    ///< Draws the 2D layer (buttons, labels, dialogs).
  float field_of_view = 60;  ///< Vertical angle in degrees (perspective cameras).

  /// The world point seen at `screen` (x, y in pixels from the screen's top left, on the
  /// services' screen size) and `screen.z` units in front of the camera. Orthographic: the
  /// camera's plane shifted by z; perspective: the point at depth z on the ray (the camera's
  /// own position for z = 0).
  Vec3 screen_to_world(Vec3 screen) const;
  /// The main camera: the first enabled camera on an active object tagged "MainCamera", or null.
  static Camera* main(Engine& engine);
};

/// A 2D sprite chosen by name from its collection.
class Sprite final : public Component {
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
