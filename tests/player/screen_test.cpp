// What the player shows of the real gameplay scene, drawn with the software renderer at
// 1280x720: properties of the draw list and of regions of the image, never whole golden
// images. With FARMCART_SCREENSHOT_DIR set, the images are also written there as PNGs
// (docs/screenshots/ comes from this).

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/screen/art/world_art.hpp"
#include "app/screen/draw_list.hpp"
#include "app/screen/hud_rules.hpp"
#include "app/player/input.hpp"
#include "app/player/painter.hpp"
#include "app/player/png.hpp"
#include "app/player/session.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/target_markers.hpp"
#include "platform/text_label.hpp"
#include "support/real_screen.hpp"

namespace {

using engine::GameObject;
using player::DrawCommand;
using player::DrawKind;
using player::Image;
using player::Key;
using player::KeyEvent;

constexpr int kW = 1280, kH = 720;
constexpr float kFrame = 1.0f / 60.0f;

struct Rgb {
  int r, g, b;
};

Rgb rgb(const Image& img, float x, float y) {
  const std::uint32_t p = img.pixel(static_cast<int>(x), static_cast<int>(y));
  return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF)};
}

// The colour `c` (with its alpha) over any background lands in this range, channel by channel.
void expect_blend_of(Rgb got, engine::Color c, const std::string& what) {
  auto check = [&](int v, float channel, const char* name) {
    const float lo = channel * c.a * 255, hi = lo + (1 - c.a) * 255;
    EXPECT_GE(v, static_cast<int>(lo) - 2) << what << " " << name;
    EXPECT_LE(v, static_cast<int>(hi) + 2) << what << " " << name;
  };
  check(got.r, c.r, "red");
  check(got.g, c.g, "green");
  check(got.b, c.b, "blue");
}

class GameplayScreen : public test_support::RealScreen {
 protected:
  using RealScreen::start;
  void start(int level) { start(real_scenes(level)); }
  // Plays until `done` holds, a second at a time; false when `limit` seconds were not enough.
  bool play_until(const std::function<bool()>& done, double limit, player::KeyReplay* keys = nullptr) {
    for (double t = 0; t < limit; t += 1) {
      if (done()) return true;
      play(1, keys);
    }
    return done();
  }
  void press_ok() {
    const double now = session->played();
    player::KeyReplay ok({{now, Key::Return, true}, {now + 0.1, Key::Return, false}});
    play(0.2, &ok);
  }
  const DrawCommand* drawn(const GameObject& o, DrawKind kind) {
    for (const DrawCommand& c : session->screen().commands()) {
      if (c.object == &o && c.kind == kind) return &c;
    }
    return nullptr;
  }
  // Screen point of a 2D-layer position: 72 pixels a unit on a 720-pixel screen.
  static player::Point screen_point(engine::Vec3 p) { return {kW / 2.0f + p.x * kH / 10.0f, kH / 2.0f - p.y * kH / 10.0f}; }

};

