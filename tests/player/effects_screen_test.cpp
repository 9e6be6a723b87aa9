// What the player shows of particles, turned 2D objects, scrolling stripes and shared
// materials (small scenes), and the real scenes of the alternate menu, the crack mini-game
// dragged with the mouse, the gameplay's load effect and hint tags.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/screen/draw_list.hpp"
#include "app/player/options.hpp"
#include "app/player/session.hpp"
#include "platform/engine.hpp"
#include "platform/particles.hpp"
#include "platform/render.hpp"
#include "platform/services.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using player::DrawCommand;
using player::DrawKind;

// Checks what is drawn by building draw lists and reading their commands back, without comparing
// images. The fixture's tests put a few objects under an overlay camera, so expected pixel
// positions can be worked out by hand. The later tests start a session on a scene from disk,
// advance it in fixed steps of a 60th of a second, and feed pointer input against a drawn screen.
// Both halves pick out one object's commands with the same filter, and a change shows up by
// drawing again and comparing with values saved from the earlier draw.
constexpr int kW = 1000, kH = 500;  // 50 pixels a 2D unit with a view size of 5

// Filters by object identity and keeps the list's order, so front() is the command drawn first for
// that object. The pointers refer into the list itself: copy out what is needed before that list
// is built again.
std::vector<const DrawCommand*> of(const player::DrawList& list, const GameObject& o) {
  std::vector<const DrawCommand*> out;
  for (const DrawCommand& c : list.commands())
    if (c.object == &o) out.push_back(&c);
  return out;
}

// The camera is orthographic with view size 5 as half the height, so 500 pixels span 10 units and
// the origin lands at (500, 250). Objects meant to be seen are created as children of the layer
// that carries it.
class EffectsDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    layer = &e.create_object("Layer");
    auto& cam = layer->add_component<engine::Camera>();
    cam.overlay = true;
    cam.orthographic = true;
    cam.view_size = 5;
  }
  const player::DrawList& draw() {
    // Each call rebuilds the same list member, which ends the use of pointers taken from the
    // previous draw.
    builder.build(e, kW, kH, list);
    return list;
  }
  engine::Engine e;
  GameObject* layer = nullptr;
  player::DrawListBuilder builder;
  player::DrawList list;
};

TEST_F(EffectsDrawTest, ParticlesShowOnlyWhileTheirSystemPlaysAndMoveFromFrameToFrame) {
  GameObject& dust = e.create_object("Dust", layer);
  auto& ps = dust.add_component<engine::ParticleSystem>();
  ps.loop = true;
  EXPECT_TRUE(of(draw(), dust).empty());
  ps.play();
  e.step(0.1f);
  // Points are copied, not command pointers, because the next draw() rebuilds the list they would
  // point into.
  std::vector<player::Point> first;
  for (const DrawCommand* c : of(draw(), dust)) {
    EXPECT_EQ(c->kind, DrawKind::Circle);
    // Within the system's radius (1 unit: 50 pixels) of the object at the screen's centre.
    EXPECT_LE(std::hypot(c->centre.x - 500, c->centre.y - 250), 50.5f);
    first.push_back(c->centre);
  }
  // Without this the checks in the loop would pass on no particles at all, and first.front() below
  // would be invalid.
  ASSERT_FALSE(first.empty());
  e.step(0.1f);
  const auto later = of(draw(), dust);
  // Equal counts make the front commands comparable, and with first known to be non-empty,
  // later.front() is valid too.
  ASSERT_EQ(later.size(), first.size());
  EXPECT_NE(later.front()->centre.x, first.front().x);
  ps.stop();
  EXPECT_TRUE(of(draw(), dust).empty());
}

