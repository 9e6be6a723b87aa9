#pragma once
// What the player draws, worked out from the scene's components before anything is
// rasterised: a list of screen-space shapes and texts in paint order, and the screen rects
// of the 2D buttons (for the pointer and the keyboard). Tests read it directly.
//
// How objects look (docs/player.md has the full rules):
// - The world is seen from straight above, following the world camera's chase target (a
//   little below the middle, to show the way ahead) or centred where the camera looks, the camera's forward pointing up the screen, `view_size`
//   world units from the centre to the top edge.
// - A Renderer draws its shape (Box, Sphere, Quad, Route, Arrow) at the object's scale; when
//   the object also carries a collider of that kind, the shape takes the collider's bounds.
// - Objects under a Camera with `overlay` set form that camera's 2D layer, in screen units
//   (`view_size` from the centre to the top edge): a Sprite or a Quad is a rect of the
//   object's scale, a TextLabel is a line of text `size` high. A Renderer beside a Sprite
//   or a TextLabel is its mesh: when disabled, the sprite or text is not drawn.
// - Target markers that are not hidden and whose target is shown appear over their target,
//   or at the screen's edge pointing towards it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/screen/layer_layout.hpp"
#include "platform/math.hpp"

namespace engine {
class Prop;
class Slider;
class Toggle;
class StateTable;
class Button;
class Camera;
class Engine;
class GameObject;
}  // namespace engine

namespace screen {

class HudRules;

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

/// Height of an ad banner's strip on a screen `height` pixels high. The 2D layers are laid out
/// in the rest of the screen while a banner shows, so the banner never covers the game's own
/// buttons and texts (the world is still drawn under it).
float banner_height(int height);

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

/// Builds draw lists from an engine's scenes; keeps its working memory between frames.
class DrawListBuilder {
 public:
  DrawListBuilder();
  ~DrawListBuilder();
  DrawListBuilder(const DrawListBuilder&) = delete;
  DrawListBuilder& operator=(const DrawListBuilder&) = delete;

  /// Shifts the world by (x, y) pixels (the shake that stands for a vibration).
  void set_shake(float x, float y) {
    shake_x_ = x;
    shake_y_ = y;
  }
  /// Moves the target markers of `out` clear of what was laid over it since it was built.
  void settle_markers(DrawList& out);
  /// Named game state that captions read (not owned; may be null).
  void set_state(const engine::StateTable* state) { state_ = state; }
  /// What a build works out: everything a frame paints, or only the 2D layers and the HUD
  /// (where a finger lands: the world is painted under all of them).
  enum class Extent : std::uint8_t { Frame, Screen };
  /// The draw list of the engine's active and persistent scenes for a `width` x `height` screen.
  void build(engine::Engine& engine, int width, int height, DrawList& out, Extent extent = Extent::Frame);

 private:
  struct Item {
    const engine::GameObject* object;
    int sorting_order;
    float depth;  // world: height of the top; 2D: distance from the camera
    bool verge = false;  // a road's verge, drawn under every road of its order
  };
  struct OverlayLayer {
    const engine::GameObject* camera_object;  // null: the fallback screen layer
    const engine::Camera* camera;
    std::vector<Item> items;
  };

  // Props worn by other objects, sorted by the object that wears them.
  struct Worn {
    const engine::GameObject* object;
    const engine::Prop* prop;
  };
  // What moved since the last frame, for wheels, legs and dust.
  struct Moving {
    std::uint64_t object_id;
    engine::Vec3 last;
    float rolled, speed;
    std::int64_t frame;
  };
  const engine::Prop* worn_by(const engine::GameObject& o) const;
  /// True when a ShowWhen rule holds `o` (or a parent) back now.
  bool held_back(const engine::GameObject& o) const;
  Moving& motion_of(const engine::GameObject& o, std::int64_t frame, float dt);
  /// True while the gauge `o` flashes after it shrank (a knock), at `now` in real seconds.
  bool gauge_flashes(const engine::GameObject& o, double now);
  struct Gauge {
    std::uint64_t object_id;
    float last_x;
    double flash_until;
  };

  std::vector<Item> world_;
  std::vector<OverlayLayer> overlays_;
  std::size_t overlays_used_ = 0;
  std::vector<Worn> worn_;
  std::vector<Moving> moving_;
  std::vector<const engine::GameObject*> hidden_;
  // Objects a CueOnShrink watches: gauges of knocks, which flash when they shrink.
  std::vector<const engine::GameObject*> gauges_;
  std::vector<Gauge> gauge_state_;
  std::string text_scratch_;
  std::string fit_scratch_;
  LayerLayout layout_;
  std::unique_ptr<HudRules> hud_;
  const engine::StateTable* state_ = nullptr;
  float shake_x_ = 0, shake_y_ = 0;
};

/// How long a gauge of knocks (the health bar) flashes after it shrinks, in real seconds.
inline constexpr double kGaugeFlash = 0.8;
/// Colour used when nothing in the scene gives one (markers of uncoloured targets).
inline constexpr engine::Color kMarkerColor{1.0f, 0.85f, 0.1f, 1.0f};
/// Colour of the screen outside the world's shapes.
inline constexpr engine::Color kBackground{0.10f, 0.12f, 0.10f, 1.0f};

}  // namespace screen
