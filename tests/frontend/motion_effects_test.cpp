// The motion effects of menus and scenes: the one-tween effects with their speeds, loops and
// ping-pongs, the blink, the per-frame turns and slides, the scrolling background and the
// random material.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "frontend/ArrowEffect.hpp"
#include "frontend/BlinkEffect.hpp"
#include "frontend/ButtonEffect.hpp"
#include "frontend/DownArrowEffect.hpp"
#include "frontend/LeftArrowEffect.hpp"
#include "frontend/LoopRotate.hpp"
#include "frontend/MaterialChanger.hpp"
#include "frontend/Rotation.hpp"
#include "frontend/ScaleBtnEffect.hpp"
#include "frontend/ScrollScript.hpp"
#include "frontend/StopRotation.hpp"
#include "frontend/TyreRotation.hpp"
#include "frontend/bgScrollling.hpp"
#include "platform/engine.hpp"
#include "platform/particles.hpp"
#include "platform/render.hpp"
#include "platform/tween.hpp"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

constexpr float kDt = 1.0f / 60;

class MotionTest : public ::testing::Test {
 protected:
  // Runs the whole number of frames nearest to `s`. The added 0.5 rounds before the cast cuts off
  // the fraction, so 0.1 s gives 6 frames even if the float division lands just under 6.
  void seconds(float s) {
    for (int k = 0; k < static_cast<int>(s / kDt + 0.5f); ++k) e.step(kDt);
  }
  /// The signed z angle in (-180, 180].
  static float z_angle(const GameObject& o) {
    // Angles past the half turn become negative, so 355 reads as -5 and a swing around zero can be
    // compared as one continuous range.
    float z = o.euler_angles().z;
    return z > 180 ? z - 360 : z;
  }
  Engine e;
};

// Samples the angle on each frame for 3 s, about 13 swings, and checks the extremes reached. The
// first step must leave the button at +5, where the swing begins.
TEST_F(MotionTest, ButtonEffectSwingsBetweenPlusAndMinusFive) {
  GameObject& o = e.create_object("Button");
  o.add_component<ButtonEffect>();
  e.step(kDt);
  EXPECT_NEAR(z_angle(o), 5.0f, 1e-3f);
  // Start beyond any real angle, so the first sample replaces both.
  float low = 1e9f, high = -1e9f;
  for (int k = 0; k < 60 * 3; ++k) {
    e.step(kDt);
    low = std::min(low, z_angle(o));
    high = std::max(high, z_angle(o));
  }
  // 10 degrees at 45 a second: a swing each 0.22 s, back and forth.
  EXPECT_NEAR(low, -5.0f, 0.8f);
  // A frame turns the button 0.75 degrees, so the sampled extreme can miss the true end by a
  // little under that; 0.8 allows for it.
  EXPECT_NEAR(high, 5.0f, 0.8f);
  // The other side is strict: the swing may not overshoot its ends by more than float error.
  EXPECT_GE(low, -5.0f - 1e-3f);
  EXPECT_LE(high, 5.0f + 1e-3f);
  // Still a single tween after many swings, so turning back does not pile up new ones on the
  // object.
  EXPECT_EQ(e.tweens().count(o), 1u);
}

// Both objects run in one engine, so the same frames serve both. The 1 s check comes first, then
// 24 s more brings the total to 25 s.
TEST_F(MotionTest, RotationTurnsSlowlyTowardsMinus15000AndLoopRotateLoopsThreeTurns) {
  GameObject& slow = e.create_object("Slow");
  slow.add_component<Rotation>();
  GameObject& spin = e.create_object("Spin");
  spin.add_component<LoopRotate>();
  e.step(kDt);
  EXPECT_NEAR(z_angle(slow), 5.0f, 1e-3f);
  seconds(1.0f);
  // 20 degrees a second from +5.
  EXPECT_NEAR(z_angle(slow), -15.0f, 0.5f);
  // 45 degrees a second: after 1 s, -45.
  EXPECT_NEAR(z_angle(spin), -45.0f, 0.8f);
  // The loop restarts at 0 after 24 s (1080 degrees) and the tween never ends.
  seconds(24.0f);
  // After 25 s the turn is 25 * 45 = 1125 degrees, three full turns and 45. As 1080 is a multiple
  // of 360, the angle looks the same with or without a restart; the tween count below is what
  // shows that the loop is still alive.
  EXPECT_NEAR(z_angle(spin), -45.0f, 1.5f);
  EXPECT_EQ(e.tweens().count(spin), 1u);
  EXPECT_EQ(e.tweens().count(slow), 1u);
}

