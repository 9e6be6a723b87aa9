#pragma once
// What the screen shows on top of the world, decided after the scene's layers are in the
// draw list: a panel (a dialog, the pause panel, the level's start panel) on screen takes the
// screen for itself, so nothing else of the 2D layers, no marker and no minimap shows or takes
// presses while it is up; target markers keep clear of the heads-up display; the minimap.

#include <cstddef>
#include <vector>

#include "app/screen/art/world_view.hpp"
#include "app/screen/draw_commands.hpp"

namespace engine {
class ScreenPanels;
class Engine;
class GameObject;
}  // namespace engine

namespace screen {

/// A panel of the scene's ScreenPanels is up when its sprite is drawn at least this large (a
/// share of the screen) and lies mostly on screen.
inline constexpr float kPanelShare = 0.2f;

/// The minimap's place on a `width` x `height` screen: the top-left corner, under the health bar
/// (and under a banner's strip `top` pixels high).
Rect minimap_rect(int width, int height, float top = 0);

class HudRules {
 public:
  /// Call before the 2D layers are built, with the scene's list of panels (may be null).
  /// `top`: the banner's strip at the top, in pixels (the 2D layers are laid out under it).
  void begin(const engine::ScreenPanels* panels, float top = 0) {
    panels_ = panels;
    top_ = top;
    panel_ = nullptr;
    large_.clear();
  }
  /// A sprite of a 2D layer was drawn over `rect`.
  void sprite_drawn(const DrawList& list, const engine::GameObject& o, Rect rect);
  /// Moves markers clear of the 2D layers again (after more was laid over them, the ads).
  void settle_markers(DrawList& out) { keep_markers_clear(out, out.buttons(), minimap_); }
  /// The topmost panel on screen, or null.
  const engine::GameObject* panel() const { return panel_; }

  /// Applies the rules to the finished list: moves markers clear of the 2D layers' buttons
  /// and sprites, adds the minimap (when the world follows a cart), then, with a panel up,
  /// drops what does not belong to it.
  void finish(engine::Engine& engine, const engine::GameObject* followed, DrawList& out,
              std::vector<ButtonRegion>& buttons);

 private:
  void keep_markers_clear(DrawList& out, const std::vector<ButtonRegion>& buttons, bool minimap);
  void add_minimap(engine::Engine& engine, const engine::GameObject& followed, DrawList& out);
  void drop_all_but_panel(DrawList& out, std::vector<ButtonRegion>& buttons);

  const engine::ScreenPanels* panels_ = nullptr;
  const engine::GameObject* panel_ = nullptr;
  std::vector<Rect> hud_;  // rects the markers keep clear of
  std::vector<Rect> large_;  // sprites of a panel's size (the minimap does not cover them)
  bool minimap_ = false;
  float top_ = 0;
};

}  // namespace screen