TEST_F(GameplayScreen, Level1AfterThePanelsOkShowsTheClockAndTheFourDrivingButtons) {
  start(1);
  press_ok();
  play(1);  // the panel slides away; its callback starts the clock and shows the controls
  ASSERT_TRUE(GameManager::Instance().b_IsTimeEnable);
  const Image img = shoot();

  // The clock: its label's text, drawn over its place at the top, light on dark.
  GameObject& clock = object("TimerText");
  const DrawCommand* text = drawn(clock, DrawKind::Text);
  ASSERT_NE(text, nullptr) << "the clock text is not drawn";
  EXPECT_EQ(text->text, clock.require<engine::TextLabel>().text);
  EXPECT_TRUE(std::regex_match(text->text, std::regex("[0-9]+:[0-9]+"))) << text->text;
  const player::Point at = screen_point(clock.position());
  EXPECT_NEAR(text->centre.x, at.x, 0.5f);
  EXPECT_NEAR(text->centre.y, at.y, 0.5f);
  EXPECT_LT(text->centre.y, kH / 8.0f) << "the clock is at the top";
  int light = 0;
  for (float dy = -text->text_height / 2; dy < text->text_height / 2; dy += 1) {
    for (float dx = -2 * text->text_height; dx < 2 * text->text_height; dx += 1) {
      Rgb p = rgb(img, text->centre.x + dx, text->centre.y + dy);
      light += p.r > 200 && p.g > 200 && p.b > 200;
    }
  }
  EXPECT_GT(light, 40) << "no light text pixels where the clock is";

  // The four driving buttons, found by what they do, each where the scene puts it.
  int found = 0;
  for (const player::ActionBinding& binding : player::action_bindings()) {
    if (!binding.on_press) continue;
    SCOPED_TRACE(std::string(binding.operation));
    const player::ButtonRegion* region = nullptr;
    for (const player::ButtonRegion& r : session->screen().buttons()) {
      if (player::button_matches(*r.button, binding)) region = &r;
    }
    ASSERT_NE(region, nullptr) << "no driving button on screen";
    ++found;
    const GameObject& o = region->button->game_object();
    const player::Point want = screen_point(o.position());
    EXPECT_NEAR(region->rect.centre().x, want.x, 0.5f);
    EXPECT_NEAR(region->rect.centre().y, want.y, 0.5f);
    EXPECT_NEAR(region->rect.w, o.lossy_scale().x * kH / 10.0f, 0.5f);
    EXPECT_GT(region->rect.y, kH * 0.7f) << "driving buttons sit along the bottom";
    // Its sprite fills it: a point just inside its corner has the sprite's colour.
    expect_blend_of(rgb(img, region->rect.x + 4, region->rect.y + 4), o.require<engine::Sprite>().color,
                    o.name());
  }
  EXPECT_EQ(found, 4);
}

TEST_F(GameplayScreen, TheGameOverDialogCoversTheScreenCentreOnceItHasSlidIn) {
  start(1);
  press_ok();
  GameObject& dialog = object("GameOverDialog");
  ASSERT_NE(dialog.local_position().x, 0.0f) << "the dialog waits off-screen";
  // The level's clock runs out (1:10), then the dialog slides in.
  ASSERT_TRUE(play_until([&] { return dialog.local_position().x == 0.0f; }, 90)) << "no game-over dialog";
  const Image img = shoot("game-over");

  const DrawCommand* backdrop = drawn(dialog, DrawKind::Polygon);
  ASSERT_NE(backdrop, nullptr);
  EXPECT_TRUE(backdrop->bounds().contains({kW / 2.0f, kH / 2.0f}));
  expect_blend_of(rgb(img, kW / 2.0f, kH / 2.0f), dialog.require<engine::Sprite>().color, "centre");
  ASSERT_NE(drawn(object("GameOverTitle"), DrawKind::Text), nullptr);
  EXPECT_EQ(drawn(object("GameOverTitle"), DrawKind::Text)->text,
            object("GameOverTitle").require<engine::TextLabel>().text);
  // Its buttons take presses; the driving buttons are gone.
  std::size_t dialog_buttons = 0;
  for (const player::ButtonRegion& r : session->screen().buttons()) {
    dialog_buttons += r.button->game_object().parent() == &dialog;
    EXPECT_FALSE(player::button_matches(*r.button, player::action_bindings().front()));
  }
  EXPECT_GE(dialog_buttons, 2u);
}

// Moves `cart` in a straight line to `to` at `speed`, a frame at a time, so its triggers fire
// through the physics (as the scenarios' move does).
void move_along(player::Session& s, GameObject& cart, engine::Vec3 to, float speed) {
  const engine::Vec3 from = cart.position();
  const float length = engine::Vec3::distance(from, to);
  const int frames = std::max(1, static_cast<int>(length / speed / kFrame));
  for (int k = 1; k <= frames; ++k) {
    cart.set_position(from + (to - from) * (static_cast<float>(k) / static_cast<float>(frames)));
    s.frame(kFrame);
  }
}

