// The cart drive (CapsuleManController1) and the farmer walker (CapsuleManController).

#include "triggers/CapsuleManController.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/GameManager.hpp"
#include "platform/animation.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/registry.hpp"
#include "platform/rigidbody.hpp"
#include "platform/vehicle.hpp"
#include "triggers/CapsuleManController1.hpp"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::Quat;
using engine::Vec3;

bool near(Quat a, Quat b, float degrees = 0.05f) { return Quat::angle(a, b) < degrees; }

// Needs a whole line to be equal, not just part of it, and looks only at lines written after
// `mark`, so output from earlier frames can't satisfy a check.
bool said(Engine& e, std::size_t mark, const std::string& text) {
  for (const auto& line : e.log().lines_since(mark))
    if (line.text == text) return true;
  return false;
}

// Matches part of the text, and only in lines of Error level. An empty `part` is found in any
// text, so passing "" asks whether there was an error at all.
bool any_error(Engine& e, std::size_t mark, const std::string& part) {
  for (const auto& line : e.log().lines_since(mark))
    if (line.level == engine::LogLevel::Error && line.text.find(part) != std::string::npos)
      return true;
  return false;
}

// These five are static, so they outlive the engine and its carts and would carry one test's
// buttons and spin rate into the next. Flags held by a cart, such as stop1, are not covered and
// have to be cleared on the instance.
void reset_drive_statics() {
  CapsuleManController1::speed = 200;
  CapsuleManController1::move1 = false;
  CapsuleManController1::check = false;
  CapsuleManController1::speed1 = 0.1f;
  CapsuleManController1::press2 = false;
}

// ---- the cart drive ------------------------------------------------------------------------

class DriveTest : public ::testing::Test {
 protected:
  // With 0.02 s a frame, 50 frames make one second, and a wheel rate of 150 degrees a second comes
  // to 3 degrees a frame.
  static constexpr float kDt = 0.02f;

  // Singleton and statics are reset before the cart exists, so the drive starts with horseSpeed at
  // 1.0 and no button held. The wheel has to be a child called "object", because the drive finds
  // it by that name.
  void SetUp() override {
    GameManager::ResetForTests();
    reset_drive_statics();
    cart = &e.create_object("Horse Cart");
    clips = &cart->add_component<engine::Animation>();
    clips->clips = {"Take 001"};
    drive = &cart->add_component<CapsuleManController1>();
    wheel = &e.create_object("object", cart);
  }
  void frames(int n) {
    for (int k = 0; k < n; ++k) e.step(kDt);
  }
  // Presses a button by its operation name, as a scene would, so a renamed or unlisted operation
  // fails here. The ASSERT only leaves this helper: the calling test goes on without the press.
  void button(CapsuleManController1& d, const std::string& op) {
    const engine::Operation* o = d.find_operation(op);
    ASSERT_NE(o, nullptr) << op;
    o->call(d);
  }
  float& horse_speed() { return GameManager::Instance().horseSpeed; }

  Engine e;
  GameObject* cart = nullptr;
  engine::Animation* clips = nullptr;
  CapsuleManController1* drive = nullptr;
  GameObject* wheel = nullptr;
};

struct Press {
  // Must not be null, because the loop reads its first character to see whether there is a button.
  const char* op;  // empty: no button this time
  // With 0 the check sees what the button did by itself, before any frame rule has touched the
  // speed.
  int frames;      // frames run after it
};
struct SpeedCase {
  const char* name;
  float start;
  std::vector<Press> presses;
  float expected;
};

