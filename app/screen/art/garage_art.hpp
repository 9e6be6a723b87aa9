#pragma once
// The garage's yard (sun, clouds, the windmill and its turning sails, the barn) and the crack
// game's boards, hammer and cracks, drawn upright over a sprite's rect.

#include <string_view>

#include "app/screen/draw_commands.hpp"

namespace engine {
class GameObject;
}

namespace screen::art {

/// Draws the yard or crack-game picture `name` over `r` in `color` (`tint`: a Renderer's
/// paint beside the sprite, alpha 0 for none); false when `name` is none of them.
bool paint_garage_sprite(DrawList& out, const engine::GameObject& o, std::string_view name, Rect r,
                         engine::Color color, engine::Color tint);

}  // namespace screen::art
