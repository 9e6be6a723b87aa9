#pragma once
// Stand-ins for what the ads SDK puts on a phone's screen, drawn over the game: a banner
// strip while a banner is on screen, a full-screen interstitial with a close control, and a
// rewarded video with its countdown and a close control that ends it early. Each shows a
// sample advert (a title, an "Ad" badge, a close control); which ad unit it stands for goes to
// the log only. While a full-screen ad is up it takes every press and key: the close control
// (or the back key) closes it, nothing reaches the game underneath; the banner's strip takes
// the presses that land on it, and its close control hides it.

#include <cstdint>
#include <optional>

#include "app/screen/draw_list.hpp"

namespace engine {
class Log;
}
namespace engine::ads {
class AdsSdk;
enum class AdFormat : std::uint8_t;
}  // namespace engine::ads

namespace player {

// The window paints the screen model; its types read here as the window's own.
using namespace screen;

/// The full-screen ad showing now (interstitial or rewarded), if any.
std::optional<engine::ads::AdFormat> fullscreen_ad(const engine::ads::AdsSdk& sdk);
/// Where the close control of a full-screen ad sits on a `width` x `height` screen.
Rect ad_close_rect(int width, int height);
/// The banner's strip on a `width` x `height` screen, and its close control (zero-sized when
/// no banner shows).
Rect banner_rect(const engine::ads::AdsSdk& sdk, int width, int height);
Rect banner_close_rect(const engine::ads::AdsSdk& sdk, int width, int height);

/// Lays the shown ads over a draw list, and logs the ad unit of each ad the first time it shows.
class AdStandins {
 public:
  /// Adds the shown ads on top of everything in `list`; false when no ad shows. `log` may be null.
  bool add(const engine::ads::AdsSdk& sdk, DrawList& list, engine::Log* log);

 private:
  std::uint64_t banner_logged_ = 0, fullscreen_logged_ = 0;  // serials
};

/// A press at `at`: on a full-screen ad, closes it when on its close control; on the banner's
/// strip, hides the banner when on its close control. True when an ad took the press (the
/// game must not see it).
bool ad_press(engine::ads::AdsSdk& sdk, Point at, int width, int height);
/// A key while a full-screen ad is up: the back key closes it. True when an ad took the key.
bool ad_key(engine::ads::AdsSdk& sdk, bool back, bool down);

}  // namespace player
