// Dragging in the screen plane (Drag) and the crack breaker (CollisionScript), on small
// fixtures and in the real crack mini-game.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/particles.hpp"
#include "platform/pointer.hpp"
#include "platform/render.hpp"
#include "platform/rigidbody.hpp"
#include "platform/services.hpp"
#include "support/game.hpp"
#include "triggers/CollisionScript.hpp"
#include "triggers/Drag.hpp"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::PointerEvent;
using engine::PointerPhase;
using engine::Vec2;
using engine::Vec3;

constexpr float kDt = 1.0f / 60;

// ---- Drag ----------------------------------------------------------------------------------

class DragTest : public ::testing::Test {
 protected:
  // view_size is half the visible height, so 10 units fill 500 pixels. The camera looks at the
  // origin, which puts world (0, 0) at pixel (500, 250).
  void SetUp() override {
    e.services().screen_width = 1000;
    e.services().screen_height = 500;
    GameObject& cam = e.create_object("Camera");
    cam.set_tag("MainCamera");
    cam.set_position({0, 0, -10});
    camera = &cam.add_component<engine::Camera>();
    camera->orthographic = true;
    camera->view_size = 5;  // 50 pixels a unit
    piece = &e.create_object("Piece");
    drag = &piece->add_component<Drag>();
  }
  // Sends the event straight to the piece, so it needs no collider and nothing has to be hit under
  // the pointer.
  void send(PointerPhase phase, float x, float y) {
    engine::send_pointer(e, *piece, phase, PointerEvent{-1, Vec2{x, y}});
  }
  Engine e;
  engine::Camera* camera = nullptr;
  GameObject* piece = nullptr;
  Drag* drag = nullptr;
};

// Pressing stores piece minus pointer, (1, 1) - (1, 0) = (0, 1), and dragging adds it back: (3, 2)
// gives (3, 3), and (-2, -3) gives (-2, -2). Screen y grows downwards while world y grows upwards,
// so pixel 150 is two units above the centre. The piece's z of 4 is not kept.
TEST_F(DragTest, TheGrabPointStaysUnderThePointerAndZStaysZero) {
  piece->set_position({1, 1, 4});
  send(PointerPhase::Down, 550, 250);  // world (1, 0) on the camera's plane
  EXPECT_NEAR(drag->offset.x, 0.0f, 1e-4f);
  EXPECT_NEAR(drag->offset.y, 1.0f, 1e-4f);
  send(PointerPhase::Drag, 650, 150);  // world (3, 2)
  EXPECT_NEAR(piece->position().x, 3.0f, 1e-4f);
  EXPECT_NEAR(piece->position().y, 3.0f, 1e-4f);
  EXPECT_EQ(piece->position().z, 0.0f);
  send(PointerPhase::Drag, 400, 400);  // world (-2, -3)
  EXPECT_NEAR(piece->position().x, -2.0f, 1e-4f);
  EXPECT_NEAR(piece->position().y, -2.0f, 1e-4f);
  EXPECT_EQ(piece->position().z, 0.0f);
}

TEST_F(DragTest, AMovedCameraMovesTheWorldUnderThePointer) {
  // The screen's centre is now world (10, -5), so the stored offset is (-10, 5). 100 pixels to the
  // right is world x 12, and 12 - 10 leaves the piece at 2.
  camera->game_object().set_position({10, -5, -10});
  send(PointerPhase::Down, 500, 250);
  send(PointerPhase::Drag, 500, 250);
  EXPECT_NEAR(piece->position().x, 0.0f, 1e-4f);  // the grab offset keeps it where it was
  send(PointerPhase::Drag, 600, 250);
  EXPECT_NEAR(piece->position().x, 2.0f, 1e-4f);
}

TEST_F(DragTest, ThePressMoveAndReleaseEventsReachTheirSubscribers) {
  std::vector<std::string> heard;
  drag->ActionDownEvent.subscribe([&] { heard.push_back("down"); });
  const auto id = drag->ActionMoveEvent.subscribe([&] { heard.push_back("move"); });
  drag->ActionUpEvent.subscribe([&] { heard.push_back("up"); });
  // Starts hidden so that the check at the end proves the pointer events turned the cursor back
  // on.
  e.services().cursor_visible = false;
  send(PointerPhase::Down, 500, 250);
  send(PointerPhase::Drag, 510, 250);
  // The second drag comes after this, so "move" may be heard only once, while the other two
  // subscriptions stay in place.
  drag->ActionMoveEvent.unsubscribe(id);
  send(PointerPhase::Drag, 520, 250);
  send(PointerPhase::Up, 520, 250);
  EXPECT_EQ(heard, (std::vector<std::string>{"down", "move", "up"}));
  EXPECT_TRUE(e.services().cursor_visible);
}