// Each arrow starts at z 4 on purpose: the far end has z 0, so the test sees the depth change
// along with the 0.2 sideways or downwards. From a start at z 0 that part would go unnoticed.
TEST_F(MotionTest, TheArrowsBobBetweenWhereTheyStartAndTheirTargetAtZZero) {
  struct Case {
    bool down;
    Vec3 far_end;
  };
  // The two passes share the engine, so the first arrow is still moving during the second. Checks
  // go through the reference `o`, which keeps the equal names from mattering.
  for (const Case c : {Case{true, {2, 2.8f, 0}}, Case{false, {2.2f, 3, 0}}}) {
    SCOPED_TRACE(c.down ? "down" : "left");
    GameObject& o = e.create_object("Arrow");
    o.set_position({2, 3, 4});
    if (c.down) {
      o.add_component<DownArrowEffect>();
    } else {
      o.add_component<LeftArrowEffect>();
    }
    // This step only starts the effect; the half seconds are counted from here.
    e.step(kDt);
    seconds(0.5f);
    EXPECT_NEAR((o.position() - c.far_end).length(), 0.0f, 0.02f);
    seconds(0.5f);  // and back to the start, its z included
    EXPECT_NEAR((o.position() - Vec3(2, 3, 4)).length(), 0.0f, 0.02f);
  }
}

TEST_F(MotionTest, ScaleBtnEffectPulsesXAndYOnly) {
  GameObject& o = e.create_object("Pulse");
  // A z that differs from x and y shows up any uniform scaling. It is compared exactly later
  // because the effect must not write it at all.
  o.set_local_scale({1, 1, 2});
  o.add_component<ScaleBtnEffect>();
  e.step(kDt);
  seconds(0.5f);
  EXPECT_NEAR(o.local_scale().x, 1.1f, 0.01f);
  EXPECT_NEAR(o.local_scale().y, 1.1f, 0.01f);
  EXPECT_EQ(o.local_scale().z, 2.0f);
  seconds(0.5f);
  EXPECT_NEAR(o.local_scale().x, 1.0f, 0.01f);
}

// The lead-in step must not advance the tween: one frame is worth 0.1 / 60, about 0.0017, which is
// more than the 0.001 tolerance of the checks.
TEST_F(MotionTest, ArrowEffectNarrowsAtItsSpeed) {
  GameObject& o = e.create_object("Ribbon");
  o.add_component<ArrowEffect>();
  e.step(kDt);
  // 0.02 at 0.1 a second: 0.2 s there, 0.2 s back.
  seconds(0.1f);
  // Half way there: 0.1 s at 0.1 a second takes 0.01 off the width of 1.
  EXPECT_NEAR(o.local_scale().x, 0.99f, 0.001f);
  seconds(0.1f);
  EXPECT_NEAR(o.local_scale().x, 0.98f, 0.001f);
  // The way back takes as long as the way there, so the full width returns 0.4 s after the start.
  seconds(0.2f);
  EXPECT_NEAR(o.local_scale().x, 1.0f, 0.001f);
  EXPECT_EQ(o.local_scale().y, 1.0f);
}

TEST_F(MotionTest, BlinkEffectIsInvisibleFirstThenAlternates) {
  GameObject& o = e.create_object("Badge");
  auto& sprite = o.add_component<engine::Sprite>();
  o.add_component<BlinkEffect>();
  e.step(kDt);
  // The first frame hides the sprite through alpha alone; the red check shows that the colour
  // itself is left as it was.
  EXPECT_EQ(sprite.color.a, 0.0f);
  EXPECT_EQ(sprite.color.r, 1.0f);
  // Counts the flips over 10 s. The waits are random, so the bound below is well under the
  // expected 20 and does not depend on the exact draw.
  int changes = 0;
  float last = 0;
  for (int k = 0; k < 60 * 10; ++k) {
    e.step(kDt);
    // The blink is a hard switch, so an alpha between 0 and 1 would mean a fade and stops the
    // test.
    ASSERT_TRUE(sprite.color.a == 0.0f || sprite.color.a == 1.0f);
    if (sprite.color.a != last) ++changes;
    last = sprite.color.a;
  }
  // A wait of 0.5 s on average: about 20 changes in 10 s.
  EXPECT_GT(changes, 8);
}