TEST_F(GameplayScreen, Level8sCompletionDialogIsTheGameCompleteOne) {
  start(8);
  GameObject& complete = object("GameCompleteDialog");
  GameObject& level_complete = object("LevelCompleteDialog");
  GameObject& cart = object("Horse Cart1");
  // The panel leaves by itself 15 s in; then the cart goes from checkpoint to checkpoint,
  // each the one its marker shows.
  play(16);
  auto& markers = engine::TargetMarkers::current();
  for (int stage = 0; stage < 12 && complete.local_position().x != 0.0f; ++stage) {
    GameObject* next = nullptr;
    for (std::size_t i = 0; i < markers.targets.size(); ++i) {
      GameObject* t = markers.targets[i];
      if (t && t->active_in_hierarchy() && !markers.is_hidden(static_cast<int>(i))) next = t;
    }
    if (!next) {
      play(1);
      continue;
    }
    engine::Vec3 to = next->position();
    to.y = cart.position().y;
    move_along(*session, cart, to, 1.1f);
    play(0.7);
  }
  ASSERT_EQ(complete.local_position().x, 0.0f) << "no completion dialog after the last checkpoint";
  const Image img = shoot("game-complete");

  ASSERT_NE(drawn(complete, DrawKind::Polygon), nullptr);
  EXPECT_TRUE(drawn(complete, DrawKind::Polygon)->bounds().contains({kW / 2.0f, kH / 2.0f}));
  expect_blend_of(rgb(img, kW / 2.0f, kH / 2.0f), complete.require<engine::Sprite>().color, "centre");
  const DrawCommand* title = drawn(object("GameCompleteTitle"), DrawKind::Text);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, object("GameCompleteTitle").require<engine::TextLabel>().text);
  // The level-complete dialog stays off-screen.
  const DrawCommand* other = drawn(level_complete, DrawKind::Polygon);
  if (other) {
    EXPECT_GT(other->bounds().x, kW) << "the level-complete dialog is in view";
  }
}

// Level 1 driven from the keyboard: OK on the panel, then (once the panel has slid away and
// the controls are shown) accelerate and steer right, towards the checkpoint south-west of
// the start.
const char* const kLevel1Drive =
    "0.5 down Return\n"
    "0.6 up Return\n"
    "1.5 down Up\n"
    "2.0 down Right\n"
    "2.5 up Right\n"
    "6.0 up Up\n"
    "6.0 down Down\n"
    "7.0 up Down\n";

TEST_F(GameplayScreen, RecordedKeysDriveTheCartInLevel1) {
  std::string error;
  auto keys = player::parse_key_events(kLevel1Drive, error);
  ASSERT_TRUE(keys) << error;
  start(1);
  GameObject& cart = object("Horse Cart");
  const engine::Vec3 from = cart.position();
  const float heading = cart.euler_angles().y;
  player::KeyReplay replay(std::move(*keys));

  play(1.4, &replay);
  ASSERT_TRUE(GameManager::Instance().b_IsTimeEnable) << "Enter did not close the panel";
  play(0.3, &replay);  // Up is held
  EXPECT_GE(GameManager::Instance().horseSpeed, 1.5f) << "Up did not accelerate";
  play(6.2 - 1.7, &replay);
  const engine::Vec3 braking = cart.position();
  // Half a second of Right at one degree a frame turned the cart about 30 degrees.
  EXPECT_NEAR(engine::wrap_degrees(cart.euler_angles().y - heading), 30.0f, 2.0f);
  // South, then bearing west: the cart's right while it faces south.
  EXPECT_LT(braking.z, from.z - 5);
  EXPECT_LT(braking.x, from.x - 1);
  play(0.7, &replay);
  EXPECT_LT(engine::Vec3::distance(cart.position(), braking), 0.05f) << "Down did not brake";
  play(0.2, &replay);
  EXPECT_EQ(session->input().held(), 0u);
}

// The checkpoint is 39 units from the start; about 21 s at the accelerated pace.
const char* const kLevel1ToTheCheckpoint =
    "0.5 down Return\n"
    "0.6 up Return\n"
    "1.5 down Up\n"
    "1.5 down Right\n"
    "2.167 up Right\n";