// The main camera is found by its tag and has to be enabled. Without one there is no world point
// for the pointer, so the handlers neither move the piece nor raise their events.
TEST_F(DragTest, WithoutAMainCameraPressAndDragDoNothing) {
  camera->game_object().set_tag("Untagged");
  int heard = 0;
  drag->ActionDownEvent.subscribe([&] { ++heard; });
  drag->ActionMoveEvent.subscribe([&] { ++heard; });
  piece->set_position({1, 1, 4});
  send(PointerPhase::Down, 700, 100);
  send(PointerPhase::Drag, 800, 100);
  EXPECT_EQ(piece->position(), Vec3(1, 1, 4));
  EXPECT_EQ(heard, 0);
  // A main camera that is switched off is no main camera either.
  camera->game_object().set_tag("MainCamera");
  camera->set_enabled(false);
  send(PointerPhase::Down, 700, 100);
  send(PointerPhase::Drag, 800, 100);
  EXPECT_EQ(piece->position(), Vec3(1, 1, 4));
}

// ---- CollisionScript -----------------------------------------------------------------------

class CrackTest : public ::testing::Test {
 protected:
  // The particle systems loop so that one that was started stays playing however many frames
  // follow, and playing() can be read as a list of what was started.
  void SetUp() override {
    breaker = &e.create_object("Hammer").add_component<CollisionScript>();
    for (int k = 1; k <= 20; ++k) {
      e.create_object("crackParticle" + std::to_string(k))
          .add_component<engine::ParticleSystem>()
          .loop = true;
    }
  }
  engine::Collider2D& thing(const std::string& name) {
    return e.create_object(name).add_component<engine::BoxCollider2D>();
  }
  // Throws when the object is gone. playing() asks for all 20, so a test that removes one has to
  // check the others singly.
  engine::ParticleSystem& particles(int k) {
    return e.require("crackParticle" + std::to_string(k)).require<engine::ParticleSystem>();
  }
  std::vector<int> playing() {
    std::vector<int> out;
    for (int k = 1; k <= 20; ++k)
      if (particles(k).is_playing()) out.push_back(k);
    return out;
  }
  // Returns the lines in order, so comparing with a full list also catches an extra or misplaced
  // line.
  std::vector<std::string> lines(std::size_t mark) {
    std::vector<std::string> out;
    for (const auto& l : e.log().lines_since(mark)) out.emplace_back(l.text);
    return out;
  }
  Engine e;
  CollisionScript* breaker = nullptr;
};

// The 20 systems are shared out without overlap. Names such as crack1, crack10 and crack11 begin
// alike, so the crack has to be matched by its whole name.
TEST_F(CrackTest, EachCrackStartsItsOwnParticles) {
  const std::vector<std::pair<std::string, std::vector<int>>> table = {
      {"crack1", {1, 2}}, {"crack2", {3, 4, 5}},    {"crack3", {6}},       {"crack4", {7, 8}},
      {"crack5", {9}},    {"crack6", {10, 11, 12}}, {"crack7", {13, 14}},  {"crack8", {15}},
      {"crack9", {16}},   {"crack10", {17, 18}},    {"crack11", {19, 20}},
  };
  for (const auto& [crack, expected] : table) {
    SCOPED_TRACE(crack);
    // Looping systems would go on playing from the row before and end up in this row's list.
    for (int k = 1; k <= 20; ++k) particles(k).stop();
    engine::Collider2D& c = thing(crack);
    breaker->on_trigger_enter_2d(c);
    EXPECT_EQ(playing(), expected);
    e.step(kDt);
    EXPECT_TRUE(c.game_object().destroyed());
  }
}

TEST_F(CrackTest, LogLinesNameBothSidesAndTheFirstTwoCracks) {
  std::size_t mark = e.log().mark();
  breaker->on_trigger_enter_2d(thing("crack1"));
  EXPECT_EQ(lines(mark),
            (std::vector<std::string>{"Trigger Hammer", "Trigger crack1", "crack1*******"}));
  // crack2's line comes after its first particle: without the second, the line is written
  // and the reaction stops there.
  e.destroy_immediate(e.require("crackParticle4"));
  mark = e.log().mark();
  EXPECT_THROW(breaker->on_trigger_enter_2d(thing("crack2")), engine::MissingObject);
  EXPECT_EQ(lines(mark), (std::vector<std::string>{"Trigger Hammer", "Trigger crack2", "crack2"}));
  EXPECT_TRUE(particles(3).is_playing());
  EXPECT_FALSE(particles(5).is_playing());
}