TEST_F(EffectsDrawTest, AnObjectTurnedAboutZShowsItsRectTurned) {
  GameObject& card = e.create_object("Card", layer);
  card.set_local_scale({2, 1, 1});
  card.add_component<engine::Sprite>().color = {1, 0, 0, 1};
  auto square = of(draw(), card);
  ASSERT_EQ(square.size(), 1u);
  EXPECT_FLOAT_EQ(square[0]->points[0].y, square[0]->points[1].y);  // level edges
  card.set_local_euler_angles({0, 0, 90});
  const auto turned = of(draw(), card);
  ASSERT_EQ(turned.size(), 1u);
  const player::Rect r = turned[0]->bounds();
  // 100 by 50 pixels turned a quarter: 50 wide, 100 high, on the same centre.
  EXPECT_NEAR(r.w, 50, 0.01f);
  EXPECT_NEAR(r.h, 100, 0.01f);
  EXPECT_NEAR(r.x + r.w / 2, 500, 0.01f);
  // Turned out of the screen's plane (about x), it narrows.
  card.set_local_euler_angles({60, 0, 0});
  // Setting the angles replaces the quarter turn, so the height starts again from 50 pixels: 50 *
  // cos(60°) = 25.
  EXPECT_NEAR(of(draw(), card)[0]->bounds().h, 25, 0.01f);
}

TEST_F(EffectsDrawTest, StripesShiftWithTheSharedTextureOffset) {
  GameObject& wall = e.create_object("Wall", layer);
  // 8 by 4 units is 400 by 200 pixels, so the wall's left edge is at 500 - 200 = 300. The 300.5
  // limit below skips a band that begins right at that edge, since its left side would not move
  // with the offset.
  wall.set_local_scale({8, 4, 1});
  auto& r = wall.add_component<engine::Renderer>();
  r.shape = engine::Shape::Stripes;
  r.shared_material = "Wall";
  r.materials = {engine::Material{{0.5f, 0.4f, 0.3f, 1}, {}}};
  // The left edge of the first band that starts inside the wall (the backdrop comes first).
  auto first_band_left = [&] {
    for (const DrawCommand* c : of(draw(), wall)) {
      // Reads the list the loop's draw() has just built. Calling draw() here instead would rebuild
      // it under the pointers being looped over.
      if (c != of(list, wall).front() && c->bounds().x > 300.5f) return c->bounds().x;
    }
    // A non-fatal failure, because gtest's ASSERT macros cannot be used in a function that returns
    // a value.
    ADD_FAILURE() << "no band";
    return 0.0f;
  };
  const float at0 = first_band_left();
  r.shared().texture_offset = {0.25f, 0};
  const float at25 = first_band_left();
  EXPECT_NE(at0, at25);
  r.shared().texture_offset = {1.25f, 0};  // a whole repeat further looks the same
  EXPECT_FLOAT_EQ(first_band_left(), at25);
  // Another renderer's change of the shared material shows here too.
  auto& other = e.create_object("Trim").add_component<engine::Renderer>();
  // The name alone ties the two renderers together: this one has no materials of its own and sits
  // outside the layer.
  other.shared_material = "Wall";
  other.shared().color = {0, 0, 1, 1};
  // The wall's own material had blue 0.3, so 1.0 can only come from the other renderer's change.
  EXPECT_EQ(of(draw(), wall)[0]->fill.b, 1.0f);
}

// ---- the real scenes -----------------------------------------------------------------------

player::StartOptions scene_options(const std::string& scene) {
  player::StartOptions o;
  o.scenes_dir = std::string(FARMCART_SOURCE_DIR) + "/scenes";
  o.prefs_in_memory = true;
  o.scene = scene;
  return o;
}