TEST_F(GameplayScreen, RecordedKeysDriveThroughLevel1sCheckpointToTheCompletionDialog) {
  std::string error;
  auto keys = player::parse_key_events(kLevel1ToTheCheckpoint, error);
  ASSERT_TRUE(keys) << error;
  start(1);
  GameObject& dialog = object("LevelCompleteDialog");
  GameObject& cart = object("Horse Cart");
  GameObject& checkpoint = object("Collider1");
  player::KeyReplay replay(std::move(*keys));
  // On the way: the checkpoint comes into view, with its marker over it.
  ASSERT_TRUE(play_until([&] { return engine::Vec3::distance(cart.position(), checkpoint.position()) < 9; }, 30,
                         &replay));
  shoot("level");
  const DrawCommand* zone = drawn(checkpoint, DrawKind::Polygon);
  ASSERT_NE(zone, nullptr) << "the checkpoint is not drawn";
  const DrawCommand* pin = nullptr;
  for (const DrawCommand& c : session->screen().commands()) {
    if (c.layer == player::Layer::Markers) pin = &c;
  }
  ASSERT_NE(pin, nullptr) << "no marker";
  EXPECT_EQ(pin->kind, DrawKind::Polygon) << "an edge pointer (with its distance), not a pin over the target";
  EXPECT_NEAR(pin->bounds().centre().x, zone->bounds().centre().x, 2);
  EXPECT_LT(pin->bounds().y + pin->bounds().h, zone->bounds().centre().y);
  ASSERT_TRUE(play_until([&] { return dialog.local_position().x == 0.0f; }, 40, &replay))
      << "the cart never reached the completion dialog; it is at (" << object("Horse Cart").position().x << ", "
      << object("Horse Cart").position().z << ")";
  look();
  ASSERT_NE(drawn(dialog, DrawKind::Polygon), nullptr);
  EXPECT_TRUE(drawn(dialog, DrawKind::Polygon)->bounds().contains({kW / 2.0f, kH / 2.0f}));
  const DrawCommand* banner = drawn(object("LevelCompleteBanner"), DrawKind::Text);
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->text, object("LevelCompleteBanner").require<engine::TextLabel>().text);
}

}  // namespace

namespace {

TEST_F(GameplayScreen, TheCartStandsOnADrawnRoadAsAHorseCart) {
  start(1);
  press_ok();
  play(1);
  const Image img = shoot("level1-road");
  // Beside the cart, on either side, the ground is the road's surface (level 1 starts on it).
  const engine::Color road = player::art::road_color(engine::RoadKind::Dirt);
  for (float dx : {-48.0f, 48.0f}) {
    SCOPED_TRACE(dx);
    expect_blend_of(rgb(img, kW / 2.0f + dx, kH / 2.0f + 0.3f * kH / 2), road, "road beside the cart");
  }
  // The cart is drawn as a cart with horses, not as its box.
  GameObject& model = object("Body");
  std::size_t parts = 0;
  for (const DrawCommand& c : session->screen().commands()) parts += c.object == &model;
  EXPECT_GT(parts, 6u);
  EXPECT_NE(drawn(object("Horse1"), DrawKind::Polygon), nullptr);
}

}  // namespace

namespace {

TEST_F(GameplayScreen, TheMinimapShowsLevel1sGateAndNothingOfTheHudShowsInADialog) {
  start(1);
  press_ok();
  play(1);
  GameObject& gate = object("Collider1");
  const DrawCommand* dot = nullptr;
  for (const DrawCommand& c : look().commands()) {
    if (c.layer == player::Layer::Minimap && c.object == &gate) dot = &c;
  }
  ASSERT_NE(dot, nullptr) << "the minimap does not show the level's gate";
  EXPECT_TRUE(player::minimap_rect(kW, kH).contains(dot->centre));

  // The clock runs out: the game-over dialog, and nothing of the HUD inside its rectangle.
  GameObject& dialog = object("GameOverDialog");
  ASSERT_TRUE(play_until([&] { return dialog.local_position().x == 0.0f; }, 90));
  const DrawCommand* backdrop = drawn(dialog, DrawKind::Polygon);
  ASSERT_NE(backdrop, nullptr);
  for (const DrawCommand& c : look().commands()) {
    if (c.layer == player::Layer::World) continue;
    const GameObject* o = c.object;
    while (o && o != &dialog) o = o->parent();
    EXPECT_EQ(o, &dialog) << "drawn over the dialog: " << (c.object ? c.object->name() : c.text);
  }
}

}  // namespace