TEST_F(CrackTest, AnythingElseIsDestroyedAndStartsNothing) {
  engine::Collider2D& pebble = thing("Pebble");
  const std::size_t mark = e.log().mark();
  breaker->on_trigger_enter_2d(pebble);
  EXPECT_EQ(lines(mark), (std::vector<std::string>{"Trigger Hammer", "Trigger Pebble"}));
  EXPECT_TRUE(playing().empty());
  EXPECT_FALSE(pebble.game_object().destroyed());  // at the end of the frame
  e.step(kDt);
  EXPECT_TRUE(pebble.game_object().destroyed());
}

// A system that is already playing is left to run instead of being started again. The list of
// playing systems looks the same either way, so the start counts have to tell: 11 keeps its count,
// while 10 and 12 go from 0 to 1.
TEST_F(CrackTest, Crack6WithParticle11AlreadyPlayingRestartsOnlyTheOtherTwo) {
  particles(11).play();
  const int plays11 = particles(11).plays();
  breaker->on_trigger_enter_2d(thing("crack6"));
  EXPECT_EQ(playing(), (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(particles(11).plays(), plays11);
  EXPECT_EQ(particles(10).plays(), 1);
  EXPECT_EQ(particles(12).plays(), 1);
}

// Only the hammer has a body and a trigger; the crack is a plain collider at the origin. From x =
// -5 the boxes don't touch, and at (0, 0.2) they overlap, so the second step delivers the contact
// and also removes the crack at its end.
TEST_F(CrackTest, ThePhysicsDeliversTheTouchOnce) {
  GameObject& hammer = breaker->game_object();
  hammer.add_component<engine::Rigidbody>().is_kinematic = true;
  hammer.add_component<engine::BoxCollider2D>().is_trigger = true;
  hammer.set_position({-5, 0, 0});
  GameObject& crack = thing("crack5").game_object();
  e.step(kDt);
  EXPECT_FALSE(particles(9).is_playing());
  hammer.set_position({0, 0.2f, 0});
  e.step(kDt);
  EXPECT_TRUE(particles(9).is_playing());
  EXPECT_TRUE(crack.destroyed());
}

// ---- the mini-game scene -------------------------------------------------------------------

TEST(CrackScene, DraggingTheHammerOverACrackBreaksIt) {
  std::string error;
  std::unique_ptr<Engine> e = test_support::make_test_game(error);
  ASSERT_TRUE(e) << error;
  ASSERT_TRUE(e->load_scene_now("Cracks"));
  e->services().screen_width = 1280;
  e->services().screen_height = 720;
  // One frame first, so the scene's components have started before the pointer is used.
  e->step(kDt);
  GameObject& hammer = e->require("Hammer");
  GameObject& crack = e->require("crack6");
  const engine::Camera* cam = engine::Camera::main(*e);
  // The lambda below reads the camera's position through this pointer, so the test has to end here
  // if there is none.
  ASSERT_TRUE(cam);
  // Where the hammer and the crack are on the screen (72 pixels a unit, origin at the centre).
  auto screen = [&](Vec3 w) {
    const Vec3 local = w - cam->game_object().position();
    return Vec2{640 + local.x * 72, 360 - local.y * 72};
  };
  // The hammer is gripped slightly off its centre, and the target is off the crack's centre by the
  // same amount. The grab offset cancels this, so the hammer should end exactly on the crack.
  const Vec2 grab = screen(hammer.position() + Vec3(0.2f, 0.1f, 0));
  const Vec2 over = screen(crack.position() + Vec3(0.2f, 0.1f, 0));
  engine::send_pointer(*e, hammer, PointerPhase::Down, PointerEvent{-1, grab});
  for (int k = 1; k <= 30; ++k) {
    const float t = static_cast<float>(k) / 30;
    const Vec2 at{grab.x + (over.x - grab.x) * t, grab.y + (over.y - grab.y) * t};
    engine::send_pointer(*e, hammer, PointerPhase::Drag, PointerEvent{-1, at});
    // A physics step after each small move lets the hammer meet the crack on the way. The last
    // one, at t = 1, has the hammer on the crack's centre.
    e->step(kDt);
  }
  engine::send_pointer(*e, hammer, PointerPhase::Up, PointerEvent{-1, over});
  EXPECT_NEAR(hammer.position().x, crack.position().x, 1e-3f);
  EXPECT_NEAR(hammer.position().y, crack.position().y, 1e-3f);
  EXPECT_EQ(hammer.position().z, 0.0f);
  EXPECT_TRUE(crack.destroyed());
  for (int k : {10, 11, 12}) {
    EXPECT_TRUE(e->require("crackParticle" + std::to_string(k))
                    .require<engine::ParticleSystem>()
                    .is_playing())
        << k;
  }
  // The wall's dust started with the scene, on top.
  auto& dust = e->require("collision").require<engine::ParticleSystem>();
  EXPECT_TRUE(dust.is_playing());
  EXPECT_EQ(dust.sorting_order, 50);
}

}  // namespace
