#pragma once
// Stand-ins for what the ads SDK puts on a phone's screen, drawn over the game: a banner
// strip at the top while a banner is on screen, a full-screen interstitial with a close
// button, and a rewarded video with its countdown and a close button that ends it early.
// While a full-screen ad is up it takes every press and key: the close button (or the back
// key) closes it, nothing reaches the game underneath.

#include <optional>

#include "app/screen/draw_list.hpp"

namespace engine::ads {
class AdsSdk;
enum class AdFormat : std::uint8_t;
}  // namespace engine::ads

namespace player {

// The window paints the screen model; its types read here as the window's own.
using namespace screen;

/// The full-screen ad showing now (interstitial or rewarded), if any.
std::optional<engine::ads::AdFormat> fullscreen_ad(const engine::ads::AdsSdk& sdk);
/// Where the close button of a full-screen ad sits on a `width` x `height` screen.
Rect ad_close_rect(int width, int height);
/// Adds the shown ads on top of everything in `list`; false when no ad shows.
bool add_ad_standins(const engine::ads::AdsSdk& sdk, DrawList& list);

/// A press at `at` while a full-screen ad is up: closes it when on the close button.
/// True when an ad took the press (the game must not see it).
bool ad_press(engine::ads::AdsSdk& sdk, Point at, int width, int height);
/// A key while a full-screen ad is up: the back key closes it. True when an ad took the key.
bool ad_key(engine::ads::AdsSdk& sdk, bool back, bool down);

}  // namespace player