TEST_F(DriveTest, ButtonSequencesGiveTheHorseSpeed) {
  // A press adds 0.75 at once (1.1 to 1.85), and a second press while held gives 1.5. Without
  // input a frame takes off 0.0009 when the speed is at 1.1 or above and sets 1.1 when it is
  // below, hence 1.1, 1.0991, 1.1. The brake forces 0.0012. In the last row the accelerator is
  // still held after the brake is let go, so the cruising rule does not run and 0.0012 stays.
  const SpeedCase cases[] = {
      {"idle from the initial pace reaches cruising", 1.0f, {{"", 1}}, 1.1f},
      {"cruising dips by one step the next frame", 1.0f, {{"", 2}}, 1.0991f},
      {"and is back the frame after", 1.0f, {{"", 3}}, 1.1f},
      {"accelerate from cruising", 1.1f, {{"movedown", 0}}, 1.85f},
      {"held accelerator keeps the boost", 1.1f, {{"movedown", 40}}, 1.85f},
      {"second press without release caps at 1.5", 1.1f, {{"movedown", 0}, {"movedown", 5}}, 1.5f},
      {"released boost drops 0.0009 a frame",
       1.1f,
       {{"movedown", 3}, {"moveup", 100}},
       1.85f - 100 * 0.0009f},
      {"brake held creeps", 1.85f, {{"stop", 5}}, 0.0012f},
      {"brake released is cruising next frame", 1.85f, {{"stop", 5}, {"stopup", 1}}, 1.1f},
      {"brake beats the held accelerator", 1.1f, {{"movedown", 0}, {"stop", 2}}, 0.0012f},
      {"brake released while accelerating stays slow",
       1.1f,
       {{"movedown", 0}, {"stop", 2}, {"stopup", 3}},
       0.0012f},
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.name);
    reset_drive_statics();
    // stop1 belongs to the cart, which all rows share, so a row that ends with the brake held
    // would otherwise slow the next one.
    drive->stop1 = false;
    horse_speed() = c.start;
    for (const Press& p : c.presses) {
      if (*p.op) button(*drive, p.op);
      frames(p.frames);
    }
    // The tolerance has to stay below 0.0009, or the rows for 1.1 and 1.0991 could no longer be
    // told apart.
    EXPECT_NEAR(horse_speed(), c.expected, 1e-4f);
  }
}

TEST_F(DriveTest, WithoutInputTheSpeedSettlesAlternatingAroundCruising) {
  horse_speed() = 1.85f;
  // Falling from 1.85 to 1.1 at 0.0009 a frame takes about 834 frames, so 1000 are enough to be in
  // the steady state.
  frames(1000);
  float a = horse_speed();
  frames(1);
  float b = horse_speed();
  frames(1);
  // Two frames later the same value is back: the speed repeats with a period of two. Which of the
  // two values frame 1000 lands on is left open, hence the max and min below.
  EXPECT_FLOAT_EQ(horse_speed(), a);
  EXPECT_NEAR(std::max(a, b), 1.1f, 1e-6f);
  EXPECT_NEAR(std::min(a, b), 1.0991f, 1e-6f);
}

TEST_F(DriveTest, MovesForwardAlongItsOwnAxisAtHorseSpeed) {
  // A yaw of 90 degrees points the cart's forward axis along world x, so a move along world z
  // would be noticed.
  cart->set_euler_angles({0, 90, 0});
  horse_speed() = 1.1f;
  button(*drive, "movedown");  // held: 1.85 units/s
  // One second in total, so the distance equals the speed of 1.85. Holding the button keeps the
  // speed from decaying on the way.
  frames(50);
  Vec3 p = cart->position();
  EXPECT_NEAR(p.x, 1.85f, 1e-3f);
  EXPECT_NEAR(p.z, 0.0f, 1e-3f);
}

// The wheel turns once for rolling and once more for each steering flag, at -3 degrees a turn: -3,
// -6, -6 and -9 for the four rows. The cart yaws one degree to the held side, and both sides
// cancel out. Only the left flag starts the clip a second time.
TEST_F(DriveTest, SteeringTurnsTheCartAndSpinsTheWheel) {
  struct Case {
    bool right, left;
    float yaw;  // degrees about up after one frame
    int spins;  // wheel turns of 150 deg/s x frame time
    int plays;  // "Take 001" starts
  };
  const Case cases[] = {
      {false, false, 0, 1, 1},
      {true, false, 1, 2, 1},
      {false, true, -1, 2, 2},
      {true, true, 0, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "right " << c.right << " left " << c.left);
    // Both rotations go back to zero because the turns add up from frame to frame and the rows
    // expect one frame's worth.
    cart->set_rotation({});
    wheel->set_local_rotation({});
    // plays() keeps counting over the rows, so only the difference belongs to this frame.
    int before = clips->plays();
    drive->right1 = c.right;
    drive->left1 = c.left;
    // The frame brings the rate from 200 to 150 before the wheel uses it; starting again at 200
    // makes that visible in each row.
    CapsuleManController1::speed = 200;
    frames(1);
    EXPECT_TRUE(near(cart->rotation(), Quat::euler({0, c.yaw, 0})));
    EXPECT_TRUE(near(wheel->local_rotation(),
                     Quat::euler({-150.0f * kDt * static_cast<float>(c.spins), 0, 0})));
    EXPECT_EQ(clips->plays() - before, c.plays);
    EXPECT_FLOAT_EQ(CapsuleManController1::speed, 150);
    EXPECT_EQ(clips->playing(), "Take 001");
  }
}

