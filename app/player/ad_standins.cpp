/*
 * Draws sample adverts over a finished draw list and decides which presses and keys they take from
 * the game. Drawing and pressing read the same SDK state and the same rect functions, so a close
 * control is pressed where it is drawn as long as both are given the same screen size. A
 * full-screen ad is drawn after the banner and asked first about input, so it wins on both counts.
 * AdStandins remembers only the last serial logged for each of the two places; what is showing is
 * asked of the SDK every time.
 */
#include "app/player/ad_standins.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/ads.hpp"
#include "platform/log.hpp"

namespace player {

using engine::ads::AdFormat;

namespace {

// The corners run round from the top left. The default outline has alpha 0, so a caller who gives
// none gets a plain fill.
void rect(DrawList& list, Rect r, engine::Color fill, engine::Color outline = {0, 0, 0, 0}) {
  DrawCommand& c = list.add(DrawKind::Polygon, Layer::Overlay, nullptr);
  c.fill = fill;
  c.outline = outline;
  c.points = {Point{r.x, r.y}, Point{r.x + r.w, r.y}, Point{r.x + r.w, r.y + r.h},
              Point{r.x, r.y + r.h}};
  c.count = 4;
}

void text(DrawList& list, Point centre, float height, const std::string& s, engine::Color colour) {
  DrawCommand& c = list.add(DrawKind::Text, Layer::Overlay, nullptr);
  c.centre = centre;
  c.text_height = height;
  c.text = s;
  c.fill = colour;
}

constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kInk{0.15f, 0.15f, 0.15f, 1};
constexpr engine::Color kBadge{0.98f, 0.78f, 0.15f, 1};

// The sample adverts, picked by the ad's creation number.
struct Sample {
  const char* title;
  const char* line;
};
constexpr std::array<Sample, 4> kSamples = {{
    {"Green Acre Tractors", "Built for every field"},
    {"Meadow Honey", "Straight from the hive"},
    {"Barn Builder", "Play free today"},
    {"Sunny Side Eggs", "Fresh every morning"},
}};
// The serial picks the sample, so an ad keeps the same one from frame to frame: serial 6 gives 6 %
// 4 = 2, the third entry.
const Sample& sample(const engine::ads::Ad& ad) { return kSamples[ad.serial() % kSamples.size()]; }

// An "Ad" badge with its top-left corner at `at`, `h` pixels high.
void badge(DrawList& list, Point at, float h) {
  // The badge is half as wide again as it is high: at h 40 it is 60 x 40, with its text centred 30
  // across and 20 down.
  rect(list, {at.x, at.y, h * 1.5f, h}, kBadge, kInk);
  text(list, {at.x + h * 0.75f, at.y + h / 2}, h * 0.8f, "Ad", kInk);
}

// A close control: an "X" in a square (the key tags show the key that closes it).
void close_control(DrawList& list, Rect r) {
  rect(list, r, {0.2f, 0.2f, 0.2f, 1}, kWhite);
  text(list, r.centre(), r.h * 0.6f, "X", kWhite);
}

// Called every frame, but writes only when the serial differs from the last one; `logged` starts
// at 0, for no ad yet. The serial is noted even with a null log, so an ad first shown without a
// log is not reported later in the same showing.
void log_unit(engine::Log* log, const engine::ads::Ad& ad, const char* what, std::uint64_t& logged) {
  if (logged == ad.serial()) return;
  logged = ad.serial();
  if (log) log->info("ad stand-in: " + std::string(what) + " of ad unit " + ad.unit_id());
}

}  // namespace

std::optional<AdFormat> fullscreen_ad(const engine::ads::AdsSdk& sdk) {
  if (sdk.showing(AdFormat::Rewarded)) return AdFormat::Rewarded;
  if (sdk.showing(AdFormat::Interstitial)) return AdFormat::Interstitial;
  return std::nullopt;
}

Rect ad_close_rect(int width, int height) {
  // The side is 8% of the shorter screen edge, but at least 24 pixels. On 1280 x 720 it is 57.6,
  // and the 1.3 and 0.3 below leave the same gap of about 17 at the right and at the top.
  const float side = std::max(24.0f, static_cast<float>(std::min(width, height)) * 0.08f);
  return {static_cast<float>(width) - side * 1.3f, side * 0.3f, side, side};
}

Rect banner_rect(const engine::ads::AdsSdk& sdk, int width, int height) {
  const engine::ads::BannerView* banner = sdk.visible_banner();
  // The empty rect is how callers learn that no banner shows; banner_close_rect tests its height.
  if (!banner) return {};
  const float bh = banner_height(height);
  const float top = banner->position() == engine::ads::AdPosition::Top ? 0 : static_cast<float>(height) - bh;
  return {0, top, static_cast<float>(width), bh};
}

Rect banner_close_rect(const engine::ads::AdsSdk& sdk, int width, int height) {
  const Rect b = banner_rect(sdk, width, height);
  if (b.h <= 0) return {};
  // A strip 100 high on a screen 1280 wide gets a control of 60, with 25 free on the right and 20
  // above and below, so its left edge is at 1195.
  const float side = b.h * 0.6f;
  return {b.x + b.w - side - b.h * 0.25f, b.y + (b.h - side) / 2, side, side};
}

bool AdStandins::add(const engine::ads::AdsSdk& sdk, DrawList& list, engine::Log* log) {
  const auto w = static_cast<float>(list.width());
  const auto h = static_cast<float>(list.height());
  const engine::ads::BannerView* banner = sdk.visible_banner();
  // The banner goes into the list first, so a full-screen ad added below is painted over it.
  if (banner) {
    log_unit(log, *banner, "banner", banner_logged_);
    const Rect b = banner_rect(sdk, list.width(), list.height());
    const Sample& s = sample(*banner);
    rect(list, b, {0.96f, 0.95f, 0.88f, 1}, {0.3f, 0.3f, 0.3f, 1});
    badge(list, {b.x + b.h * 0.25f, b.y + b.h * 0.25f}, b.h * 0.5f);
    text(list, {w / 2, b.y + b.h / 2}, b.h * 0.5f, std::string(s.title) + "  -  " + s.line, kInk);
    close_control(list, banner_close_rect(sdk, list.width(), list.height()));
  }
  const auto format = fullscreen_ad(sdk);
  if (!format) return banner != nullptr;
  // Not null: fullscreen_ad has just found this format through the same query.
  const engine::ads::Ad* ad = sdk.showing(*format);
  const bool rewarded = *format == AdFormat::Rewarded;
  log_unit(log, *ad, rewarded ? "rewarded video" : "interstitial", fullscreen_logged_);
  const Sample& s = sample(*ad);
  rect(list, {0, 0, w, h},
       rewarded ? engine::Color{0.05f, 0.08f, 0.2f, 1} : engine::Color{0.12f, 0.05f, 0.12f, 1});
  const Rect close = ad_close_rect(list.width(), list.height());
  badge(list, {close.h * 0.3f, close.y}, close.h * 0.7f);
  // The size is capped by the width as well, so that a title fits a tall screen: 1280 x 720 gives
  // 64.8 from the height, 720 x 1280 gives 43.2 from the width.
  text(list, {w / 2, h * 0.4f}, std::min(h * 0.09f, w * 0.06f), s.title, kWhite);
  text(list, {w / 2, h * 0.52f}, std::min(h * 0.05f, w * 0.035f), s.line, {0.85f, 0.85f, 0.85f, 1});
  if (rewarded) {
    // The cast rests on `format`: an ad showing as Rewarded has to be a RewardedAd.
    const auto& video = static_cast<const engine::ads::RewardedAd&>(*ad);
    std::string line = video.reward_earned()
                           ? std::string("Reward earned - close to go back")
                           : "Reward in " +
                                 std::to_string(static_cast<int>(std::ceil(video.video_left()))) +
                                 " s  (closing now gives no reward)";
    text(list, {w / 2, h * 0.66f}, std::min(h * 0.045f, w * 0.028f), line, kWhite);
  }
  close_control(list, close);
  return true;
}

bool ad_press(engine::ads::AdsSdk& sdk, Point at, int width, int height) {
  // The press is taken even when it misses the close control, and the banner underneath is not
  // asked.
  if (const auto format = fullscreen_ad(sdk)) {
    if (ad_close_rect(width, height).contains(at)) sdk.close(*format);
    return true;
  }
  if (!banner_rect(sdk, width, height).contains(at)) return false;
  if (banner_close_rect(sdk, width, height).contains(at)) sdk.visible_banner()->hide();
  return true;
}

bool ad_key(engine::ads::AdsSdk& sdk, bool back, bool down) {
  const auto format = fullscreen_ad(sdk);
  if (!format) return false;
  // Closes on the press of the back key only; its release and other keys are taken without effect
  // while the ad is up.
  if (back && down) sdk.close(*format);
  return true;
}

}  // namespace player