namespace {

TEST_F(GameplayScreen, AMissionsGameOverSaysWhyAndShowsNoRaceBoard) {
  start(1);
  press_ok();
  GameObject& dialog = object("GameOverDialog");
  ASSERT_TRUE(play_until([&] { return dialog.local_position().x == 0.0f; }, 90));
  look();
  const DrawCommand* reason = drawn(object("Failure Reason"), DrawKind::Text);
  ASSERT_NE(reason, nullptr) << "no reason on the game-over dialog";
  EXPECT_EQ(reason->text, "Time is up: the clock ran out\nbefore the last gate.");
  // The icon of a level lost on time: the empty clock, not the broken wheel.
  EXPECT_NE(drawn(object("FailClock"), DrawKind::Circle), nullptr);
  EXPECT_EQ(drawn(object("FailWheel"), DrawKind::Circle), nullptr);
  for (const char* row : {"1", "2", "3", "playerbg", "Crashes", "NextLevel"}) {
    EXPECT_EQ(drawn(object(row), DrawKind::Polygon), nullptr) << row;
    EXPECT_EQ(drawn(object(row), DrawKind::Text), nullptr) << row;
  }
}

TEST_F(GameplayScreen, TheCompletionDialogShowsTheTimeLeftAndTheHits) {
  std::string error;
  auto keys = player::parse_key_events(kLevel1ToTheCheckpoint, error);
  ASSERT_TRUE(keys) << error;
  start(1);
  player::KeyReplay replay(std::move(*keys));
  GameObject& dialog = object("LevelCompleteDialog");
  ASSERT_TRUE(play_until([&] { return dialog.local_position().x == 0.0f; }, 70, &replay));
  look();
  const DrawCommand* result = drawn(object("Level Result"), DrawKind::Text);
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(std::regex_match(result->text, std::regex("Time left [0-9]+:[0-9]{2}\nHits taken: [0-9]+")))
      << result->text;
}

}  // namespace

namespace {

TEST_F(GameplayScreen, FromAFirstOpeningToLevel1sCompletionWithTheKeyboardAlone) {
  std::string error;
  auto keys = player::read_key_events(std::string(FARMCART_SOURCE_DIR) + "/scripts/screenshots/menu-to-level1.keys",
                                      error);
  ASSERT_TRUE(keys) << error;
  start(0);
  player::KeyReplay replay(std::move(*keys));
  ASSERT_TRUE(play_until([&] { return !game().objects_named("LevelCompleteDialog").empty(); }, 10, &replay))
      << "the keys did not reach the gameplay scene";
  GameObject& dialog = object("LevelCompleteDialog");
  EXPECT_EQ(GameManager::Instance().i_CurrentLevel, 1);
  ASSERT_TRUE(play_until([&] { return dialog.local_position().x == 0.0f; }, 80, &replay))
      << "the cart never reached the completion dialog";
}

}  // namespace

namespace {

TEST_F(GameplayScreen, TheCameraButtonVisiblyChangesTheView) {
  start(1);
  press_ok();
  play(1);
  auto cart_width = [&] {
    float x0 = 1e9f, x1 = -1e9f;
    for (const DrawCommand& c : look().commands()) {
      if (c.object != &object("Body") || c.kind != DrawKind::Polygon) continue;
      x0 = std::min(x0, c.bounds().x);
      x1 = std::max(x1, c.bounds().x + c.bounds().w);
    }
    return x1 - x0;
  };
  const float near = cart_width();
  const double now = session->played();
  player::KeyReplay c({{now, Key::C, true}, {now + 0.1, Key::C, false}});
  play(0.2, &c);
  const float far = cart_width();
  EXPECT_LT(far, near * 0.8f) << "the view did not widen";
  EXPECT_GT(far, 0.0f);
}

}  // namespace

namespace {

TEST_F(GameplayScreen, EachLevelsStartPanelNamesItAndPicturesItsGates) {
  for (int level : {1, 4, 6}) {
    SCOPED_TRACE(level);
    start(level);
    play(0.5);
    look();
    const DrawCommand* heading = drawn(object("Mission Heading"), DrawKind::Text);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text, "Level " + std::to_string(level));
    int flags = 0;
    for (const DrawCommand& c : look().commands()) {
      flags += c.object == &object("Goal Picture") && c.kind == DrawKind::Polygon && c.count == 3;
    }
    EXPECT_EQ(flags, level == 1 ? 1 : level == 4 ? 3 : 6);
  }
}

}  // namespace

namespace {

TEST_F(GameplayScreen, NothingOfAFreshSceneShowsBeforeItsFirstFrame) {
  start(1);
  // Loaded, not yet started: the level's start has not hidden the other levels' gates yet.
  EXPECT_TRUE(look().commands().empty());
  EXPECT_TRUE(look().buttons().empty());
  play(1.0 / 60);
  EXPECT_FALSE(look().commands().empty());
  EXPECT_EQ(drawn(object("Collider2"), DrawKind::Polygon), nullptr) << "level 2's gate in level 1";
}

}  // namespace
