// The ads as the player shows them: the consent panel of the first start, the banner strip,
// and the full-screen interstitial and rewarded video that take every press until closed.
// With FARMCART_SCREENSHOT_DIR set, the screens are also written there as PNGs.

#include "app/player/ad_standins.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/player/painter.hpp"
#include "app/player/png.hpp"
#include "app/player/session.hpp"
#include "gameplay/GameController.hpp"
#include "gameplay/GameManager.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/services.hpp"
#include "support/real_screen.hpp"

namespace {

using engine::ads::AdFormat;

class AdScreens : public test_support::RealScreen {
 protected:
  void SetUp() override { start(real_scenes()); }
  engine::ads::AdsSdk& sdk() { return game().services().ads; }
  bool text_drawn(const std::string& prefix) {
    for (const auto& c : look().commands()) {
      if (c.kind == player::DrawKind::Text && c.text.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
  bool text_with(const std::string& part) {
    for (const auto& c : look().commands()) {
      if (c.kind == player::DrawKind::Text && c.text.find(part) != std::string::npos) return true;
    }
    return false;
  }
  bool logged(const std::string& line) {
    for (const engine::LogLine& l : game().log().lines()) {
      if (l.text == line) return true;
    }
    return false;
  }
  // A full-screen ad shows nothing of the game: no command of a scene object and no key tag
  // over it, only the ad's own texts (a title, the "Ad" badge, the close control and its key).
  void expect_only_the_ad_over_the_game() {
    const auto& list = look();
    std::size_t cover = list.commands().size();
    for (std::size_t i = 0; i < list.commands().size(); ++i) {
      const auto& c = list.commands()[i];
      if (c.kind == player::DrawKind::Polygon && !c.object && c.bounds().w >= kW && c.bounds().h >= kH) cover = i;
    }
    ASSERT_LT(cover, list.commands().size()) << "no full-screen ad drawn";
    for (std::size_t i = cover + 1; i < list.commands().size(); ++i) {
      const auto& c = list.commands()[i];
      EXPECT_EQ(c.object, nullptr) << "a scene object over the ad";
      EXPECT_NE(c.text, "Enter") << "a key tag of the game's button shows over the ad";
      EXPECT_EQ(c.text.find("ca-app-pub"), std::string::npos) << "the ad unit shows: " << c.text;
    }
    EXPECT_TRUE(text_drawn("Ad"));
    EXPECT_TRUE(text_drawn("X"));
    // The close control's key shows to a player with keys; after a finger's tap no key tags.
    EXPECT_EQ(text_drawn("Esc"), !session->input().touching());
  }
  // Level 2 lost from the menu without consent: the game over's interstitial comes up.
  void interstitial_after_a_game_over() {
    game().prefs().set_int("ConsentSet", 0);
    std::string error;
    ASSERT_TRUE(game().load_scene_now(0));
    play(4);
    ASSERT_TRUE(player::start_level(game(), 2, error)) << error;
    play(0.5);
    game().require("GamePlay").require<GameController>().ShowGameOverDialog();
    play(1);
  }
  void press(const char* name) {
    const auto& all = game().objects_named(name);
    ASSERT_FALSE(all.empty()) << name;
    auto* button = all.front()->get_component<engine::Button>();
    const player::ButtonRegion* region = look().region_of(button);
    ASSERT_NE(region, nullptr) << name << " is not on screen";
    const player::Point at = region->rect.centre();
    session->input().pointer_down(1, at, look(), true);
    session->input().pointer_up(1, at, look());
  }
};

TEST_F(AdScreens, ConsentThenBannerThenARewardedVideoClosedFromItsButton) {
  play(0.2);
  shoot("consent");
  ASSERT_TRUE(text_drawn("May we show you ads"));
  press("ConsentAccept");
  play(2);
  EXPECT_EQ(game().prefs().get_int("ConsentSet"), 1);
  ASSERT_NE(sdk().visible_banner(), nullptr);
  // The banner shows a sample advert with its badge; the unit it stands for is in the log only.
  EXPECT_FALSE(text_with("ca-app-pub"));
  EXPECT_TRUE(text_drawn("Ad"));
  EXPECT_TRUE(logged("ad stand-in: banner of ad unit ca-app-pub-3940256099942544/6300978111"));

  std::string error;
  ASSERT_TRUE(player::start_level(game(), 2, error)) << error;
  play(1);
  shoot("banner");
  press("MissionOk");
  play(1);
  GameManager::Instance().f_Munites = 0;
  GameManager::Instance().f_Seconds = 20;
  play(0.1);
  press("WatchVideoBtn");
  play(0.1);
  shoot("reward-offer");
  ASSERT_TRUE(text_drawn("Watch a video for 3 more minutes?"));
  press("WatchVideoYesBtn");
  play(2.1);
  ASSERT_TRUE(player::fullscreen_ad(sdk()));
  EXPECT_TRUE(text_drawn("Reward in 3 s"));
  expect_only_the_ad_over_the_game();
  shoot("rewarded-video");
  // A press beside the close button reaches neither the ad nor the game.
  EXPECT_TRUE(player::ad_press(sdk(), {kW / 2.0f, kH / 2.0f}, kW, kH));
  EXPECT_NE(sdk().showing(AdFormat::Rewarded), nullptr);
  EXPECT_TRUE(player::ad_press(sdk(), player::ad_close_rect(kW, kH).centre(), kW, kH));
  EXPECT_EQ(sdk().showing(AdFormat::Rewarded), nullptr);
  EXPECT_FALSE(player::ad_press(sdk(), {kW / 2.0f, kH / 2.0f}, kW, kH));
  EXPECT_EQ(sdk().count(AdFormat::Rewarded, "reward"), 0);
}

TEST_F(AdScreens, InterstitialAfterAGameOverClosesWithTheBackKey) {
  interstitial_after_a_game_over();
  ASSERT_EQ(player::fullscreen_ad(sdk()), AdFormat::Interstitial);
  expect_only_the_ad_over_the_game();
  EXPECT_EQ(std::count_if(game().log().lines().begin(), game().log().lines().end(),
                          [](const engine::LogLine& l) { return l.text.rfind("ad stand-in: interstitial of ad unit ca-app-pub-", 0) == 0; }),
            1)
      << "the interstitial's unit is logged once";
  shoot("interstitial");
  // Only the ad's close control shows a key: none of the game's tags is drawn over the ad.
  look();
  const auto& tags = player::last_key_tags();
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags.front().button, nullptr);
  const player::Rect close = player::ad_close_rect(kW, kH);
  EXPECT_LT(std::abs(tags.front().rect.centre().x - close.centre().x), close.w + tags.front().rect.w);
  for (const auto& c : look().commands()) {
    EXPECT_FALSE(c.kind == player::DrawKind::Text && c.text == "Enter") << "a game's tag over the ad";
  }
  EXPECT_TRUE(player::ad_key(sdk(), false, true));  // other keys go nowhere
  EXPECT_NE(sdk().showing(AdFormat::Interstitial), nullptr);
  EXPECT_TRUE(player::ad_key(sdk(), true, true));
  EXPECT_EQ(player::fullscreen_ad(sdk()), std::nullopt);
}

// Presses and keys given to the player's input (the window's, and replayed ones alike) meet
// a full-screen ad first: nothing reaches the game's buttons under it, the back key closes it.
TEST_F(AdScreens, ReplayedPressesAndKeysMeetTheAdFirst) {
  interstitial_after_a_game_over();
  ASSERT_EQ(player::fullscreen_ad(sdk()), AdFormat::Interstitial);
  ASSERT_FALSE(look().buttons().empty());
  const player::ButtonRegion under = look().buttons().front();
  session->input().pointer_down(1, under.rect.centre(), look(), true);
  EXPECT_FALSE(under.button->held()) << "a press under the ad reached the game";
  session->input().pointer_up(1, under.rect.centre(), look());
  EXPECT_NE(sdk().showing(AdFormat::Interstitial), nullptr);
  session->input().key(player::Key::Escape, true, look());
  session->input().key(player::Key::Escape, false, look());
  EXPECT_EQ(player::fullscreen_ad(sdk()), std::nullopt);
}

// The banner's strip takes the presses that land on it; its close control hides it.
TEST_F(AdScreens, TheBannersStripTakesItsPressesAndItsCloseControlHidesIt) {
  game().prefs().set_int("ConsentSet", 1);
  game().prefs().set_int("FIRSTTIMEOPENING", 0);
  ASSERT_TRUE(game().load_scene_now(0));
  play(3);
  ASSERT_NE(sdk().visible_banner(), nullptr);
  const player::Rect strip = player::banner_rect(sdk(), kW, kH);
  EXPECT_TRUE(player::ad_press(sdk(), strip.centre(), kW, kH));
  EXPECT_NE(sdk().visible_banner(), nullptr);
  EXPECT_FALSE(player::ad_press(sdk(), {kW / 2.0f, kH / 2.0f}, kW, kH)) << "below the strip is the game's";
  EXPECT_TRUE(player::ad_press(sdk(), player::banner_close_rect(sdk(), kW, kH).centre(), kW, kH));
  EXPECT_EQ(sdk().visible_banner(), nullptr);
}

// The banner takes its strip: the menu's and the level's buttons and texts are laid out below
// it, so the ad never hides the clock, a title or a button.
TEST_F(AdScreens, TheBannerCoversNothingOfTheGamesOwnScreen) {
  game().prefs().set_int("ConsentSet", 1);
  game().prefs().set_int("FIRSTTIMEOPENING", 0);
  ASSERT_TRUE(game().load_scene_now(0));
  play(3);
  ASSERT_NE(sdk().visible_banner(), nullptr);
  const float strip = player::banner_height(kH);
  auto expect_clear_of_the_strip = [&](const char* screen) {
    int overlay_items = 0;
    for (const auto& c : look().commands()) {
      if (c.layer != player::Layer::Overlay || !c.object) continue;  // the banner's own has none
      ++overlay_items;
      const player::Rect r = c.bounds();
      const float top = c.kind == player::DrawKind::Text ? c.centre.y - c.text_height / 2 : r.y;
      EXPECT_GE(top, strip - 0.5f) << screen << ": " << c.object->path() << " reaches into the banner";
    }
    EXPECT_GT(overlay_items, 5) << screen;
    for (const auto& region : look().buttons()) {
      EXPECT_GE(region.rect.y, strip - 0.5f) << screen << ": " << region.button->game_object().path();
    }
  };
  expect_clear_of_the_strip("the main menu");
  std::string error;
  ASSERT_TRUE(player::start_level(game(), 1, error)) << error;
  play(1);
  press("MissionOk");
  play(1);
  expect_clear_of_the_strip("level 1");
}

}  // namespace