TEST(EffectsScreen, TheSceneOptionStartsAtANamedSceneAndRefusesAnUnknownOne) {
  std::string error;
  auto o = player::parse_options({"--scene", "Cracks"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->start.scene, "Cracks");
  // A scene and a level are two ways to choose the start, and giving both is refused.
  EXPECT_FALSE(player::parse_options({"--scene", "Cracks", "--level", "2"}, error));
  auto s = player::Session::start(scene_options("AlternateMenu"), error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->engine().active_scene().name, "AlternateMenu");
  EXPECT_FALSE(player::Session::start(scene_options("Nowhere"), error));
  EXPECT_EQ(error, "scene \"Nowhere\" is not in the build list or was refused (see the log)");
}

TEST(EffectsScreen, TheHammerIsDraggedWithTheMouseOntoACrackWhichBreaks) {
  std::string error;
  auto s = player::Session::start(scene_options("Cracks"), error);
  ASSERT_TRUE(s) << error;
  s->play(0.1, 1.0f / 60);
  const player::DrawList& screen = s->draw(1280, 720);
  GameObject& hammer = s->engine().require("Hammer");
  const GameObject& crack = s->engine().require("crack3");
  auto centre_of = [&](const GameObject& o) {
    const auto cmds = of(screen, o);
    // An object with no commands fails the test here but still yields a default point, so front()
    // is never called on an empty vector.
    EXPECT_FALSE(cmds.empty()) << o.name();
    return cmds.empty() ? player::Point{} : cmds.front()->bounds().centre();
  };
  const player::Point from = centre_of(hammer);
  const player::Point to = centre_of(crack);
  EXPECT_EQ(screen.pointer_target_at(from), &hammer);
  s->input().pointer_down(-1, from, screen, true);
  // Moves in 40 equal steps with a frame after each, so the game sees the drag on its way: k = 20
  // is halfway, and k = 40 gives t = 1, exactly the crack's centre.
  for (int k = 1; k <= 40; ++k) {
    const float t = static_cast<float>(k) / 40;
    s->input().pointer_move(-1, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    s->frame(1.0f / 60);
  }
  // The release is given a fresh draw, since the hammer is no longer where the first screen showed
  // it.
  s->input().pointer_up(-1, to, s->draw(1280, 720));
  s->frame(1.0f / 60);
  EXPECT_TRUE(crack.destroyed());
  EXPECT_EQ(hammer.position().z, 0.0f);
  const player::DrawList& after = s->draw(1280, 720);
  const GameObject& dust = s->engine().require("crackParticle6");
  EXPECT_TRUE(dust.get_component<engine::ParticleSystem>()->is_playing());
  EXPECT_FALSE(of(after, dust).empty());
  // The hammer is drawn where the crack was.
  const player::Point now = of(after, hammer).front()->bounds().centre();
  EXPECT_NEAR(now.x, to.x, 1.0f);
  EXPECT_NEAR(now.y, to.y, 1.0f);
}

TEST(EffectsScreen, TheAlternateMenuMovesAndItsPlayButtonOpensTheLevelPanel) {
  std::string error;
  auto s = player::Session::start(scene_options("AlternateMenu"), error);
  ASSERT_TRUE(s) << error;
  s->play(0.1, 1.0f / 60);
  const GameObject& blades = s->engine().require("Blades");
  // Plain auto copies the points, so they stay comparable after the later draw.
  const auto before = of(s->draw(1280, 720), blades).front()->points;
  s->play(0.5, 1.0f / 60);
  const auto after = of(s->draw(1280, 720), blades).front()->points;
  EXPECT_NE(before[0].x, after[0].x);  // the windmill turns
  const player::DrawList& screen = s->draw(1280, 720);
  const GameObject& play = s->engine().require("Play");
  const player::Point at = of(screen, play).front()->bounds().centre();
  s->input().pointer_down(-1, at, screen, true);
  s->input().pointer_up(-1, at, screen);
  // Checked with no frame played since the release: the press takes effect within the pointer
  // calls themselves.
  EXPECT_TRUE(s->engine().find("LevelPanel"));
  EXPECT_FALSE(s->engine().find("MenuPanel"));
}

TEST(EffectsScreen, TheFirstLevelShowsItsHintTagsAndTheYardsChaff) {
  std::string error;
  // The empty scene name leaves the start to the level number set next.
  player::StartOptions o = scene_options("");
  o.level = 2;
  auto s = player::Session::start(o, error);
  ASSERT_TRUE(s) << error;
  s->play(1.2, 1.0f / 60);
  const player::DrawList& screen = s->draw(1280, 720);
  bool hint_text = false;
  for (const DrawCommand& c : screen.commands()) hint_text = hint_text || c.text == "Pause";
  EXPECT_TRUE(hint_text);
  // Into the yard: the cart's chaff is drawn around it.
  GameObject& cart = s->engine().require("Horse Cart");
  // The cart is placed there directly instead of being driven; the short play after it gives the
  // scene frames in which to react before the draw.
  cart.set_position({0, 22.15f, 391});
  s->play(0.1, 1.0f / 60);
  const GameObject& a4 = s->engine().require("a4");
  EXPECT_FALSE(of(s->draw(1280, 720), a4).empty());
}

}  // namespace