// No lead-in step here: the very first frame must move the objects too. The tyre turns 45 degrees
// in 15 frames, 3 a frame, so one lost frame would give 42 and fail.
TEST_F(MotionTest, ThePerFrameEffectsMoveByTheFrameTime) {
  GameObject& tyre = e.create_object("Tyre");
  tyre.add_component<TyreRotation>();
  GameObject& mill = e.create_object("Mill");
  mill.add_component<StopRotation>();
  GameObject& cloud = e.create_object("Cloud");
  cloud.set_rotation(engine::Quat::euler({0, 90, 0}));
  cloud.add_component<ScrollScript>();
  GameObject& drift = e.create_object("Drift");
  auto& slow = drift.add_component<ScrollScript>();
  // Each axis moves by speed times direction times time: 0.5 * 1 * 0.25 = 0.125 in x and 2 * -1 *
  // 0.25 = -0.5 in y.
  slow.speed = {0.5f, 2};
  slow.direction = {1, -1};
  seconds(0.25f);
  EXPECT_NEAR(tyre.euler_angles().x, 45.0f, 0.5f);
  EXPECT_NEAR(mill.euler_angles().y, 45.0f, 0.5f);
  // 3 units a second towards its own -x, which the turn points along world +z.
  EXPECT_NEAR((cloud.position() - Vec3(0, 0, 0.75f)).length(), 0.0f, 0.02f);
  EXPECT_NEAR((drift.position() - Vec3(0.125f, -0.5f, 0)).length(), 0.0f, 0.01f);
  // Time scale 0 holds them.
  e.time().time_scale = 0;
  // Compared exactly: frames go on running at scale 0, but each must add nothing.
  const Vec3 held = cloud.position();
  seconds(0.5f);
  EXPECT_EQ(cloud.position(), held);
}

// A wall and a trim that name the same shared material, with the scroller on the wall alone. What
// the scroller does to the offset can then be read through the trim as well.
class ScrollingTest : public MotionTest {
 protected:
  void SetUp() override {
    for (const char* name : {"collision", "partical1"}) {
      // Looping keeps the particles playing for as long as a test runs before it asks.
      e.create_object(name).add_component<engine::ParticleSystem>().loop = true;
    }
    wall = &e.create_object("Wall");
    mesh = &wall->add_component<engine::Renderer>();
    mesh->shared_material = "Wall";
    // A starting offset that is not zero, so that restoring it differs visibly from merely
    // resetting it.
    mesh->materials = {engine::Material{{1, 1, 1, 1}, {0.25f, 0.5f}}};
    other = &e.create_object("Trim").add_component<engine::Renderer>();
    other->shared_material = "Wall";
    scroll = &wall->add_component<bgScrollling>();
  }
  // Reads the material the renderer really shows, and needs one to be there, since the pointer is
  // followed unchecked.
  Vec2 offset(const engine::Renderer& r) { return r.shown_material()->texture_offset; }
  GameObject* wall = nullptr;
  engine::Renderer* mesh = nullptr;
  engine::Renderer* other = nullptr;
  bgScrollling* scroll = nullptr;
};

