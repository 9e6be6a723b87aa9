// What a mission's game-over dialog shows at 1280x720 of the real gameplay scene: the reason
// the level was lost, as it happened (the ditch, the tractor), its icon, the crash caption
// inside the dialog, and none of the race's rows.
// With FARMCART_SCREENSHOT_DIR set, the images are also written there as PNGs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/player/input.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/engine.hpp"
#include "support/real_screen.hpp"
#include "triggers/game3.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using player::DrawCommand;
using player::DrawKind;
using player::Key;
using player::KeyEvent;

class OutcomeScreen : public test_support::RealScreen {
 protected:
  void TearDown() override {
    session.reset();
    GameManager::ResetForTests();
    game3::i = 0;
  }
  void start_level(int level) {
    GameManager::ResetForTests();
    start(real_scenes(level));
    // The start panel's OK, as a player presses it.
    std::vector<KeyEvent> ok = {{0.5, Key::Return, true}, {0.6, Key::Return, false}};
    player::KeyReplay keys(ok);
    play(1.5, &keys);
  }
  // Drives `cart` from where it is to `to` in `seconds`, frame by frame, through the physics.
  void drive(const char* cart, Vec3 to, double seconds) {
    GameObject& o = object(cart);
    const Vec3 from = o.position();
    const int frames = static_cast<int>(seconds * 60);
    for (int n = 1; n <= frames; ++n) {
      const float t = static_cast<float>(n) / static_cast<float>(frames);
      o.set_position({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t});
      play(kFrame);
    }
  }
  const DrawCommand* drawn(const std::string& name, DrawKind kind) {
    for (const DrawCommand& c : look().commands()) {
      if (c.object == &object(name) && c.kind == kind) return &c;
    }
    return nullptr;
  }
  // The dialog in place, its reason read, the crash caption (where one shows) inside it and
  // no race row drawn.
  void expect_failure_dialog(const char* reason, bool caption) {
    ASSERT_EQ(object("GameOverDialog").local_position().x, 0.0f);
    const DrawCommand* backdrop = drawn("GameOverDialog", DrawKind::Polygon);
    ASSERT_NE(backdrop, nullptr);
    const DrawCommand* text = drawn("Failure Reason", DrawKind::Text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, reason);
    const DrawCommand* crashed = drawn("LevelFailed", DrawKind::Text);
    EXPECT_EQ(crashed != nullptr, caption);
    if (crashed) {
      const auto box = backdrop->bounds();
      EXPECT_EQ(crashed->text, "CRASHED");
      EXPECT_GT(crashed->centre.y - crashed->text_height / 2, box.y) << "above the dialog's top";
      EXPECT_LT(crashed->centre.y + crashed->text_height / 2, box.y + box.h);
    }
    // Its icon says the reason: a crash's broken wheel, never the clock or a race's cup.
    EXPECT_NE(drawn("FailWheel", DrawKind::Circle), nullptr);
    for (const char* other : {"FailClock", "RaceCup1", "RaceCup2", "RaceCup3"}) {
      EXPECT_EQ(drawn(other, DrawKind::Circle), nullptr) << other;
    }
    for (const char* row : {"1", "2", "3", "playerbg", "Crashes", "NextLevel", "Place1st", "RaceTitle"}) {
      EXPECT_EQ(drawn(row, DrawKind::Text), nullptr) << row;
      EXPECT_EQ(drawn(row, DrawKind::Polygon), nullptr) << row;
    }
  }
};

TEST_F(OutcomeScreen, TheDitchInLevel1IsTheReasonWithTimeLeft) {
  start_level(1);
  object("Horse Cart").set_position({-28, 22.15f, 385});
  play(2 * kFrame);
  drive("Horse Cart", {-32, 22.15f, 385}, 1);
  play(0.7);
  EXPECT_GE(GameManager::Instance().f_Munites, 1.0f) << "lost with time left, not on time";
  expect_failure_dialog("The cart left the road\ninto the ditch.", true);
  shoot("game-over-ditch");
}

TEST_F(OutcomeScreen, TheTractorInLevel2IsNamed) {
  start_level(2);
  object("Horse Cart").set_position({17.5f, 22.15f, 365});
  play(2 * kFrame);
  drive("Horse Cart", {19, 22.15f, 365}, 0.2);
  play(0.7);
  expect_failure_dialog("The cart crashed into\nthe tractor.", false);
  shoot("game-over-tractor");
}

}  // namespace
