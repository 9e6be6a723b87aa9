#pragma once
// The icons of the screens around the driving (play, settings, garage, the dialogs' flag,
// cup, broken wheel and empty clock...), drawn in code as draw commands.

#include <string>
#include <string_view>

#include "app/screen/draw_commands.hpp"

namespace engine {
class GameObject;
}

namespace screen::art {

/// True when `name` has an icon here.
bool has_icon(std::string_view name);
/// The icon a button shows: its sprite's own when it has one, else the one its label names
/// ("Next", "Replay", "Menu"...), else empty.
std::string_view icon_for(std::string_view sprite, std::string_view label);
/// Draws icon `name` inside `r` in `ink`, with `paper` for its holes (the colour under it);
/// false (nothing drawn) when it has no icon.
bool paint_ui_icon(DrawList& out, const engine::GameObject& o, std::string_view name, Rect r,
                   engine::Color ink, engine::Color paper);

}  // namespace screen::art
