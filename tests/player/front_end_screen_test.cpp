// What the player shows of the front end at 1280x720, played through the player's own input
// (taps where the buttons are drawn, the Escape key, typed text): the first opening's
// privacy panel stops taps from reaching the menu behind it, the held back key opens the
// quit panel, and the name entry leads to the level selection and level 1. With
// FARMCART_SCREENSHOT_DIR set, the screens are written there as PNGs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/screen/draw_list.hpp"
#include "app/player/input.hpp"
#include "app/player/painter.hpp"
#include "app/player/png.hpp"
#include "app/player/session.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "support/real_screen.hpp"

namespace {

using engine::GameObject;
using player::Key;

class FrontEndScreen : public test_support::RealScreen {
 protected:
  void SetUp() override { start(real_scenes()); }
  void play(double seconds, player::KeyReplay* keys = nullptr) {
    RealScreen::play(seconds, keys);
    look();
  }
  /// A tap where `name`'s button is drawn; false when it is not on screen.
  bool tap(const std::string& name) {
    const auto* button = object(name).get_component<engine::Button>();
    const player::ButtonRegion* region = look().region_of(button);
    if (!region) return false;
    const player::Point at = region->rect.centre();
    session->input().pointer_down(-1, at, look(), true);
    session->input().pointer_up(-1, at, look());
    play(static_cast<double>(kFrame));
    return true;
  }
};

TEST_F(FrontEndScreen, FromTheFirstOpeningThroughTheNameEntryIntoLevel1) {
  play(0.5);
  // One panel at a time: the consent question first, the privacy panel after its answer.
  ASSERT_TRUE(object("ConsentPanel").active_self());
  EXPECT_FALSE(object("PolicyPanel").active_self());
  shoot("menu-consent");
  EXPECT_TRUE(tap("Vehicle1"));  // behind the consent panel: nothing
  EXPECT_EQ(GameManager::Instance().bus_Number, 0);
  ASSERT_TRUE(tap("ConsentAccept"));
  play(0.1);
  ASSERT_TRUE(object("PolicyPanel").active_self());
  shoot("menu-privacy");
  // The vehicle behind the panel does not take the tap.
  EXPECT_TRUE(tap("Vehicle1"));
  EXPECT_EQ(GameManager::Instance().bus_Number, 0);
  EXPECT_EQ(game().active_scene().name, "MainMenu");
  ASSERT_TRUE(tap("PolicyAccept"));
  EXPECT_FALSE(object("PolicyPanel").active_self());
  play(1.5);
  shoot("menu");

  // Escape held: the quit panel; No brings the menu back.
  player::KeyReplay back({{session->played(), Key::Escape, true}, {session->played() + 0.2, Key::Escape, false}});
  play(0.8, &back);
  EXPECT_FALSE(object("BtnPlay").active_self());
  // The panel covers what it stands over: the title and the showcase go with the buttons.
  EXPECT_FALSE(object("Title").active_self());
  EXPECT_FALSE(object("Showcase").active_self());
  shoot("menu-quit");
  EXPECT_FALSE(tap("Vehicle1"));  // hidden under the open panel: no finger reaches it
  EXPECT_EQ(GameManager::Instance().bus_Number, 0);
  ASSERT_TRUE(tap("QuitNo"));
  play(0.6);
  EXPECT_TRUE(object("BtnPlay").active_self());
  EXPECT_TRUE(object("Showcase").active_self());

  ASSERT_TRUE(tap("BtnPlay"));
  play(0.1);
  ASSERT_EQ(game().active_scene().name, "LevelsSelection");
  EXPECT_TRUE(tap("Level1"));  // covered by the name panel, which takes the tap
  play(0.1);
  EXPECT_EQ(game().active_scene().name, "LevelsSelection");
  EXPECT_EQ(session->input().text("Anna\n"), 4u);
  play(0.1);
  shoot("name-entry");
  ASSERT_TRUE(tap("ok"));
  EXPECT_EQ(game().prefs().get_string("USER_NAME"), "Anna");
  play(2.5);
  shoot("level-selection");
  EXPECT_TRUE(tap("Level2"));  // locked
  EXPECT_EQ(game().active_scene().name, "LevelsSelection");
  ASSERT_TRUE(tap("Level1"));
  play(0.1);
  EXPECT_EQ(game().active_scene().name, "Gameplay");
  EXPECT_EQ(GameManager::Instance().i_CurrentLevel, 1);
}

// A phone has no keys: after a finger's tap the key tags stand aside, and a key brings them back.
TEST_F(FrontEndScreen, KeyTagsStandAsideForFingersAndComeBackWithAKey) {
  start(real_scenes(1));  // level 1's start panel: its OK carries the "Enter" tag
  play(1);
  auto tags = [&] {
    std::size_t n = 0;
    for (const auto& c : look().commands()) {
      n += c.kind == player::DrawKind::Text && c.text.find("Enter") != std::string::npos;
    }
    return n;
  };
  ASSERT_GT(tags(), 0u);
  // A finger on an empty corner of the map presses nothing.
  session->input().pointer_down(3, {640, 700}, look(), true);
  session->input().pointer_up(3, {640, 700}, look());
  EXPECT_EQ(tags(), 0u);
  session->input().key(player::Key::Tab, true, look());
  session->input().key(player::Key::Tab, false, look());
  EXPECT_GT(tags(), 0u);
  // The mouse is not a finger: its clicks leave the tags.
  session->input().pointer_down(-1, {640, 700}, look(), false);
  session->input().pointer_up(-1, {640, 700}, look());
  EXPECT_GT(tags(), 0u);
}

}  // namespace
