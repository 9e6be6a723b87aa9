#pragma once
// The windowed player: SDL events to the input, the engine stepped in real time at the
// display's refresh rate, the draw list painted every frame.

#include <string>

#include "app/player/options.hpp"
#include "app/player/session.hpp"

namespace player {

/// True when there is a display to open a window on (DISPLAY or WAYLAND_DISPLAY is set).
bool display_available();

/// Plays `session` in a window until it is closed, the game quits or the back key is
/// pressed. Returns the exit status; `error` says why when the window cannot be opened.
int run_window(Session& session, const PlayerOptions& options, std::string& error);

/// Hands `url` to the desktop's opener (xdg-open) as a plain argument, never through a shell.
/// False when it cannot be started or the link is refused (one that looks like an option).
bool open_link(const std::string& url);

}  // namespace player
