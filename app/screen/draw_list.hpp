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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/screen/art/world_view.hpp"
#include "app/screen/draw_commands.hpp"
#include "app/screen/layer_layout.hpp"
#include "platform/math.hpp"

namespace engine {
class Prop;
enum class PropKind : std::uint8_t;
class Scene;
class ScreenPanels;
class TargetMarkers;
class StateTable;
class Camera;
class Engine;
class GameObject;
}  // namespace engine

namespace screen {

class HudRules;
namespace art {
struct Motion;
struct SpriteArt;
}  // namespace art

/// Height of an ad banner's strip on a screen `height` pixels high. The 2D layers are laid out
/// in the rest of the screen while a banner shows, so the banner never covers the game's own
/// buttons and texts (the world is still drawn under it).
float banner_height(int height);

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
  // The steps of a build, in paint order. Finding what is on screen (draw_list.cpp):
  struct WorldCamera {
    const engine::GameObject* object = nullptr;
    const engine::Camera* camera = nullptr;
  };
  struct Found {
    engine::TargetMarkers* markers = nullptr;
    const engine::ScreenPanels* panels = nullptr;
  };
  using Scenes = std::span<engine::Scene* const>;
  /// The world camera, and a layer for each overlay camera (or the fallback screen layer).
  WorldCamera find_cameras(Scenes scenes);
  /// The rules read this frame: worn props, objects held back, gauges of knocks.
  void read_rules(Scenes scenes, bool world_painted);
  /// Each drawable object into the world's list or its 2D layer's.
  Found sort_into_layers(Scenes scenes, bool world_painted, bool fallback);
  // The world (draw_list_world.cpp):
  WorldView world_view(engine::Engine& engine, const WorldCamera& world, int width, int height,
                       const engine::GameObject*& followed) const;
  void paint_world(engine::Engine& engine, const WorldView& view, DrawList& out);
  void paint_world_item(engine::Engine& engine, const WorldView& view, const Item& item, DrawList& out);
  art::Motion motion_for(engine::Engine& engine, const engine::GameObject& o, engine::PropKind kind);
  // The 2D layers (draw_list_layers.cpp):
  struct Placing;
  struct OnLayer;
  void paint_layers(engine::Engine& engine, Scenes scenes, const engine::ScreenPanels* panels,
                    const engine::GameObject* followed, DrawList& out);
  void paint_layer_item(engine::Engine& engine, const Placing& placing, const Item& item,
                        const engine::GameObject* followed, DrawList& out);
  bool paint_layer_sprite(engine::Engine& engine, const Placing& placing, const OnLayer& at,
                          art::SpriteArt& look, DrawList& out);
  void paint_layer_label(engine::Engine& engine, const Placing& placing, const OnLayer& at,
                         const art::SpriteArt& look, const engine::GameObject* followed, DrawList& out);
  void paint_goal(const OnLayer& at, DrawList& out) const;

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

}  // namespace screen
