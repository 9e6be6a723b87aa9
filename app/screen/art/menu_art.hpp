#pragma once
// The menus' own pictures: the title ribbon and banners, the pointing arrows, a glow, the
// "new" badge, the farm behind the main menu, the cart chooser's carts and the level cards.

#include <string_view>

#include "app/screen/draw_commands.hpp"

namespace engine {
class GameObject;
}

namespace screen::art {

/// Draws the menu picture `name` over `r` in `color`; false when `name` is none of them.
bool paint_menu_sprite(DrawList& out, const engine::GameObject& o, std::string_view name, Rect r,
                       engine::Color color);

/// The farm seen from above (drawn by the world art) that fills `r` behind the menus, panned
/// `pan` pixels to the left; it repeats along its road, so any pan shows farm.
void paint_menu_farm(DrawList& out, const engine::GameObject& o, Rect r, float pan);

}  // namespace screen::art
