/*
 * Draws the ads the SDK reports as showing and decides whether a press or key belongs to them.
 * Drawing, presses and keys all ask fullscreen_ad which ad is up, so they agree on it. Nothing is
 * remembered here: what shows lives in the SDK, and closing goes through sdk.close. The ads are to
 * be added after the game's own commands, and ad_press needs the same screen size as the drawing,
 * because both take the button from ad_close_rect.
 */
#include "app/player/ad_standins.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ads.hpp"

namespace player {

using engine::ads::AdFormat;

namespace {

void rect(DrawList& list, Rect r, engine::Color fill, engine::Color outline = {0, 0, 0, 0}) {
  DrawCommand& c = list.add(DrawKind::Polygon, Layer::Overlay, nullptr);
  c.fill = fill;
  c.outline = outline;
  c.points = {Point{r.x, r.y}, Point{r.x + r.w, r.y}, Point{r.x + r.w, r.y + r.h},
              Point{r.x, r.y + r.h}};
  c.count = 4;
}

void text(DrawList& list, Point centre, float height, std::string s, engine::Color colour) {
  DrawCommand& c = list.add(DrawKind::Text, Layer::Overlay, nullptr);
  c.centre = centre;
  c.text_height = height;
  c.text = std::move(s);
  c.fill = colour;
}

constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kGrey{0.75f, 0.75f, 0.75f, 1};

}  // namespace

std::optional<AdFormat> fullscreen_ad(const engine::ads::AdsSdk& sdk) {
  // The rewarded ad is asked for first, so it wins if both formats report as showing.
  if (sdk.showing(AdFormat::Rewarded)) return AdFormat::Rewarded;
  if (sdk.showing(AdFormat::Interstitial)) return AdFormat::Interstitial;
  return std::nullopt;
}

Rect ad_close_rect(int width, int height) {
  // The button is 8% of the shorter side but at least 24 pixels: 1280 x 720 gives 57.6, while a
  // 240 pixel side would give 19.2 and is raised to 24. The factors 1.3 and 0.3 leave the same gap
  // of 0.3 sides at the right and the top.
  const float side = std::max(24.0f, static_cast<float>(std::min(width, height)) * 0.08f);
  return {static_cast<float>(width) - side * 1.3f, side * 0.3f, side, side};
}

bool add_ad_standins(const engine::ads::AdsSdk& sdk, DrawList& list) {
  const auto w = static_cast<float>(list.width());
  const auto h = static_cast<float>(list.height());
  const engine::ads::BannerView* banner = sdk.visible_banner();
  if (banner) {
    const float bh = banner_height(list.height());
    const float top = banner->position() == engine::ads::AdPosition::Top ? 0 : h - bh;
    rect(list, {0, top, w, bh}, {0.95f, 0.95f, 0.85f, 0.9f}, {0.3f, 0.3f, 0.3f, 1});
    text(list, {w / 2, top + bh / 2}, bh * 0.45f, "Ad  -  " + banner->unit_id(),
         {0.15f, 0.15f, 0.15f, 1});
  }
  const auto format = fullscreen_ad(sdk);
  if (!format) return banner != nullptr;
  const engine::ads::Ad* ad = sdk.showing(*format);
  const bool rewarded = *format == AdFormat::Rewarded;
  // This fill is opaque and comes after the banner, so it covers the banner as well as the game.
  rect(list, {0, 0, w, h},
       rewarded ? engine::Color{0.05f, 0.08f, 0.2f, 1} : engine::Color{0.12f, 0.05f, 0.12f, 1});
  text(list, {w / 2, h * 0.4f}, h * 0.07f, rewarded ? "Rewarded video" : "Advertisement", kWhite);
  text(list, {w / 2, h * 0.5f}, h * 0.035f, ad->unit_id(), kGrey);
  if (rewarded) {
    // The cast relies on the SDK returning a RewardedAd whenever it is asked for the Rewarded
    // format. The countdown is rounded up, so 4.2 seconds left reads as 5.
    const auto& video = static_cast<const engine::ads::RewardedAd&>(*ad);
    std::string line = video.reward_earned()
                           ? std::string("Reward earned - close to go back")
                           : "Reward in " +
                                 std::to_string(static_cast<int>(std::ceil(video.video_left()))) +
                                 " s  (closing now gives no reward)";
    text(list, {w / 2, h * 0.62f}, h * 0.045f, line, kWhite);
  }
  const Rect close = ad_close_rect(list.width(), list.height());
  rect(list, close, {0.2f, 0.2f, 0.2f, 1}, kWhite);
  text(list, close.centre(), close.h * 0.6f, "X", kWhite);
  return true;
}

bool ad_press(engine::ads::AdsSdk& sdk, Point at, int width, int height) {
  const auto format = fullscreen_ad(sdk);
  if (!format) return false;
  if (ad_close_rect(width, height).contains(at)) sdk.close(*format);
  // A press that misses the button is still reported as taken, which keeps it from the game.
  return true;
}

bool ad_key(engine::ads::AdsSdk& sdk, bool back, bool down) {
  const auto format = fullscreen_ad(sdk);
  if (!format) return false;
  // Only the press of the back key closes the ad; releases and other keys are swallowed without
  // effect.
  if (back && down) sdk.close(*format);
  return true;
}

}  // namespace player
