#pragma once
// The list a frame paints: screen-space shapes and texts in paint order, and the screen rects
// where presses land (the 2D buttons, toggles and sliders). The draw list builder fills it from
// the scenes, the art paints into it, the painter and the input read it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/math.hpp"

namespace engine {
class Slider;
class Toggle;
class Button;
class GameObject;
}  // namespace engine

namespace screen {

class DrawListBuilder;

/// A point in pixels, x right, y down, (0, 0) the top-left corner.
struct Point {
  float x = 0, y = 0;
};

/// A pixel rect: top-left corner and size.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  Point centre() const { return {x + w / 2, y + h / 2}; }
};

enum class Layer : std::uint8_t { World, Markers, Overlay, Minimap };

enum class DrawKind : std::uint8_t {
  Polygon,  ///< A convex polygon, `count` points (up to 8).
  Circle,   ///< `centre` and `radius`.
  Text,     ///< `text` centred on `centre`, each line `text_height` pixels high.
};

/// The face a text is set in: the body font, or the rounded display font of titles (which
/// falls back to the body font for a character it lacks).
enum class TextFont : std::uint8_t { Body, Title };

struct DrawCommand {
  DrawKind kind = DrawKind::Polygon;
  Layer layer = Layer::World;
  engine::Color fill{};
  /// Drawn round the shape, or round the glyphs of a text; alpha 0 for none.
  engine::Color outline{0, 0, 0, 0};
  std::array<Point, 8> points{};
  std::uint8_t count = 0;
  Point centre{};
  float radius = 0;
  float text_height = 0;
  std::string text;
  TextFont font = TextFont::Body;
  /// The object it shows, for tests and hit lists; null for the markers' own shapes.
  const engine::GameObject* object = nullptr;

  /// The bounding rect of a polygon or circle (of a text: its centre, zero-sized).
  Rect bounds() const;
};

/// A toggle or a slider of a 2D layer as the player sees it: where a press or a drag lands,
/// and for a slider its track (the value runs from the left end to the right).
struct ControlRegion {
  engine::Toggle* toggle = nullptr;
  engine::Slider* slider = nullptr;
  Rect rect{};
  Rect track{};
};

/// A 2D button as the player sees it: where a press lands.
struct ButtonRegion {
  engine::Button* button = nullptr;
  std::uint64_t object_id = 0;
  Rect rect{};
  /// Commands from this index on are painted over the button (see app/core/touch.hpp).
  std::size_t painted_over_from = 0;
};

class DrawList {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  engine::Color background() const { return background_; }

  /// The commands in paint order (later ones on top).
  std::span<const DrawCommand> commands() const { return {commands_.data(), used_}; }

  /// Enabled 2D buttons on screen, topmost first.
  const std::vector<ButtonRegion>& buttons() const { return buttons_; }
  /// Enabled toggles and sliders on screen, in the scene's order.
  const std::vector<ControlRegion>& controls() const { return controls_; }
  /// The control under `p`, or null.
  const ControlRegion* control_at(Point p) const;
  /// The topmost button under `p`, or null.
  const ButtonRegion* button_at(Point p) const;
  /// The region of `button` if it is on screen, or null.
  const ButtonRegion* region_of(const engine::Button* button) const;
  /// The topmost object drawn under `p` that has a collider (the objects that take pointer
  /// events, as in common engines), or null.
  const engine::GameObject* pointer_target_at(Point p) const;

  /// Pixels per 2D-layer unit (the screen is 2 * view_size units high).
  float overlay_scale() const { return overlay_scale_; }
  /// The world camera's object, or null when nothing draws the world.
  const engine::GameObject* world_camera() const { return world_camera_; }
  /// What the world camera follows (the cart being driven), or null.
  const engine::GameObject* followed() const { return followed_; }

  /// Starts a frame; keeps the storage (and the texts' capacity) of the last one.
  void reset(int width, int height);
  /// A new command at the top, with default fields.
  DrawCommand& add(DrawKind kind, Layer layer, const engine::GameObject* object);
  /// The commands, to adjust in place.
  std::span<DrawCommand> edit() { return {commands_.data(), used_}; }
  /// Keeps the commands `keep` holds for, in order; the others' storage is kept for reuse.
  /// The buttons' `painted_over_from` follow: each counts the kept commands before it.
  template <class Keep>
  void keep_if(Keep keep) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < used_; ++r) {
      for (ButtonRegion& b : buttons_) {
        if (b.painted_over_from == r) b.painted_over_from = w;  // w <= r: never met again
      }
      if (!keep(commands_[r])) continue;
      if (w != r) std::swap(commands_[w], commands_[r]);
      ++w;
    }
    for (ButtonRegion& b : buttons_) b.painted_over_from = std::min(b.painted_over_from, w);
    used_ = w;
  }
  void add_button(const ButtonRegion& region) { buttons_.push_back(region); }
  void add_control(const ControlRegion& region) { controls_.push_back(region); }

 private:
  friend class DrawListBuilder;

  int width_ = 0, height_ = 0;
  engine::Color background_{};
  std::vector<DrawCommand> commands_;
  std::size_t used_ = 0;
  std::vector<ButtonRegion> buttons_;
  std::vector<ControlRegion> controls_;
  float overlay_scale_ = 0;
  const engine::GameObject* world_camera_ = nullptr;
  const engine::GameObject* followed_ = nullptr;
};

/// Colour used when nothing in the scene gives one (markers of uncoloured targets).
inline constexpr engine::Color kMarkerColor{1.0f, 0.85f, 0.1f, 1.0f};
/// Colour of the screen outside the world's shapes.
inline constexpr engine::Color kBackground{0.10f, 0.12f, 0.10f, 1.0f};

}  // namespace screen
