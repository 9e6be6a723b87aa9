#pragma once
// Where a 2D layer's objects land on a screen of any shape. Scenes place their 2D objects for
// a 16:9 screen 2 * view_size units high; on another shape each object keeps to the edge or
// the centre it belongs to:
// - a HUD item (a small root of the layer, with everything under it) in the outer parts of
//   the screen keeps its distance from that edge (the pause button stays in the top-right
//   corner, the steering buttons bottom-left), what lies in the middle stays, and in between
//   an item moves part of the way, so items keep their order;
// - a frame that draws nothing (a menu's group of buttons) is no item of its own: each child
//   is, and a child on a panel's backdrop in the group goes with the backdrop;
// - a panel (a root that has a sprite of a third of the screen's width or more) stays centred,
//   and its offset grows with a wider screen, so a panel slid off a 16:9 screen is off a
//   wider one too;
// - a cover (a sprite as large as the whole screen, a loading screen, a sky) stretches to the
//   screen; a band as wide as the screen stretches across it and keeps to its edge.
// - what the pointer drags or hits (a 2D collider without a button) stays where the game puts
//   it, as the game's own screen-to-world turns a finger into a place.
// A screen narrower than 16:9 (4:3, a square window) shows the layer smaller, so its whole
// width fits, and the height left over goes to the top and bottom edges: items only ever move
// apart from what the scene gives them.

#include <cstddef>
#include <vector>

namespace engine {
class GameObject;
}

namespace screen {

/// The shape the scenes' 2D layers are made for.
inline constexpr float kAuthoredAspect = 16.0f / 9.0f;

struct LayerFrame {
  float ppu = 1;             ///< pixels per layer unit
  float cx = 0, cy = 0;      ///< the layer's centre in pixels
  float half_w = 0, half_h = 0;          ///< the screen's half size in layer units
  float authored_half_w = 0, authored_half_h = 0;  ///< the same on the 16:9 screen
};

/// The frame of a layer `view_size` units from the centre to the top, laid over the strip of
/// the screen from `top`, `height` pixels high and `width` wide.
LayerFrame layer_frame(float width, float top, float height, float view_size);

/// The shift (in layer units) of an object of the layer and, for a cover, its stretch.
struct Anchor {
  float dx = 0, dy = 0;
  float stretch_x = 1, stretch_y = 1;
};

class LayerLayout {
 public:
  /// Starts a layer; `camera` is the layer's camera object (null: the roots are the scene's).
  void begin(const LayerFrame& frame, const engine::GameObject* camera);
  /// Without a camera, the layer's root objects (the scene's), one by one after begin().
  void add_root(engine::GameObject& root);
  const LayerFrame& frame() const { return frame_; }
  /// The object under the camera that `o` moves with (itself or an ancestor).
  const engine::GameObject& root_of(const engine::GameObject& o) const;
  /// Where `o`'s root goes on this screen.
  Anchor anchor_of(const engine::GameObject& o);

 private:
  struct Known {
    const engine::GameObject* root;
    Anchor anchor;
  };
  Anchor work_out(const engine::GameObject& root) const;
  /// A frame that draws nothing of its own (a group of a menu's buttons).
  static bool is_group(const engine::GameObject& g);

  LayerFrame frame_;
  const engine::GameObject* camera_ = nullptr;
  std::vector<Known> known_;
  mutable std::vector<const engine::GameObject*> path_;
  std::vector<engine::GameObject*> roots_;
};

}  // namespace screen
