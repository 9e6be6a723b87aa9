// Where a finger can press a button (app/core/touch.hpp): on screen, shown, and at a point no
// other panel or button is painted over; the same answer for the runner and the player.

#include "app/core/touch.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/core/game_components.hpp"
#include "app/core/game_setup.hpp"
#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/map.hpp"
#include "platform/render.hpp"
#include "platform/state_table.hpp"
#include "platform/text_label.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;

constexpr int kW = 1000, kH = 500;  // 50 pixels per 2D unit with a view size of 5

class Touch : public ::testing::Test {
 public:
  void SetUp() override {
    canvas = &e.create_object("Canvas");
    auto& cam = canvas->add_component<engine::Camera>();
    cam.overlay = true;
    cam.view_size = 5;
    GameObject& o = panel("Play", {0, 0, 0}, {2, 2, 1});
    button = &o.add_component<engine::Button>();
  }
  GameObject& panel(const std::string& name, Vec3 at, Vec3 scale, int order = 0) {
    GameObject& o = e.create_object(name, canvas);
    o.set_local_position(at);
    o.set_local_scale(scale);
    auto& s = o.add_component<engine::Sprite>();
    s.color = {0.5f, 0.5f, 0.5f, 1};
    s.sorting_order = order;
    return o;
  }
  app::Tap tap() {
    builder.build(e, kW, kH, screen);
    return app::finger_tap(screen, *button);
  }

  engine::Engine e;
  GameObject* canvas = nullptr;
  engine::Button* button = nullptr;
  screen::DrawListBuilder builder;
  screen::DrawList screen;
};

TEST_F(Touch, AShownButtonIsTappedAtItsCentre) {
  app::Tap t = tap();
  ASSERT_TRUE(t) << t.refusal;
  EXPECT_FLOAT_EQ(t.at.x, 500);
  EXPECT_FLOAT_EQ(t.at.y, 250);
  EXPECT_TRUE(app::finger_reaches(screen, *button, t.at));
}

TEST_F(Touch, CaptionsAndTheButtonsOwnChildrenDoNotCoverIt) {
  panel("Badge", {0, 0, 0}, {1, 1, 1}, 5).set_parent(&button->game_object(), false);
  GameObject& caption = e.create_object("Caption", canvas);
  caption.add_component<engine::TextLabel>().text = "Play";
  EXPECT_TRUE(tap());
}

TEST_F(Touch, AHalfCoveredButtonIsTappedOnItsFreeHalf) {
  panel("Sheet", {-1, 0, 0}, {2.2f, 3, 1}, 1);  // covers the left half and the centre
  app::Tap t = tap();
  ASSERT_TRUE(t) << t.refusal;
  EXPECT_GT(t.at.x, 500);
  EXPECT_FALSE(app::finger_reaches(screen, *button, {480, 250}));
}

// The runner's screen reads the game state as the window does: a button that a show-when
// rule holds back is not there to press.
TEST_F(Touch, TheRunnersScreenHoldsBackWhatTheGameStateHides) {
  int level = 1;
  engine::StateTable state;
  state.add("Level", &level);
  GameObject& rule = e.create_object("Rule");
  auto& when = rule.add_component<engine::ShowWhen>();
  when.objects = {&button->game_object()};
  when.state = "Level";
  when.values = {3};
  EXPECT_FALSE(app::finger_tap(app::touch_screen(e, state), *button));
  level = 3;
  EXPECT_TRUE(app::finger_tap(app::touch_screen(e, state), *button));
}

struct Refusal {
  const char* what;
  void (*arrange)(Touch&);
  const char* refusal;
};

class TouchRefusal : public Touch, public ::testing::WithParamInterface<Refusal> {};

TEST_P(TouchRefusal, SaysWhyNoFingerCanPressIt) {
  GetParam().arrange(*this);
  app::Tap t = tap();
  EXPECT_FALSE(t);
  EXPECT_EQ(t.refusal, GetParam().refusal);
}

const Refusal kRefusals[] = {
    {"covered", [](Touch& t) { t.panel("Dialog", {0, 0, 0}, {6, 6, 1}, 1); },
     "\"Play\" is covered by \"Dialog\""},
    {"covered_by_a_button",
     [](Touch& t) { t.panel("Other", {0, 0, 0}, {3, 3, 1}, 1).add_component<engine::Button>(); },
     "\"Play\" is covered by \"Other\""},
    {"off_screen", [](Touch& t) { t.button->game_object().set_local_position({-15, 0, 0}); },
     // (on a screen wider than 16:9 it keeps its distance from the left edge)
     "\"Play\" is off screen (at x -356 to -256, y 200 to 300 on a 1000x500 screen)"},
    {"hidden", [](Touch& t) { t.button->game_object().set_active(false); }, "\"Play\" is hidden"},
    {"disabled", [](Touch& t) { t.button->set_enabled(false); }, "the Button of \"Play\" is disabled"},
    {"layer_off", [](Touch& t) { t.canvas->get_component<engine::Camera>()->set_enabled(false); },
     "\"Play\" is not shown (no enabled 2D layer draws it)"},
};
INSTANTIATE_TEST_SUITE_P(Cases, TouchRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& row) {
                           return std::string(row.param.what);
                         });

}  // namespace

// The runner's screen works out only the 2D layers and the HUD; every button of every built-in
// scene is pressed (or refused) there exactly as on the whole frame the window paints.
TEST(TouchScreen, AnswersAsTheWholeFrameInEveryScene) {
  std::string error;
  app::GameOptions options;
  options.prefs_in_memory = true;
  auto game = app::make_game(options, error);
  ASSERT_TRUE(game) << error;
  engine::StateTable state;  // what the captions and the show-when rules read, as the window has it
  app::register_game_state(state);
  screen::DrawListBuilder whole_builder;
  whole_builder.set_state(&state);
  screen::DrawList whole;
  std::size_t buttons = 0;
  for (std::size_t i = 0; i < game->build_list().size(); ++i) {
    SCOPED_TRACE(game->build_list()[i].name);
    ASSERT_TRUE(game->load_scene_now(static_cast<int>(i)));
    for (int frame = 0; frame < 90; ++frame) game->step(1.0f / 60);  // panels slide in
    whole_builder.build(*game, app::kTouchScreenWidth, app::kTouchScreenHeight, whole);
    const screen::DrawList& screen = app::touch_screen(*game, state);
    for (engine::Scene* scene : {&game->active_scene_object(), &game->persistent_scene()}) {
      for (const auto& o : scene->objects()) {
        auto* b = o->get_component<engine::Button>();
        if (!b) continue;
        ++buttons;
        SCOPED_TRACE(o->name());
        const app::Tap a = app::finger_tap(whole, *b), t = app::finger_tap(screen, *b);
        EXPECT_EQ(static_cast<bool>(a), static_cast<bool>(t));
        EXPECT_EQ(a.refusal, t.refusal);
        EXPECT_FLOAT_EQ(a.at.x, t.at.x);
        EXPECT_FLOAT_EQ(a.at.y, t.at.y);
      }
    }
  }
  EXPECT_GT(buttons, 50u);
}