TEST_F(ScrollingTest, TheSharedOffsetFollowsTimeWrapsAndIsRestoredOnDisable) {
  scroll->speed = 0.4f;
  e.step(kDt);
  for (const char* name : {"collision", "partical1"}) {
    auto& p = e.require(name).require<engine::ParticleSystem>();
    EXPECT_TRUE(p.is_playing()) << name;
    EXPECT_EQ(p.sorting_order, 50) << name;
  }
  // At 0.4 a second the offset wraps after 2.5 s, so 3 s is enough to pass it once: at about 3.02
  // s the product is 1.207 and the offset 0.207.
  seconds(3.0f);
  const double t = e.time().time;
  const double expected = t * 0.4 - std::floor(t * 0.4);
  EXPECT_NEAR(offset(*mesh).x, expected, 1e-4);
  EXPECT_EQ(offset(*mesh).y, 0.0f);
  EXPECT_EQ(offset(*other).x, offset(*mesh).x);  // one material for both
  EXPECT_GE(offset(*mesh).x, 0.0f);
  EXPECT_LT(offset(*mesh).x, 1.0f);
  scroll->set_enabled(false);
  EXPECT_EQ(offset(*mesh), Vec2(0.25f, 0.5f));
  EXPECT_EQ(offset(*other), Vec2(0.25f, 0.5f));
}

// The speed is left as the component sets it. The offset still goes from its starting value to
// zero, since it is computed from time and not added to what was there.
TEST_F(ScrollingTest, SpeedZeroKeepsTheOffsetAtZeroAndEveryFrameLogsIt) {
  const std::size_t mark = e.log().mark();
  seconds(1.0f);
  EXPECT_EQ(offset(*mesh), Vec2(0, 0));
  int logged = 0;
  for (const auto& l : e.log().lines_since(mark)) logged += l.text == "X1 :0";
  EXPECT_EQ(logged, 60);
}

TEST_F(ScrollingTest, WithoutTheParticleObjectsTheOffsetIsStillSavedAndRestored) {
  // Removed before the first frame, so the scroller starts with just one of its two particle
  // objects.
  e.destroy_immediate(e.require("partical1"));
  scroll->speed = 0.3f;
  seconds(1.0f);
  EXPECT_TRUE(e.require("collision").require<engine::ParticleSystem>().is_playing());
  // Hides the whole object this time instead of disabling the component; the restore must happen
  // on this path as well.
  wall->set_active(false);
  EXPECT_EQ(offset(*other), Vec2(0.25f, 0.5f));
}

// Runs a fresh engine for each of 200 fixed seeds, so the draws vary between runs yet repeat
// exactly from one test run to the next.
TEST_F(MotionTest, MaterialChangerPicksOneOfTheFirstThreeAndNeverAbove) {
  std::set<int> seen;
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    Engine run(engine::EngineConfig{.seed = seed});
    GameObject& o = run.create_object("Barn");
    auto& mesh = o.add_component<engine::Renderer>();
    mesh.shared_material = "Paint";
    auto& changer = o.add_component<MaterialChanger>();
    // Four materials with different reds: the colour tells which one was used, and the fourth,
    // index 3, must never be drawn.
    for (float r : {0.1f, 0.2f, 0.3f, 0.4f})
      changer.AdditionalMaterials.push_back({{r, 0, 0, 1}, {}});
    const std::size_t mark = run.log().mark();
    run.step(kDt);
    ASSERT_GE(changer.i, 0);
    ASSERT_LE(changer.i, 2);
    seen.insert(changer.i);
    EXPECT_EQ(mesh.shown_material()->color.r,
              changer.AdditionalMaterials[static_cast<std::size_t>(changer.i)].color.r);
    EXPECT_EQ(run.log().lines_since(mark).front().text,
              "Value of i = " + std::to_string(changer.i));
  }
  // Equality with the full set proves both halves: each of the three turns up and nothing else
  // does.
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

// With an empty list every index is out of range. The step must come back normally, with the green
// material still on the mesh.
TEST_F(MotionTest, MaterialChangerWithTooFewMaterialsReportsAndKeepsTheMesh) {
  GameObject& o = e.create_object("Barn");
  auto& mesh = o.add_component<engine::Renderer>();
  mesh.materials = {engine::Material{{0, 1, 0, 1}, {}}};
  o.add_component<MaterialChanger>();  // no materials at all
  const std::size_t mark = e.log().mark();
  e.step(kDt);
  EXPECT_EQ(mesh.materials.front().color.g, 1.0f);
  EXPECT_EQ(e.log().lines_since(mark).size(), 2u);  // its own line, then the error
}

}  // namespace