TEST_F(DriveTest, ButtonsSetAndClearTheirFlags) {
  struct Case {
    const char* down;
    const char* up;
    // A pointer to member can only name a flag held by the instance. press2 is static, so it is
    // checked separately after the loop.
    bool CapsuleManController1::*flag;
  };
  const Case cases[] = {{"leftdown", "leftup", &CapsuleManController1::left1},
                        {"rightdown", "rightup", &CapsuleManController1::right1},
                        {"stop", "stopup", &CapsuleManController1::stop1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.down);
    button(*drive, c.down);
    EXPECT_TRUE(drive->*c.flag);
    button(*drive, c.up);
    EXPECT_FALSE(drive->*c.flag);
  }
  button(*drive, "movedown");
  EXPECT_TRUE(CapsuleManController1::press2);
  button(*drive, "moveup");
  EXPECT_FALSE(CapsuleManController1::press2);
}

TEST_F(DriveTest, MissingWheelStopsTheFrameAfterTheMove) {
  wheel->set_active(false);
  // Steering is held so that a turn would show in the rotation if the frame went on past the
  // missing wheel.
  drive->right1 = true;
  std::size_t mark = e.log().mark();
  frames(1);
  EXPECT_NEAR(cart->position().z, 1.0f * kDt, 1e-6f) << "the move comes before the wheel";
  EXPECT_TRUE(near(cart->rotation(), Quat::identity())) << "no turn after the failed step";
  EXPECT_FLOAT_EQ(horse_speed(), 1.0f) << "no speed rule after the failed step";
  EXPECT_TRUE(any_error(e, mark, "\"object\""));
}

TEST_F(DriveTest, StartCachesItsOwnPieces) {
  // The body is added after the drive, yet it is found, because the drive looks for its pieces
  // when the first frame runs and not when it is added.
  auto& body = cart->add_component<engine::Rigidbody>();
  frames(1);
  EXPECT_EQ(drive->myTransform, cart);
  EXPECT_EQ(drive->myRigidbody, &body);
  EXPECT_EQ(drive->m_Animation, clips);
}

// Levels that give the buttons to "Horse Cart1" hide "Horse Cart": that cart still
// plays its clip, moves and turns as one.
TEST(DriveOnSecondCart, DrivesItsOwnCartWhileHorseCartIsHidden) {
  GameManager::ResetForTests();
  reset_drive_statics();
  Engine e;
  GameObject& hidden = e.create_object("Horse Cart");
  // A second "object" under the hidden cart: the drive has to turn the wheel of the visible cart
  // although both share the name.
  e.create_object("object", &hidden);
  hidden.set_active(false);
  GameObject& cart1 = e.create_object("Horse Cart1");
  auto& clips = cart1.add_component<engine::Animation>();
  clips.clips = {"Take 001"};
  auto& drive = cart1.add_component<CapsuleManController1>();
  GameObject& wheel = e.create_object("object", &cart1);
  drive.rightdown();
  std::size_t mark = e.log().mark();
  e.step(0.02f);

  EXPECT_FALSE(any_error(e, mark, "")) << "nothing in the drive looks for the hidden cart";
  EXPECT_NEAR(cart1.position().z, 0.02f, 1e-6f);
  EXPECT_TRUE(near(cart1.rotation(), Quat::euler({0, 1, 0})));
  // Right is held, so the wheel makes two turns of -3 degrees, while the clip starts just once.
  EXPECT_TRUE(near(wheel.local_rotation(), Quat::euler({-6, 0, 0})));
  EXPECT_EQ(clips.plays(), 1);
  EXPECT_EQ(hidden.position(), Vec3{});
  EXPECT_FLOAT_EQ(GameManager::Instance().horseSpeed, 1.1f);
}

// ---- the farmer ----------------------------------------------------------------------------

class FarmerTest : public ::testing::Test {
 protected:
  // A quarter of a second is exact in binary, so the timer tests can count frames without rounding
  // moving a deadline.
  static constexpr float kDt = 0.25f;

  void SetUp() override {
    GameManager::ResetForTests();
    cow2 = &herd("COW2");
    cow3 = &herd("COW3");
    farmer_clips = &e.create_object("Farmer Animation").add_component<engine::Animation>();
    farmer_clips->clips = {"Take 001"};
    left = &e.create_object("JoystickLeft").add_component<engine::Joystick>();
    right = &e.create_object("JoystickRight").add_component<engine::Joystick>();
    farmer = &e.create_object("Farmer");
    farmer->set_position({0, 5, 0});  // in the air unless a test puts ground below
    body = &farmer->add_component<engine::Rigidbody>();
    walker = &farmer->add_component<CapsuleManController>();
    walker->joystickLeft = left;
    walker->joystickRight = right;
  }
  engine::Animation& herd(const char* name) {
    auto& a = e.create_object(name).add_component<engine::Animation>();
    // The farmer plays these clips by name on both cows: "walk" on one and "walk 1" on the other
    // while moving, "idle3" on both at rest.
    a.clips = {"walk", "walk 1", "idle3"};
    return a;
  }
  void frames(int n) {
    for (int k = 0; k < n; ++k) e.step(kDt);
  }

