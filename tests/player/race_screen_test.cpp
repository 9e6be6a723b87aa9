// What the player shows of the cart race (level 3 of the real gameplay scene) at 1280x720:
// the countdown large in the middle, the rivals moving, and the result board with the
// places on top of its dialog, won and lost by keys as a person would play.
// With FARMCART_SCREENSHOT_DIR set, the images are also written there as PNGs.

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
#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/text_label.hpp"
#include "triggers/game3.hpp"
#include "support/real_screen.hpp"

namespace {

using engine::GameObject;
using player::DrawCommand;
using player::DrawKind;
using player::Key;
using player::KeyEvent;

constexpr int kW = 1280, kH = 720;
constexpr float kFrame = 1.0f / 60.0f;

class RaceScreen : public test_support::RealScreen {
 protected:
  void SetUp() override {
    GameManager::ResetForTests();
    game3::i = 0;
    start(real_scenes(3));
    game().prefs().set_string("USER_NAME", "Meadow");
    look();
  }
  void TearDown() override {
    session.reset();
    GameManager::ResetForTests();
    game3::i = 0;
  }

  // The command showing `name` as `kind`, and its place in the paint order.
  const DrawCommand* drawn(const std::string& name, DrawKind kind, std::size_t* index = nullptr) {
    const auto& commands = session->draw(kW, kH).commands();
    for (std::size_t n = 0; n < commands.size(); ++n) {
      if (commands[n].object == &object(name) && commands[n].kind == kind) {
        if (index) *index = n;
        return &commands[n];
      }
    }
    return nullptr;
  }
  // After "Go", Enter for the mission panel's OK; then the accelerator held when `race`.
  player::KeyReplay keys(bool race) {
    std::vector<KeyEvent> events = {{6.0, Key::Return, true}, {6.1, Key::Return, false}};
    if (race) events.push_back({6.3, Key::Up, true});
    return player::KeyReplay(events);
  }
  // The labels' text heights on screen, top to bottom by the names given.
  void expectBoardTopToBottom(const char* top, const char* middle, const char* bottom) {
    std::size_t dialog = 0, label = 0;
    ASSERT_NE(drawn("GameOverDialog", DrawKind::Polygon, &dialog), nullptr);
    float previous = -1;
    for (const char* name : {top, middle, bottom}) {
      SCOPED_TRACE(name);
      const DrawCommand* text = drawn(name, DrawKind::Text, &label);
      ASSERT_NE(text, nullptr);
      EXPECT_GT(label, dialog);  // over the dialog's backdrop, not under it
      EXPECT_GT(text->centre.y, previous + 20);
      previous = text->centre.y;
    }
  }
};

TEST_F(RaceScreen, TheCountShowsLargeInTheMiddleAndGoesAtGo) {
  for (const auto& [seconds, number] : {std::pair{2.0, "3"}, std::pair{3.6, "2"}, std::pair{4.6, "1"}}) {
    SCOPED_TRACE(number);
    session->play(seconds - session->played(), kFrame);
    const DrawCommand* count = drawn("Time", DrawKind::Text);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text, number);
    EXPECT_NEAR(count->centre.x, kW / 2.0f, 2);
    EXPECT_NEAR(count->centre.y, kH / 2.0f, 2);
    EXPECT_GE(count->text_height, kH / 4.0f);
  }
  // The clock holds the race's time limit through the countdown (shown once the panel's OK
  // brings the HUD in).
  EXPECT_EQ(object("TimerText").require<engine::TextLabel>().text, "2:15");
  shoot("race-countdown");
  session->play(1.5, kFrame);
  EXPECT_EQ(drawn("Time", DrawKind::Text), nullptr);
}

TEST_F(RaceScreen, TheRivalsMoveUpTheCourse) {
  player::KeyReplay ok = keys(false);
  session->play(40, kFrame, &ok);
  for (const char* rival : {"Racing Cart2", "Racing Cart21"}) {
    SCOPED_TRACE(rival);
    const DrawCommand* before = drawn(rival, DrawKind::Polygon);
    ASSERT_NE(before, nullptr);
    const float y = before->bounds().y;
    session->play(0.5, kFrame);
    const DrawCommand* after = drawn(rival, DrawKind::Polygon);
    ASSERT_NE(after, nullptr);
    // The cruising cart is slower: a rival climbs the screen.
    EXPECT_LT(after->bounds().y, y - 1);
  }
  shoot("race-rivals");
}

