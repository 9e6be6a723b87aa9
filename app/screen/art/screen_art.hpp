#pragma once
// The pictures of the 2D layers' sprites, by the sprite's name: buttons with their faces and
// icons, panels in frames, the level cards, the garage's yard, the dialogs' icons. A sprite
// without a picture here is drawn as its plain rect.

#include <string_view>

#include "app/screen/art/style.hpp"
#include "app/screen/draw_commands.hpp"

namespace engine {
class GameObject;
}

namespace screen::art {

/// A sprite as the 2D layer shows it, upright (a turn is applied after, see turn_commands).
struct SpriteSeen {
  std::string_view name;
  Rect rect{};
  engine::Color color{};
  /// The colour of a Renderer beside the sprite (alpha 0: none); the barn's paint.
  engine::Color tint{0, 0, 0, 0};
  bool button = false;
  ButtonState state{};
  /// The object's label text (empty: none).
  std::string_view label;
  /// The label's own height in pixels.
  float label_px = 0;
  /// Screen height (the 2D layer's), for text sizes.
  float screen_h = 0;
  /// The game's clock in seconds, for what drifts on its own (the menu's farm).
  float time = 0;
};

/// What a picture leaves for the object's label.
struct SpriteArt {
  bool drawn = false;
  /// When set, the label goes in `label_box`, in these colours.
  bool styled_label = false;
  Rect label_box{};
  float label_height = 0;
  engine::Color label_fill{};
  engine::Color label_outline{};
};

/// Draws the picture of `s` on `o`; `drawn` false when the name has none (nothing added).
SpriteArt paint_sprite(DrawList& out, const engine::GameObject& o, const SpriteSeen& s);

/// Turns the commands from `first` on about `centre`: an upright offset (x right, y up) goes
/// to x * ax + y * ay (screen units, y up), as the 2D layer shows an object turned against
/// its camera.
void turn_commands(DrawList& out, std::size_t first, Point centre, Point ax, Point ay);

/// The label's height that fits `box` for `text` of height `height` (about 0.58 of a line's
/// height per character).
float fitted_label_height(std::string_view text, float height, Rect box);

}  // namespace screen::art