  Engine e;
  engine::Animation* cow2 = nullptr;
  engine::Animation* cow3 = nullptr;
  engine::Animation* farmer_clips = nullptr;
  engine::Joystick* left = nullptr;
  engine::Joystick* right = nullptr;
  GameObject* farmer = nullptr;
  engine::Rigidbody* body = nullptr;
  CapsuleManController* walker = nullptr;
};

TEST_F(FarmerTest, StartStopsTheCowsWalking) {
  cow2->play("walk");
  cow3->play("walk");
  frames(1);
  EXPECT_NE(cow2->playing(), "walk");
  EXPECT_NE(cow3->playing(), "walk");
  EXPECT_EQ(walker->myTransform, farmer);
  EXPECT_EQ(walker->myRigidbody, body);
}

// Forward is tried first and wins over turning: y = 0.5 walks whatever x is, at 2.5 units a
// second, or 0.625 in this frame. Below that, x = 0.1 turns one way, and the other way starts
// somewhere between -0.2 and -0.3. The rows at 0.09, 0.49 and -0.2 sit just inside the idle zone.
// Log lines are compared as written.
TEST_F(FarmerTest, JoystickWalksTurnsOrIdles) {
  struct Case {
    engine::Vec2 stick;
    float forward;  // units moved along forward in one frame
    float yaw;      // degrees turned about up
    const char* cow2;
    const char* cow3;
    const char* line;  // log line, empty for none
    std::size_t routines;
  };
  const Case cases[] = {
      {{0.2f, 0.6f}, 2.5f * kDt, 0, "walk", "walk 1", "left", 1},
      {{-0.3f, 0.5f}, 2.5f * kDt, 0, "walk", "walk 1", "left", 1},
      {{0.1f, 0.0f}, 0, 0.75f, "walk", "walk 1", "left1", 1},
      {{-0.3f, 0.0f}, 0, -0.75f, "walk", "walk 1", "right", 1},
      {{-0.2f, 0.0f}, 0, 0, "idle3", "idle3", "", 0},
      {{0.09f, 0.49f}, 0, 0, "idle3", "idle3", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "stick " << c.stick.x << ", " << c.stick.y);
    farmer->set_position({0, 5, 0});
    farmer->set_rotation({});
    // The clip is started anew so that the idle rows have something to stop and the moving rows
    // something to leave alone.
    farmer_clips->play("Take 001");
    left->set_position(c.stick);
    // Timers of earlier rows are still waiting. The six rows cover 1.5 s, less than the 5 s delay,
    // so none fires or ends here and the difference counts only new ones.
    std::size_t before = e.routine_count();
    std::size_t mark = e.log().mark();
    frames(1);
    EXPECT_NEAR(farmer->position().z, c.forward, 1e-5f);
    EXPECT_TRUE(near(farmer->rotation(), Quat::euler({0, c.yaw, 0})));
    EXPECT_EQ(cow2->playing(), c.cow2);
    EXPECT_EQ(cow3->playing(), c.cow3);
    EXPECT_EQ(e.routine_count() - before, c.routines);
    if (*c.line) {
      EXPECT_TRUE(said(e, mark, c.line));
      EXPECT_EQ(e.log().lines_since(mark).size(), 1u);
      EXPECT_EQ(farmer_clips->playing(), "Take 001") << "moving leaves the farmer's clip alone";
    } else {
      EXPECT_TRUE(e.log().lines_since(mark).empty());
      EXPECT_EQ(farmer_clips->playing(), "") << "idling stops the farmer's clip";
    }
  }
}