TEST_F(RaceScreen, AWonRaceBoardReadsThePlayerFirst) {
  player::KeyReplay race = keys(true);
  session->play(70, kFrame, &race);
  ASSERT_TRUE(GameManager::Instance().gamecomplete);
  expectBoardTopToBottom("1", "2", "3");
  const DrawCommand* name = drawn("1", DrawKind::Text);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text, "Meadow");
  EXPECT_EQ(drawn("GameOverTitle", DrawKind::Text), nullptr);
  // A win looks like one: the winner's colour over the red, "1st" in the title strip, the
  // places beside the rows and Next, the button Enter presses.
  std::size_t dialog = 0, won = 0;
  ASSERT_NE(drawn("GameOverDialog", DrawKind::Polygon, &dialog), nullptr);
  const DrawCommand* green = drawn("RaceWonBg", DrawKind::Polygon, &won);
  ASSERT_NE(green, nullptr);
  EXPECT_GT(won, dialog);
  EXPECT_GT(green->fill.g, green->fill.r);
  for (const auto& [object, text] : {std::pair{"RaceTitle", "1st"}, std::pair{"Place1st", "1st"},
                                     std::pair{"NextLevel", "Next"}, std::pair{"Crashes", "You won! The order of finish:"}}) {
    const DrawCommand* shown = drawn(object, DrawKind::Text);
    ASSERT_NE(shown, nullptr) << object;
    EXPECT_EQ(shown->text, text);
  }
  // The place beside the player's row reads as the others do: over the highlight, its size.
  std::size_t row = 0, first = 0;
  ASSERT_NE(drawn("playerbg", DrawKind::Polygon, &row), nullptr);
  const DrawCommand* place = drawn("Place1st", DrawKind::Text, &first);
  const DrawCommand* second = drawn("Place2nd", DrawKind::Text);
  ASSERT_NE(place, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_GT(first, row) << "the highlight is painted over its place";
  EXPECT_FLOAT_EQ(place->text_height, second->text_height);
  // Its icon: the gold cup with the place on it; no other outcome's icon.
  const DrawCommand* cup = drawn("RaceCup1", DrawKind::Text);
  ASSERT_NE(cup, nullptr);
  EXPECT_EQ(cup->text, "1");
  for (const char* other : {"RaceCup2", "RaceCup3", "FailClock", "FailWheel"}) {
    EXPECT_EQ(drawn(other, DrawKind::Circle), nullptr) << other;
  }
  shoot("race-won");
  std::vector<KeyEvent> press = {{session->played() + 0.1, Key::Return, true},
                                 {session->played() + 0.2, Key::Return, false}};
  player::KeyReplay enter(press);
  session->play(1.5, kFrame, &enter);
  EXPECT_EQ(GameManager::Instance().i_CurrentLevel, 4) << "Enter is Next, and Next is level 4";
  EXPECT_EQ(game().active_scene().name, "Gameplay");
}

TEST_F(RaceScreen, ALostRaceBoardReadsThePlayerThird) {
  player::KeyReplay ok = keys(false);
  session->play(95, kFrame, &ok);
  for (int n = 0; n < 30 && game3::i < 3; ++n) session->play(1, kFrame, &ok);
  session->play(1, kFrame, &ok);  // the dialog slides in
  ASSERT_FALSE(GameManager::Instance().gamecomplete);
  ASSERT_EQ(game3::i, 3);
  expectBoardTopToBottom("3", "2", "1");
  const DrawCommand* title = drawn("GameOverTitle", DrawKind::Text);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, "Level Failed");
  const DrawCommand* place = drawn("Crashes", DrawKind::Text);
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->text, "You finished 3rd: the race is lost.");
  EXPECT_EQ(drawn("NextLevel", DrawKind::Text), nullptr);
  // The bronze cup of the third place.
  const DrawCommand* cup = drawn("RaceCup3", DrawKind::Text);
  ASSERT_NE(cup, nullptr);
  EXPECT_EQ(cup->text, "3");
  for (const char* other : {"RaceCup1", "RaceCup2", "FailClock", "FailWheel"}) {
    EXPECT_EQ(drawn(other, DrawKind::Circle), nullptr) << other;
  }
  shoot("race-lost");
}

}  // namespace
