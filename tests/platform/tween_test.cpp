// Tweens: motion of each kind, timing on scaled time, completion callbacks, the conflict
// rule between requests of one kind, and allocation-free steady state.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/tween.hpp"
#include "support/alloc_counter.hpp"

namespace {

using engine::Ease;
using engine::Engine;
using engine::GameObject;
using engine::Vec3;
namespace tween = engine::tween;

// Runs tweens inside a real Engine: a test asks for motion through the tween functions, or through
// a component's update, advances the clock with `e.step`, and then reads transforms, tween counts,
// callback counters and log lines. Receiver turns callbacks into counters that tests can compare,
// while Requester issues its request from inside a frame instead of between two. TweenFixture
// builds the engine afresh for each test, so tweens and objects never leak from one test to the
// next. A request made between steps is picked up by the next step; one made in an update waits a
// frame longer.
class Receiver : public engine::Component {
 public:
  int done = 0;
  int other = 0;
  void Done() { ++done; }
  void Other() { ++other; }
  // Lets a test prove that a callback that throws does not keep the other tweens from completing.
  void Fail() { throw engine::ScriptError("boom"); }
  // Callbacks are given as strings such as "Done", so a method missing from this table cannot be
  // reached by one. The array is static so that it outlives the call that returns the table.
  engine::OperationTable operations() const override {
    static constexpr engine::Operation ops[] = {
        ENGINE_OP(Receiver, Done), ENGINE_OP(Receiver, Other), ENGINE_OP(Receiver, Fail)};
    return ops;
  }
};

// Issues `args` from its update: every frame, or only in its first one.
class Requester : public engine::Component {
 public:
  tween::Args args;
  bool every_frame = true;
  // Doubles as the first-frame flag: with `every_frame` false, only a count of 0 lets `update`
  // issue a request.
  int issued = 0;
  void update() override {
    if (every_frame || issued == 0) {
      tween::move_to(game_object(), args);
      ++issued;
    }
  }
};

// Counterpart to the tweens when scaled time stands still: its wait is on real time, so `finished`
// turns true even at a time scale of 0.
class RealWaiter : public engine::Component {
 public:
  bool finished = false;
  void start() override { engine().start_routine(*this, wait()); }
  engine::Routine wait() {
    co_await engine::wait_real_seconds(0.5);
    finished = true;
  }
};

::testing::AssertionResult near(Vec3 actual, Vec3 expected, float eps = 1e-4f) {
  // A NaN coordinate fails these `<=` tests, so it is reported as a mismatch and never passes by
  // accident.
  if (std::fabs(actual.x - expected.x) <= eps && std::fabs(actual.y - expected.y) <= eps &&
      std::fabs(actual.z - expected.z) <= eps) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs expected ("
         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Angles compared modulo 360, since Euler angles read back wrapped.
::testing::AssertionResult same_angle(float actual, float expected, float eps = 1e-2f) {
  // An error may fall on either side of zero: -0.005 wraps to 359.995, which the second test
  // accepts. This relies on `wrap_degrees` returning 0 up to 360; a negative result would pass the
  // first test whatever its size.
  float d = engine::wrap_degrees(actual - expected);
  if (d <= eps || d >= 360.0f - eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << expected << " (mod 360)";
}

class TweenFixture : public ::testing::Test {
 protected:
  // Frames of 0.25 s: every figure below is exact in binary.
  void run(float seconds, float dt = 0.25f) {
    // Rounds to a whole number of frames, so `seconds` should be a multiple of `dt`: 0.5 gives two
    // steps, while 0.1 would round 0.4 down to none.
    for (int k = static_cast<int>(std::lround(seconds / dt)); k > 0; --k) e.step(dt);
  }
  // Leaves y and z unset, so the tween keeps them, and leaves `time` at its default. The tests
  // count on that default being one second: `linear(4)` moves by 1 in each 0.25 s frame.
  tween::Args linear(std::optional<float> x) {
    tween::Args a;
    a.x = x;
    a.ease = Ease::Linear;
    return a;
  }

  // Must stay declared before `obj` and `tweens`, whose initialisers call into it; members are
  // initialised in declaration order.
  Engine e;
  GameObject& obj = e.create_object("Box");
  // Its `count()` covers the whole engine, while `tween::count(obj)` covers a single object.
  engine::Tweens& tweens = e.tweens();
};

// ---- motion ----------------------------------------------------------------------------------

class TweenMotion : public TweenFixture {};

TEST_F(TweenMotion, MoveChangesOnlyTheGivenAxisInWorldOrLocalSpace) {
  struct Case {
    bool local;
    // World: x runs from 11 to -15 and is at -2 half way. Local: x runs from 1 to -15, so -7 half
    // way, which the parent's 10 turns into 3 in world space, and -15 ends at -5.
    Vec3 middle_world, end_world;
  };
  // Parent at (10, 2, 0), child at local (1, 1, 1), so world (11, 3, 1); target x = -15.
  const Case cases[] = {
      {false, {-2, 3, 1}, {-15, 3, 1}},
      {true, {3, 3, 1}, {-5, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local ? "local" : "world");
    GameObject& parent = e.create_object("Parent");
    parent.set_local_position({10, 2, 0});
    GameObject& child = e.create_object("Child", &parent);
    child.set_local_position({1, 1, 1});
    tween::move_to(child, {.x = -15, .time = 1, .ease = Ease::Linear, .local = c.local});
    run(0.5f);
    EXPECT_TRUE(near(child.position(), c.middle_world));
    run(0.5f);
    EXPECT_TRUE(near(child.position(), c.end_world));
    EXPECT_EQ(tween::count(child), 0u);
  }
}

TEST_F(TweenMotion, RotateTurnsThroughTheGivenAnglesWithoutWrapping) {
  tween::rotate_to(obj, {.z = -1080, .time = 3, .ease = Ease::Linear});
  // Three full turns backwards: a shortest-path blend would not move at all.
  const float expected[] = {270, 180, 90, 0, 270, 180, 90, 0, 270, 180, 90};
  for (float z : expected) {
    // -1080 degrees over 12 frames is -90 a frame, so the angle reads 270, 180, 90, 0 and round
    // again. Eleven frames run here, and the twelfth, below the loop, completes the tween.
    e.step(0.25f);
    EXPECT_TRUE(same_angle(obj.euler_angles().z, z)) << "at frame " << e.time().frame_count;
  }
  e.step(0.25f);
  EXPECT_TRUE(same_angle(obj.euler_angles().z, 0));
  EXPECT_EQ(tween::count(obj), 0u);
}

TEST_F(TweenMotion, RotateInWorldOrLocalSpaceUnderARotatedParent) {
  struct Case {
    bool local;
    // The parent is turned by 90. A world target of 45 needs a local angle of 45 - 90 = -45, read
    // back as 315; a local target of 45 reads as 135 in world space.
    float world_y, local_y;
  };
  const Case cases[] = {{false, 45, 315}, {true, 135, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local ? "local" : "world");
    GameObject& parent = e.create_object("Parent");
    parent.set_local_euler_angles({0, 90, 0});
    GameObject& child = e.create_object("Child", &parent);
    // No ease is named, so only the end of the turn is checked, where the curve no longer matters.
    tween::rotate_to(child, {.y = 45, .time = 0.5f, .local = c.local});
    run(0.5f);
    EXPECT_TRUE(same_angle(child.euler_angles().y, c.world_y));
    EXPECT_TRUE(same_angle(child.local_euler_angles().y, c.local_y));
  }
}

// The parent's scale of 2 must not enter the sums: x goes from 1 to 2 and y from 1 to 3, so half
// way they are 1.5 and 2, while z is not given and stays at 5.
TEST_F(TweenMotion, ScaleIsLocalAndKeepsUnsetAxes) {
  GameObject& parent = e.create_object("Parent");
  parent.set_local_scale({2, 2, 2});
  GameObject& child = e.create_object("Child", &parent);
  child.set_local_scale({1, 1, 5});
  tween::scale_to(child, {.x = 2, .y = 3, .time = 1, .ease = Ease::Linear});
  run(0.5f);
  EXPECT_TRUE(near(child.local_scale(), {1.5f, 2, 5}));
  run(0.5f);
  EXPECT_TRUE(near(child.local_scale(), {2, 3, 5}));
}

TEST_F(TweenMotion, SpeedSetsTheDurationFromTheDistanceAtTheStart) {
  // Moved to (0, 1, 0) during the delay: the distance to (3, 5, 0) is then 5, so 2.5 s at 2/s.
  tween::move_to(obj, {.x = 3, .y = 5, .speed = 2, .delay = 0.5f, .ease = Ease::Linear});
  e.step(0.25f);
  obj.set_position({0, 1, 0});
  // Ends the 0.5 s delay exactly, with no time left over, so the tween starts from the position
  // set above. After a further 1.25 s it is half way through its 2.5 s.
  run(0.25f);
  run(1.25f);
  EXPECT_TRUE(near(obj.position(), {1.5f, 3, 0}));
  run(1.0f);
  // 2.25 s of the 2.5 s are used here, so the tween must still be running; one more frame ends it.
  EXPECT_EQ(tween::count(obj), 1u);
  run(0.25f);
  EXPECT_EQ(tween::count(obj), 0u);
  EXPECT_TRUE(near(obj.position(), {3, 5, 0}));

  // Degrees per second for rotations: three turns at one turn a second.
  GameObject& wheel = e.create_object("Wheel");
  // The distance is the full 1080 degrees, not the wrapped angle, which would be 0 and end the
  // tween at once. At 360 a second it lasts 3 s, so after 2.75 s it is still counted.
  tween::rotate_to(wheel, {.z = -1080, .speed = 360, .ease = Ease::Linear});
  run(0.25f);
  EXPECT_TRUE(same_angle(wheel.euler_angles().z, 270));
  run(2.5f);
  EXPECT_EQ(tween::count(wheel), 1u);
  run(0.25f);
  EXPECT_EQ(tween::count(wheel), 0u);
}

TEST_F(TweenMotion, DelayWaitsAndTheStartValuesAreTakenWhenItEnds) {
  tween::move_to(obj, {.x = 10, .time = 1, .delay = 0.5f, .ease = Ease::Linear});
  e.step(0.25f);
  EXPECT_TRUE(near(obj.position(), {0, 0, 0}));
  obj.set_position({2, 3, 0});  // the game moves it meanwhile
  e.step(0.25f);
  EXPECT_TRUE(near(obj.position(), {2, 3, 0}));  // started, no progress yet
  // The start was taken as x = 2, not the 0 it had when the tween was requested: a quarter of the
  // way to 10 is 2 + 8 * 0.25 = 4. The y of 3 stays because no y was given.
  e.step(0.25f);
  EXPECT_TRUE(near(obj.position(), {4, 3, 0}));

  // Time past the end of the delay counts as progress.
  GameObject& other = e.create_object("Other");
  tween::move_to(other, {.x = 10, .time = 1, .delay = 0.3f, .ease = Ease::Linear});
  // 0.5 s less the 0.3 s delay leaves 0.2 s of progress, hence x = 2 out of 10.
  run(0.5f);
  EXPECT_TRUE(near(other.position(), {2, 0, 0}));
}

TEST_F(TweenMotion, LoopAndPingPongRepeatAndNeverComplete) {
  struct Case {
    tween::LoopType loop;
    std::vector<float> xs;  // after each 0.25 s frame
  };
  // At the end of a period Loop is already back at its start, so it shows 0 and never the target 4
  // on these frames. PingPong shows 4 and then turns round, so its full cycle takes eight frames
  // instead of four.
  const Case cases[] = {
      {tween::LoopType::Loop, {1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1}},
      {tween::LoopType::PingPong, {1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop == tween::LoopType::Loop ? "loop" : "ping-pong");
    GameObject& o = e.create_object("Looper");
    auto& receiver = o.add_component<Receiver>();
    tween::move_to(o, {.x = 4, .time = 1, .ease = Ease::Linear, .loop = c.loop,
                       .on_complete = "Done"});
    for (float x : c.xs) {
      e.step(0.25f);
      EXPECT_NEAR(o.position().x, x, 1e-4f) << "at frame " << e.time().frame_count;
    }
    EXPECT_EQ(receiver.done, 0);
    // Counted per object, because the first case's tween never ends and is still running in the
    // engine during the second case.
    EXPECT_EQ(tween::count(o), 1u);
  }
}

TEST_F(TweenMotion, StopEndsEveryTweenOfTheObjectWithoutCallbacks) {
  auto& receiver = obj.add_component<Receiver>();
  GameObject& bystander = e.create_object("Bystander");
  tween::move_to(obj, {.x = 4, .time = 0.5f, .on_complete = "Done"});
  tween::scale_to(obj, {.x = 4, .time = 0.5f, .on_complete = "Done"});
  // Still inside its delay when `stop` is called, which shows that waiting tweens are dropped
  // along with running ones.
  tween::rotate_to(obj, {.y = 4, .time = 0.5f, .delay = 1, .on_complete = "Done"});
  tween::move_to(bystander, {.x = 4, .time = 0.5f});
  e.step(0.25f);
  tween::stop(obj);
  EXPECT_EQ(tween::count(obj), 0u);
  // The one left is the bystander's: `stop` is confined to the object it is given.
  EXPECT_EQ(tweens.count(), 1u);
  // Read after the stop, so the test pins down that nothing moves the object later, not where the
  // stop left it.
  Vec3 held = obj.position();
  run(2.0f);
  EXPECT_EQ(obj.position(), held);
  EXPECT_EQ(receiver.done, 0);
  EXPECT_TRUE(near(bystander.position(), {4, 0, 0}));
}

// A refused request returns an id that tests false and adds no tween. The log mark is taken first,
// so the count covers just the lines of this call.
TEST_F(TweenMotion, NonFiniteArgumentsAreRefusedWithOneLine) {
  auto mark = e.log().mark();
  auto id = tween::move_to(obj, {.x = std::nanf(""), .time = 1});
  EXPECT_FALSE(id);
  EXPECT_EQ(tweens.count(), 0u);
  EXPECT_EQ(e.log().lines_since(mark).size(), 1u);
  EXPECT_TRUE(e.log().contains_since(mark, "move_to on \"Box\" ignored"));
}

// ---- completion callbacks --------------------------------------------------------------------

class TweenCallback : public TweenFixture {};

TEST_F(TweenCallback, EndSetsTheExactTargetThenCallsTheOpOnEveryReceiverOfTheTarget) {
  GameObject& dialog = e.create_object("Dialog");
  auto& first = dialog.add_component<Receiver>();
  auto& second = dialog.add_component<Receiver>();
  auto& own = obj.add_component<Receiver>();
  obj.set_position({0.1f, 0, 0});
  tween::move_to(obj, {.x = 0.7f, .time = 0.5f, .ease = Ease::OutQuad, .on_complete = "Done",
                       .on_complete_target = &dialog});
  e.step(0.25f);
  EXPECT_EQ(first.done, 0);
  e.step(0.25f);
  // Compared exactly and not with a tolerance: the end must assign the target itself, since start
  // + (target - start) can round to a neighbouring float. The start of 0.1 is chosen to be inexact
  // in binary.
  EXPECT_EQ(obj.position().x, 0.7f);
  EXPECT_EQ(first.done, 1);
  EXPECT_EQ(second.done, 1);
  EXPECT_EQ(own.done, 0);
  // Runs on past the end to show that a completed tween does not call its operation again.
  run(1.0f);
  EXPECT_EQ(first.done, 1);

  // Without a target the tweened object receives it.
  tween::scale_to(obj, {.x = 2, .time = 0.25f, .on_complete = "Done"});
  e.step(0.25f);
  EXPECT_EQ(own.done, 1);
  EXPECT_EQ(first.done, 1);
}

// All three tweens end in the same step, and the two bad callbacks were requested before the good
// one. `done` reaches 1 only if neither the unknown name nor the exception cuts the round of
// callbacks short.
TEST_F(TweenCallback, MissingOrFailingOpsCostOneLineEachAndOthersStillRun) {
  auto& receiver = obj.add_component<Receiver>();
  GameObject& a = e.create_object("A");
  GameObject& b = e.create_object("B");
  tween::move_to(a, {.x = 1, .time = 0.25f, .on_complete = "Nope", .on_complete_target = &obj});
  tween::move_to(b, {.x = 1, .time = 0.25f, .on_complete = "Fail", .on_complete_target = &obj});
  tween::scale_to(obj, {.x = 2, .time = 0.25f, .on_complete = "Done"});
  auto mark = e.log().mark();
  e.step(0.25f);
  EXPECT_EQ(receiver.done, 1);
  auto lines = e.log().lines_since(mark);
  // Has to be an ASSERT, because the lines are indexed below. Their order also shows that the
  // callbacks ran in the order of the requests.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].text.find("no operation \"Nope\" on \"Box\""), std::string::npos);
  EXPECT_NE(lines[1].text.find("boom"), std::string::npos);
}

TEST_F(TweenCallback, ZeroDurationJumpsAndCompletesWhenItStarts) {
  auto& receiver = obj.add_component<Receiver>();
  struct Case {
    const char* name;
    tween::Args args;
  };
  // Zero time, or a speed with nothing to cover (x is already 0).
  const Case cases[] = {
      {"time 0", {.x = 5, .time = 0, .delay = 0.5f, .on_complete = "Done"}},
      {"no distance", {.x = 0, .speed = 3, .delay = 0.5f, .on_complete = "Done"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case leaves x at 5. Without this reset the second one would have a distance to
    // cover, and its speed would give it a real duration.
    obj.set_position({0, 0, 0});
    receiver.done = 0;
    tween::move_to(obj, c.args);
    e.step(0.25f);
    EXPECT_EQ(receiver.done, 0);
    // Ends the 0.5 s delay: the start, the jump to the target and the callback all fall in this
    // one frame.
    e.step(0.25f);
    EXPECT_EQ(obj.position().x, *c.args.x);
    EXPECT_EQ(receiver.done, 1);
    EXPECT_EQ(tween::count(obj), 0u);
  }
}

// ---- timing ----------------------------------------------------------------------------------

class TweenTiming : public TweenFixture {};

TEST_F(TweenTiming, ATweenIssuedInAHookStartsAdvancingTheNextFrame) {
  auto& requester = obj.add_component<Requester>();
  requester.args = linear(4);
  requester.every_frame = false;
  e.step(0.25f);  // update issues it; the tween phase of this frame leaves it alone
  EXPECT_EQ(requester.issued, 1);
  EXPECT_EQ(obj.position().x, 0);
  e.step(0.25f);
  // The request was made in the first frame's update, so only the second frame's 0.25 s counts: a
  // quarter of 4 is 1.
  EXPECT_NEAR(obj.position().x, 1, 1e-5f);
}

TEST_F(TweenTiming, TimeScaleHoldsDelaysAndProgressButNotRealTimeRoutines) {
  tween::move_to(obj, linear(4));
  GameObject& late = e.create_object("Late");
  tween::move_to(late, {.x = 4, .time = 1, .delay = 0.5f, .ease = Ease::Linear});
  e.step(0.25f);
  EXPECT_NEAR(obj.position().x, 1, 1e-5f);

  // Created just before time is frozen, so the whole of its 0.5 s wait passes at a time scale of
  // 0.
  auto& waiter = e.create_object("Waiter").add_component<RealWaiter>();
  e.time().time_scale = 0;
  run(1.0f);
  EXPECT_NEAR(obj.position().x, 1, 1e-5f);
  EXPECT_TRUE(waiter.finished);

  // From here `late` still has 0.25 s of its delay to go, as the frozen second used up none of it.
  // The two half-speed frames supply exactly that, so it takes its first step only in the frame
  // after them.
  e.time().time_scale = 0.5f;
  run(0.5f);  // a quarter of a second of scaled time
  EXPECT_NEAR(obj.position().x, 2, 1e-5f);
  EXPECT_EQ(late.position().x, 0);  // 0.5 s of its delay gone: starting, not moved
  e.time().time_scale = 1;
  e.step(0.25f);
  EXPECT_NEAR(obj.position().x, 3, 1e-5f);
  EXPECT_NEAR(late.position().x, 1, 1e-5f);
}

TEST_F(TweenTiming, HiddenObjectsHoldTheirTweensUntilShown) {
  GameObject& parent = e.create_object("Parent");
  GameObject& child = e.create_object("Child", &parent);
  tween::move_to(child, linear(4));
  GameObject& late = e.create_object("Late", &parent);
  tween::move_to(late, {.x = 4, .time = 1, .delay = 0.5f, .ease = Ease::Linear});
  e.step(0.25f);
  // Only the parent is switched off: a tween is held when an ancestor of its object is inactive,
  // not just the object itself.
  parent.set_active(false);
  run(2.0f);
  EXPECT_NEAR(child.local_position().x, 1, 1e-5f);
  EXPECT_EQ(late.local_position().x, 0);
  EXPECT_EQ(tweens.count(), 2u);
  parent.set_active(true);
  // Both tweens go on where they stopped: the child moves from 1 to 2, not on by the two hidden
  // seconds, and `late` uses up the second half of its delay.
  e.step(0.25f);
  EXPECT_NEAR(child.local_position().x, 2, 1e-5f);
  EXPECT_EQ(late.local_position().x, 0);  // its delay just ended
  e.step(0.25f);
  EXPECT_NEAR(child.local_position().x, 3, 1e-5f);
  EXPECT_NEAR(late.local_position().x, 1, 1e-5f);
}

TEST_F(TweenTiming, DestroyedObjectsDropTheirTweensAndLostReceiversCostOneLine) {
  auto& receiver = obj.add_component<Receiver>();
  GameObject& doomed = e.create_object("Doomed");
  doomed.add_component<Receiver>();
  // The callback goes to `obj`, which survives. So a `done` of 0 at the end shows that destroying
  // the tweened object drops the callback, not that its receiver was lost.
  tween::move_to(doomed, {.x = 4, .time = 1, .on_complete = "Done",
                          .on_complete_target = &obj});
  GameObject& mover = e.create_object("Mover");
  GameObject& receiver_doomed = e.create_object("Listener");
  receiver_doomed.add_component<Receiver>();
  // 0.75 s puts the end in the third frame, one frame after the listener has been freed. The move
  // itself must still reach 4; only the call has nowhere to go.
  tween::move_to(mover, {.x = 4, .time = 0.75f, .ease = Ease::Linear, .on_complete = "Done",
                         .on_complete_target = &receiver_doomed});
  e.step(0.25f);
  e.destroy(doomed);
  e.destroy(receiver_doomed);
  e.step(0.25f);  // both are freed at the end of this frame
  EXPECT_EQ(tweens.count(), 1u);
  auto mark = e.log().mark();
  e.step(0.25f);
  EXPECT_EQ(receiver.done, 0);
  EXPECT_EQ(mover.position().x, 4);
  EXPECT_EQ(tweens.count(), 0u);
  auto lines = e.log().lines_since(mark);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("receiver of \"Done\" for \"Mover\" is gone"), std::string::npos);
}

// ---- conflicts -------------------------------------------------------------------------------

class TweenConflict : public TweenFixture {};

// Compares an object asked to move in every frame with one asked once. If each repeat restarted
// the tween, the first would keep starting over and fall behind the second.
TEST_F(TweenConflict, ARequestRepeatedEveryFrameIsOneContinuousTween) {
  auto& repeated = obj.add_component<Requester>();
  auto& repeated_receiver = obj.add_component<Receiver>();
  GameObject& single = e.create_object("Single");
  auto& once = single.add_component<Requester>();
  once.every_frame = false;
  tween::Args args = linear(10);
  args.on_complete = "Done";
  repeated.args = args;
  once.args = args;

  e.step(0.25f);  // both issue; they start next frame
  run(0.5f);
  EXPECT_NEAR(obj.position().x, 5, 1e-4f);
  // Exact equality, because both tweens have the same arguments and the same frames; a restart
  // along the way would show up here.
  EXPECT_EQ(obj.position().x, single.position().x);
  EXPECT_LE(tween::count(obj), 2u);  // the running one and this frame's request
  // The first step only issues the requests, so the one-second tween completes on the fifth step,
  // which is the last one here.
  run(0.5f);
  EXPECT_EQ(obj.position().x, 10);
  EXPECT_EQ(repeated_receiver.done, 1);
}

TEST_F(TweenConflict, OnlyAnIdenticalRequestLeavesTheRunningTweenAlone) {
  GameObject& elsewhere = e.create_object("Elsewhere");
  auto base = [&] {
    return tween::Args{.x = 10, .time = 1, .ease = Ease::Linear, .on_complete = "Done"};
  };
  struct Case {
    const char* change;
    // A `std::function` rather than a plain function pointer, since the "receiver" case captures
    // `elsewhere`.
    std::function<void(tween::Args&)> edit;
    tween::Kind kind;
    bool replaces;
  };
  // The "another axis" case sets y to 0, where the object already is. It still replaces the
  // running tween, so it is the requests that are compared and not the motion they lead to.
  const Case cases[] = {
      {"nothing", [](tween::Args&) {}, tween::Kind::Move, false},
      {"target value", [](tween::Args& a) { a.x = 11; }, tween::Kind::Move, true},
      {"another axis", [](tween::Args& a) { a.y = 0; }, tween::Kind::Move, true},
      {"time", [](tween::Args& a) { a.time = 2; }, tween::Kind::Move, true},
      {"speed", [](tween::Args& a) { a.speed = 5; }, tween::Kind::Move, true},
      {"ease", [](tween::Args& a) { a.ease = Ease::OutQuad; }, tween::Kind::Move, true},
      {"loop", [](tween::Args& a) { a.loop = tween::LoopType::Loop; }, tween::Kind::Move, true},
      {"space", [](tween::Args& a) { a.local = true; }, tween::Kind::Move, true},
      {"callback", [](tween::Args& a) { a.on_complete = "Other"; }, tween::Kind::Move, true},
      {"receiver", [&](tween::Args& a) { a.on_complete_target = &elsewhere; }, tween::Kind::Move,
       true},
      {"kind", [](tween::Args&) {}, tween::Kind::Rotate, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    GameObject& o = e.create_object("Slider");
    auto old_id = tween::move_to(o, base());
    e.step(0.25f);
    tween::Args next = base();
    c.edit(next);
    // Calls `start` directly instead of `move_to`, so the kind can come from the table.
    auto new_id = tweens.start(c.kind, o, next);
    e.step(0.25f);
    // For a move exactly one of the two ids stays active: the old one if the request is identical,
    // the new one if it differs. In the "kind" case a rotation meets a move, and both stay active.
    EXPECT_EQ(tweens.active(old_id), !c.replaces || c.kind != tween::Kind::Move);
    EXPECT_EQ(tweens.active(new_id), c.replaces || c.kind != tween::Kind::Move);
    tween::stop(o);
  }
}

TEST_F(TweenConflict, ADifferingRequestCancelsTheRunningOneBeforeItsCallback) {
  auto& receiver = obj.add_component<Receiver>();
  tween::move_to(obj, {.x = 10, .time = 1, .ease = Ease::Linear, .on_complete = "Done"});
  e.step(0.25f);
  tween::move_to(obj, {.x = 0, .time = 0.5f, .ease = Ease::Linear, .on_complete = "Other"});
  e.step(0.25f);  // the old one reaches 5, then the new one takes over from there
  EXPECT_NEAR(obj.position().x, 2.5f, 1e-4f);
  e.step(0.25f);
  EXPECT_EQ(obj.position().x, 0);
  EXPECT_EQ(receiver.other, 1);
  // Goes well past the moment the old tween would have ended, when it would have set x to 10 and
  // called "Done".
  run(2.0f);
  EXPECT_EQ(obj.position().x, 0);
  EXPECT_EQ(receiver.done, 0);
  EXPECT_EQ(receiver.other, 1);
}

TEST_F(TweenConflict, AWaitingTweenCancelsTheRunningOneOnlyWhenItStarts) {
  auto running = tween::move_to(obj, linear(10));
  auto waiting = tween::move_to(obj, {.x = -10, .time = 1, .delay = 0.5f, .ease = Ease::Linear});
  e.step(0.25f);
  EXPECT_NEAR(obj.position().x, 2.5f, 1e-4f);
  EXPECT_TRUE(tweens.active(running));
  e.step(0.25f);
  EXPECT_NEAR(obj.position().x, 5, 1e-4f);
  // The delay ends in this frame at x = 5, and only then is the running tween dropped. From there
  // the next frame covers a quarter of the way to -10: 5 - 15 * 0.25 = 1.25.
  EXPECT_FALSE(tweens.active(running));
  EXPECT_TRUE(tweens.active(waiting));
  e.step(0.25f);
  EXPECT_NEAR(obj.position().x, 1.25f, 1e-4f);
}

// ---- allocations -----------------------------------------------------------------------------

class TweenAlloc : public TweenFixture {};

TEST_F(TweenAlloc, StartingAndSteppingAllocateNothingAfterWarmUp) {
  std::vector<GameObject*> objects;
  for (int k = 0; k < 64; ++k) {
    GameObject& o = e.create_object("Crate" + std::to_string(k));
    o.add_component<Receiver>();
    objects.push_back(&o);
  }
  // Each object gets a move, a rotation, a delayed scale and then the same move again, so the path
  // that discards a repeated request is measured too.
  auto start_all = [&] {
    for (GameObject* o : objects) {
      tween::move_to(*o, {.x = 3, .time = 0.5f, .ease = Ease::OutQuad, .on_complete = "Done"});
      tween::rotate_to(*o, {.y = 90, .time = 0.5f, .local = true});
      tween::scale_to(*o, {.x = 2, .time = 0.25f, .delay = 0.25f, .on_complete = "Other"});
      tween::move_to(*o, {.x = 3, .time = 0.5f, .ease = Ease::OutQuad, .on_complete = "Done"});
    }
  };
  // Warm-up round, outside any scope, so that storage has grown to its working size before
  // counting begins. The assertion below makes sure the measured rounds start with no tweens left
  // over.
  start_all();
  run(1.0f);
  ASSERT_EQ(tweens.count(), 0u);

  std::size_t starting = 0;
  std::size_t stepping = 0;
  for (int round = 0; round < 2; ++round) {
    {
      // Lives in its own block so that it closes before the stepping scope opens, which keeps the
      // two counts apart.
      test_support::AllocationScope scope;
      start_all();
      starting += scope.count();
    }
    test_support::AllocationScope scope;
    run(1.0f);
    stepping += scope.count();
  }
  EXPECT_EQ(starting, 0u);
  EXPECT_EQ(stepping, 0u);
  EXPECT_EQ(tweens.count(), 0u);
  // One call for each of the three rounds, warm-up included; the repeated move adds none. In the
  // later rounds x is already 3, yet the tween still runs its 0.5 s and completes.
  EXPECT_EQ(objects[0]->get_component<Receiver>()->done, 3);
}

}  // namespace