TEST_F(FarmerTest, EveryMovingFrameStartsATimerThatPlaysTheFarmerClipAfterFiveSeconds) {
  left->set_position({0, 1});
  frames(3);
  EXPECT_EQ(e.routine_count(), 3u);
  // Letting go of the stick keeps later frames from adding timers. Idle frames also stop the clip,
  // so the test counts starts with plays() instead of asking what is playing.
  left->set_position({0, 0});
  // The first timer began at 0.25 s and fires at 5.25 s (frame 21).
  frames(17);
  EXPECT_EQ(farmer_clips->plays(), 0);
  frames(1);
  EXPECT_EQ(farmer_clips->plays(), 1);
  frames(2);
  EXPECT_EQ(farmer_clips->plays(), 3);
  EXPECT_EQ(e.routine_count(), 3u) << "each waits 8 s more";
  // Frame 23 plus 32 is frame 55, or 13.75 s. The third timer began at 0.75 s and waits 5 s and
  // then 8 s, so it ends exactly there.
  frames(32);  // 13.75 s: the last one ended at 13.75 s
  EXPECT_EQ(e.routine_count(), 0u);
}

TEST_F(FarmerTest, GroundedWhenABoxLiesWithinReachBelow) {
  GameObject& ground = e.create_object("Ground");
  ground.add_component<engine::BoxCollider>().size = {10, 1, 10};  // top at y = 0.5
  struct Case {
    float height;
    bool grounded;
  };
  // Heights are 0.5, 1.05 and 1.2 above the box's top, so the reach ends between the last two. At
  // -0.2 the farmer's origin is inside the box, which does not count as ground.
  const Case cases[] = {{1.0f, true}, {1.55f, true}, {1.7f, false}, {-0.2f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    farmer->set_position({0, c.height, 0});
    // Cleared in each row, because the jump of an earlier row leaves 5 in the velocity and would
    // look like a jump here.
    body->velocity = {};
    body->is_kinematic = true;  // stays where the test puts it
    walker->PlayerJumpCheck();
    EXPECT_EQ(walker->isGrounded, c.grounded);
    frames(1);
    EXPECT_EQ(walker->isGrounded, c.grounded) << "checked every frame";
    walker->PlayerJump();
    EXPECT_EQ(body->velocity, (c.grounded ? Vec3{0, 5, 0} : Vec3{}));
  }
}

TEST_F(FarmerTest, MissingPiecesStopTheFrameWhereTheyAreNeeded) {
  cow2->game_object().set_active(false);
  left->set_position({0, 1});
  std::size_t mark = e.log().mark();
  frames(1);
  EXPECT_TRUE(any_error(e, mark, "\"COW2\""));
  EXPECT_NEAR(farmer->position().z, 2.5f * kDt, 1e-5f) << "the step before the cows is done";
  // The timer is started after the cows are set walking, so the failed lookup leaves none behind.
  EXPECT_EQ(e.routine_count(), 0u);

  // COW2 is still hidden, but the error now names the stick, which is read before the cows are
  // needed.
  walker->joystickLeft = nullptr;
  mark = e.log().mark();
  frames(1);
  EXPECT_TRUE(any_error(e, mark, "joystickLeft"));
}

// ---- scene files ---------------------------------------------------------------------------

std::vector<std::string> field_names(const engine::ComponentRegistry& registry, const char* cls) {
  std::vector<std::string> names;
  for (const auto& f : registry.find(cls)->fields()) names.push_back(f->name());
  return names;
}

// The lists fix both names and order. The static members of the cart drive are absent from its
// list; `speed` and `speed1` of the walker are ordinary fields and appear.
TEST(SceneFields, BothControllersListTheirFieldsInOrder) {
  engine::ComponentRegistry registry;
  registry.add<CapsuleManController1>("CapsuleManController1");
  registry.add<CapsuleManController>("CapsuleManController");
  EXPECT_EQ(field_names(registry, "CapsuleManController1"),
            (std::vector<std::string>{"enabled", "myTransform", "myRigidbody", "m_Animation",
                                      "m_ForwardAmount", "stop1", "left1", "right1", "mov",
                                      "check1", "isGrounded", "stopAnim", "press", "speed2", "i"}));
  EXPECT_EQ(field_names(registry, "CapsuleManController"),
            (std::vector<std::string>{"enabled", "myTransform", "myRigidbody", "speed",
                                      "m_ForwardAmount", "m_Animation", "joystickLeft",
                                      "joystickRight", "isGrounded", "speed1"}));

  Engine e;
  auto& stick = e.create_object("Stick").add_component<engine::Joystick>();
  auto& walker = e.create_object("Farmer").add_component<CapsuleManController>();
  std::string error;
  // An object's name is turned into a pointer to the Joystick on that object. The object existing
  // is not enough: without the component the call returns false.
  EXPECT_TRUE(registry.set_field_text(walker, "joystickLeft", "Stick", error)) << error;
  EXPECT_EQ(walker.joystickLeft, &stick);
  EXPECT_FALSE(registry.set_field_text(walker, "joystickRight", "Farmer", error))
      << "the farmer has no joystick";
}

}  // namespace
