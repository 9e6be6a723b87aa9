/*
 * Drives a real engine through small scenes and checks which collider pairs raise events, how
 * bodies move and stop, what rays hit, and that the pair search matches a brute-force one. The
 * fixture builds objects with a collider, an optional body and a Recorder, which appends each hook
 * it gets to one shared list of strings. A test then moves things, steps the engine and compares
 * the drained list, so the order of delivery is checked along with the content. Objects are
 * created in a deliberate order, because the earlier registered collider's side is told first.
 * Tests that loop over cases destroy their objects and step once more, so that nothing leaks into
 * the next case.
 */
#include "platform/physics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"  // Engine's default Prefs argument needs the full type
#include "platform/rigidbody.hpp"
#include "support/alloc_counter.hpp"

namespace engine {
namespace {

// One frame in seconds, used both as the frame time and as the engine's fixed step, so that one
// call to the engine's step stands for one physics step and 50 of them for one second.
constexpr float kDt = 0.02f;

// Writes "<receiver>:<event>:<other>" for every physics hook it gets.
class Recorder : public Component {
 public:
  // Borrowed list shared by the recorders of a test. Null turns off the text but not the counting
  // in calls, which the allocation test depends on.
  std::vector<std::string>* out = nullptr;
  int calls = 0;
  // Copy of the newest collision enter, 2D ones excluded. The pointers in it refer to live
  // objects, so read it before the other object is destroyed.
  Collision last_collision;

  void on_trigger_enter(Collider& other) override { put("trigger_enter", other); }
  void on_trigger_exit(Collider& other) override { put("trigger_exit", other); }
  void on_collision_enter(const Collision& c) override {
    last_collision = c;
    put("collision_enter", *c.collider);
  }
  void on_collision_exit(const Collision& c) override { put("collision_exit", *c.collider); }
  void on_trigger_enter_2d(Collider2D& other) override { put("trigger_enter_2d", other); }
  void on_trigger_exit_2d(Collider2D& other) override { put("trigger_exit_2d", other); }
  void on_collision_enter_2d(const Collision2D& c) override {
    put("collision_enter_2d", *c.collider);
  }
  void on_collision_exit_2d(const Collision2D& c) override {
    put("collision_exit_2d", *c.collider);
  }

 private:
  // Counts first and formats second, so a Recorder without a list still shows that a hook ran. The
  // receiver is the object that holds this Recorder, which may be the body's object and not the
  // collider's.
  void put(const char* what, const Component& other) {
    ++calls;
    if (out) out->push_back(game_object().name() + ":" + what + ":" + other.game_object().name());
  }
};

enum class Body { None, Kinematic, Dynamic };

class PhysicsTest : public ::testing::Test {
 protected:
  static EngineConfig config() {
    EngineConfig c;
    c.fixed_delta_time = kDt;
    return c;
  }
  PhysicsTest() : engine(config()) {}

  // Frame time equals the fixed step here. Another value would upset the tests that count steps,
  // such as the one expecting 2 units of travel after 50 steps at velocity 2.
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.step(kDt);
  }
  // Only the kinematic flag is set, and gravity keeps its default. For Dynamic the comparison is
  // false, which gives a body that contacts can push.
  void add_body(GameObject& o, Body body) {
    if (body == Body::None) return;
    o.add_component<Rigidbody>().is_kinematic = body == Body::Kinematic;
  }
  // Hands over the address of the fixture's list, so the list object must stay where it is; take()
  // empties it without replacing it.
  Recorder& record(GameObject& o) {
    auto& r = o.add_component<Recorder>();
    r.out = &events;
    return r;
  }
  // The collider of an earlier call gets the lower registration id, so the order of box() calls in
  // a test decides whose event line comes first. Reordering them changes the expected lists.
  GameObject& box(const std::string& name, Vec3 pos, Vec3 size = Vec3::one(), bool trigger = false,
                  Body body = Body::None, GameObject* parent = nullptr) {
    GameObject& o = engine.create_object(name, parent);
    o.set_position(pos);
    add_body(o, body);
    auto& c = o.add_component<BoxCollider>();
    c.size = size;
    c.is_trigger = trigger;
    record(o);
    return o;
  }
  GameObject& sphere(const std::string& name, Vec3 pos, float radius, Body body = Body::None) {
    GameObject& o = engine.create_object(name);
    o.set_position(pos);
    add_body(o, body);
    o.add_component<SphereCollider>().radius = radius;
    record(o);
    return o;
  }
  // Uses the same Rigidbody component as the 3D helpers; only the collider type makes the object
  // two-dimensional.
  GameObject& box_2d(const std::string& name, Vec2 pos, Vec2 size, bool trigger,
                     Body body = Body::None) {
    GameObject& o = engine.create_object(name);
    o.set_position({pos.x, pos.y, 0});
    add_body(o, body);
    auto& c = o.add_component<BoxCollider2D>();
    c.size = size;
    c.is_trigger = trigger;
    record(o);
    return o;
  }
  // Moves the lines out and leaves an empty list, so each check sees just the events since the
  // previous call. A test that skips an uninteresting phase calls it and drops the result.
  std::vector<std::string> take() { return std::exchange(events, {}); }

  Engine engine;
  std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// ---- event rules ------------------------------------------------------------------------------

struct RuleCase {
  const char* name;
  bool a_trigger;
  Body a_body;
  bool b_trigger;
  Body b_body;
  const char* kind;  // "trigger", "collision" or nullptr for no events
};

// The table spells out two rules. If either collider is a trigger, the pair raises trigger events
// as soon as one side has a body of either sort. If both are solid, it raises collision events
// only when at least one body is dynamic. Other pairs raise nothing and are not counted as
// contacts either, hence the expected count of 0.
TEST_F(PhysicsTest, EventRulesByTriggerAndBody) {
  const RuleCase cases[] = {
      {"trigger + kinematic body", true, Body::None, false, Body::Kinematic, "trigger"},
      {"trigger + dynamic body", true, Body::None, false, Body::Dynamic, "trigger"},
      {"trigger with a body + static solid", true, Body::Kinematic, false, Body::None, "trigger"},
      {"two triggers, one body", true, Body::None, true, Body::Kinematic, "trigger"},
      {"two triggers, no body", true, Body::None, true, Body::None, nullptr},
      {"trigger + solid, no body", true, Body::None, false, Body::None, nullptr},
      {"two solids, no body", false, Body::None, false, Body::None, nullptr},
      {"solid + dynamic body", false, Body::None, false, Body::Dynamic, "collision"},
      {"two dynamic bodies", false, Body::Dynamic, false, Body::Dynamic, "collision"},
      {"dynamic + kinematic", false, Body::Kinematic, false, Body::Dynamic, "collision"},
      {"solid + kinematic body", false, Body::None, false, Body::Kinematic, nullptr},
      {"two kinematic bodies", false, Body::Kinematic, false, Body::Kinematic, nullptr},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Unit boxes with centres 0.5 apart overlap by half. A is made first, so its line leads in
    // both expected lists.
    GameObject& a = box("A", {0, 0, 0}, Vec3::one(), c.a_trigger, c.a_body);
    GameObject& b = box("B", {0.5f, 0, 0}, Vec3::one(), c.b_trigger, c.b_body);
    step();
    Events enter, exit;
    if (c.kind) {
      std::string k = c.kind;
      enter = {"A:" + k + "_enter:B", "B:" + k + "_enter:A"};
      exit = {"A:" + k + "_exit:B", "B:" + k + "_exit:A"};
    }
    EXPECT_EQ(take(), enter);
    EXPECT_EQ(engine.physics().contact_count(), c.kind ? 1u : 0u);
    step();
    EXPECT_EQ(take(), Events{}) << "no repeated enter while overlapping";
    // Moving B to x = 10 separates the pair whatever the push-out did before, so each case that
    // entered must now exit exactly once per side.
    b.set_position({10, 0, 0});
    step();
    EXPECT_EQ(take(), exit);
    engine.destroy(a);
    engine.destroy(b);
    // destroy() takes effect at the end of a frame. Without this step the old A and B would still
    // be there when the next case places its own boxes on the same spot.
    step();
    take();
  }
}

// The parent has a body but no collider, so it hears of the hit only through its child. The
// child's object is told first, then the body's object, then the other side, which is given the
// collider's object (Wheel) and not the body's. Cart's Recorder is disabled and must still be
// called.
TEST_F(PhysicsTest, EventsReachDisabledComponentsAndTheBodysObject) {
  // Compound body: the collider sits on a child, the Rigidbody on the parent.
  GameObject& cart = engine.create_object("Cart");
  cart.add_component<Rigidbody>().is_kinematic = true;
  Recorder& on_cart = record(cart);
  on_cart.set_enabled(false);
  box("Wheel", {0, 0, 0}, Vec3::one(), false, Body::None, &cart);
  box("Zone", {0, 0, 0.5f}, Vec3::one(), true);
  step();
  EXPECT_EQ(take(), (Events{"Wheel:trigger_enter:Zone", "Cart:trigger_enter:Zone",
                            "Zone:trigger_enter:Wheel"}));
}

// Seat is a trigger and Axle is solid, so both kinds of pair would arise with the dynamic Cart if
// parts of one body were matched. The exact position check also shows that gravity is off unless
// asked for.
TEST_F(PhysicsTest, CollidersOfOneBodyNeverPair) {
  GameObject& cart = box("Cart", {0, 0, 0}, Vec3::one(), false, Body::Dynamic);
  box("Seat", {0, 0.2f, 0}, Vec3::one(), true, Body::None, &cart);
  box("Axle", {0, -0.2f, 0}, Vec3::one(), false, Body::None, &cart);
  step(2);
  EXPECT_EQ(take(), Events{});
  EXPECT_EQ(cart.position(), (Vec3{0, 0, 0})) << "no push-out against its own parts";
}

TEST_F(PhysicsTest, HiddenOrDisabledCollidersRaiseNothingAndDropPairsWithoutExit) {
  GameObject& zone = box("Zone", {0, 0, 0}, Vec3::one(), true);
  GameObject& cart = box("Cart", {5, 0, 0}, Vec3::one(), false, Body::Kinematic);
  cart.set_active(false);
  cart.set_position({0, 0, 0});
  step();
  EXPECT_EQ(take(), Events{}) << "hidden object overlaps silently";

  cart.set_active(true);
  step();
  EXPECT_EQ(take(), (Events{"Zone:trigger_enter:Cart", "Cart:trigger_enter:Zone"}));
  cart.set_active(false);
  step();
  EXPECT_EQ(take(), Events{}) << "hiding drops the pair without an exit";
  // The cart is moved away while still hidden. Had the pair been kept through the hiding, this
  // step would find it apart and raise a late exit.
  cart.set_position({5, 0, 0});
  cart.set_active(true);
  step();
  EXPECT_EQ(take(), Events{}) << "the dropped pair does not exit later either";

  auto* zone_collider = &zone.require<BoxCollider>();
  zone_collider->set_enabled(false);
  cart.set_position({0, 0, 0});
  step();
  EXPECT_EQ(take(), Events{}) << "a disabled collider takes no part";
  zone_collider->set_enabled(true);
  step();
  // Re-enabled, the zone has the newer registration id, so the cart's side goes first.
  EXPECT_EQ(take(), (Events{"Cart:trigger_enter:Zone", "Zone:trigger_enter:Cart"}));
}

// The boxes overlap by 0.1 throughout; only the flag changes. The pair must close as a trigger and
// open as a collision within one step, exits first. The cart is dynamic because two solids need a
// dynamic body to collide.
TEST_F(PhysicsTest, KindChangeWhileOverlappingExitsOldAndEntersNew) {
  GameObject& wall = box("Wall", {0, 0, 0}, Vec3::one(), true);
  box("Cart", {0.9f, 0, 0}, Vec3::one(), false, Body::Dynamic);
  step();
  take();
  wall.require<BoxCollider>().is_trigger = false;
  step();
  EXPECT_EQ(take(), (Events{"Wall:trigger_exit:Cart", "Cart:trigger_exit:Wall",
                            "Wall:collision_enter:Cart", "Cart:collision_enter:Wall"}));
}

TEST_F(PhysicsTest, DeliveryOrderIsExitsThenEntersByRegistrationId) {
  box("Z1", {0, 0, 0}, Vec3::one(), true);
  box("Z2", {3, 0, 0}, Vec3::one(), true);
  box("Z3", {3, 0, 0.5f}, Vec3::one(), true);
  GameObject& cart = box("Cart", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, false, Body::Kinematic);
  step();
  take();
  cart.set_position({3, 0, 0.25f});  // straight through the scenario runner's way of moving
  step();
  EXPECT_EQ(take(),
            (Events{"Z1:trigger_exit:Cart", "Cart:trigger_exit:Z1", "Z2:trigger_enter:Cart",
                    "Cart:trigger_enter:Z2", "Z3:trigger_enter:Cart", "Cart:trigger_enter:Z3"}));
}

// ---- hooks that change the world ---------------------------------------------------------------

class Wrecker : public Component {
 public:
  enum class Act { Destroy, DestroyNow, Hide, Throw };
  Act act = Act::DestroyNow;
  // Borrowed, and used without a null check by every act but Throw. It has to be set before the
  // first overlap, which is why the test starts the cart at x = 5 and assigns it before stepping.
  GameObject* victim = nullptr;
  void on_trigger_enter(Collider&) override {
    switch (act) {
      case Act::Destroy:
        engine().destroy(*victim);
        break;
      case Act::DestroyNow:
        engine().destroy_immediate(*victim);
        break;
      case Act::Hide:
        victim->set_active(false);
        break;
      case Act::Throw:
        throw ScriptError("boom");
    }
  }
};

// The cart lands on Z1 and Z2 in the same step, and Z1's hook acts while the events of that step
// are still being delivered. Events still waiting must be dropped if the cart has gone or is
// hidden, and must be delivered if it is merely marked for destruction or a hook threw.
TEST_F(PhysicsTest, HooksThatDestroyHideOrThrowAreSafe) {
  struct Case {
    const char* name;
    Wrecker::Act act;
    Events expected;
  };
  const Case cases[] = {
      // Z1's hook removes the cart: its own side still ran; the rest of the step is skipped.
      {"destroy now", Wrecker::Act::DestroyNow, {"Z1:trigger_enter:Cart"}},
      {"hide", Wrecker::Act::Hide, {"Z1:trigger_enter:Cart"}},
      // Deferred destruction: the object stays in the game until the frame ends.
      {"destroy at frame end",
       Wrecker::Act::Destroy,
       {"Z1:trigger_enter:Cart", "Cart:trigger_enter:Z1", "Z2:trigger_enter:Cart",
        "Cart:trigger_enter:Z2"}},
      // A throwing hook is logged; the next component and the next event still get theirs.
      {"throw",
       Wrecker::Act::Throw,
       {"Z1:trigger_enter:Cart", "Cart:trigger_enter:Z1", "Z2:trigger_enter:Cart",
        "Cart:trigger_enter:Z2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& z1 = engine.create_object("Z1");
    record(z1);
    z1.add_component<BoxCollider>().is_trigger = true;
    auto& w = z1.add_component<Wrecker>();
    w.act = c.act;
    box("Z2", {0, 0, 0.5f}, Vec3::one(), true);
    GameObject& cart = box("Cart", {5, 0, 0}, Vec3::one(), false, Body::Kinematic);
    w.victim = &cart;
    step();
    take();
    // Limits the log search to this case, so a "boom" logged earlier cannot satisfy or spoil the
    // check.
    std::size_t mark = engine.log().mark();
    cart.set_position({0, 0, 0});
    step();
    EXPECT_EQ(take(), c.expected);
    EXPECT_EQ(engine.log().contains_since(mark, "boom"), c.act == Wrecker::Act::Throw);
    // Looked up by name because after DestroyNow the cart reference no longer refers to a living
    // object; the null check covers that case.
    for (GameObject* o : {engine.find("Z1"), engine.find("Z2"), engine.find("Cart")}) {
      if (o) engine.destroy(*o);
    }
    step();
    take();
  }
}

// ---- shapes -----------------------------------------------------------------------------------

struct ShapeCase {
  const char* name;
  Vec3 b_position;
  Vec3 b_euler;
  bool overlaps;
};

// In the first case B's corner is at (0.7, 0.7), inside A's bounding box, which reaches 0.707, yet
// far outside the diamond, where |x| + |z| is at most 0.707. For the tilted pair B's half height
// is also 0.707: from 1.3 it comes down to 0.593, above A's top at 0.5, and from 1.15 to 0.443,
// below it.
TEST_F(PhysicsTest, OrientedBoxesOverlapByTheirTrueShape) {
  // A is a unit cube turned 45 degrees about y: a diamond in x-z reaching 0.707 on each axis.
  const ShapeCase cases[] = {
      {"corner gap that the AABBs miss", {1.2f, 0, 1.2f}, {}, false},
      {"tip into a face", {1.0f, 0, 0}, {}, true},
      {"both turned, faces apart", {1.5f, 0, 0}, {0, 45, 0}, false},
      {"both turned, edges crossing", {0.5f, 0.5f, 0.5f}, {30, 10, 60}, true},
      {"tilted about x, clear above", {0, 1.3f, 0}, {45, 0, 0}, false},
      {"tilted about x, corner dips in", {0, 1.15f, 0}, {45, 0, 0}, true},
      // Every face axis overlaps; only an edge-edge axis shows the gap.
      {"edges apart", {0.93f, 1.04f, -0.64f}, {45, 0, 0}, false},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A trigger with a kinematic body turns every true overlap into an enter event without any
    // push-out, so the events read out the shape test directly.
    GameObject& a = box("A", {}, Vec3::one(), true, Body::Kinematic);
    a.set_euler_angles({0, 45, 0});
    GameObject& b = box("B", c.b_position);
    b.set_euler_angles(c.b_euler);
    step();
    Events expected;
    if (c.overlaps) expected = {"A:trigger_enter:B", "B:trigger_enter:A"};
    EXPECT_EQ(take(), expected);
    engine.destroy(a);
    engine.destroy(b);
    step();
  }
}

// Near the corner at 0.5 on each axis, a centre at 0.8 is 0.3 * sqrt(3) = 0.52 away, more than the
// radius 0.5, while one at 0.7 is 0.35 away, less than 0.4. In the scaled case the size of the
// largest scale counts and not its sign: the radius becomes 0.5 * 3 = 1.5, so the ball reaches
// down from 1.9 to 0.4, below the face at 0.5.
TEST_F(PhysicsTest, SpheresAgainstBoxesAndSpheres) {
  struct Case {
    const char* name;
    Vec3 position;
    float radius;
    Vec3 scale;
    bool overlaps;
  };
  // Against a unit box at the origin turned 90 degrees about z (same shape, other axes).
  const Case cases[] = {
      {"touching a face", {0.9f, 0, 0}, 0.45f, Vec3::one(), true},
      {"off a face", {1.0f, 0, 0}, 0.45f, Vec3::one(), false},
      {"near a corner, outside it", {0.8f, 0.8f, 0.8f}, 0.5f, Vec3::one(), false},
      {"at a corner", {0.7f, 0.7f, 0.7f}, 0.4f, Vec3::one(), true},
      {"centre inside", {0.1f, 0.1f, 0}, 0.05f, Vec3::one(), true},
      {"radius scaled by the largest axis", {0, 1.9f, 0}, 0.5f, {1, -3, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& b = box("Box", {}, Vec3::one(), true);
    b.set_euler_angles({0, 0, 90});
    GameObject& s = sphere("Ball", c.position, c.radius, Body::Kinematic);
    s.set_local_scale(c.scale);
    step();
    Events expected;
    if (c.overlaps) expected = {"Box:trigger_enter:Ball", "Ball:trigger_enter:Box"};
    EXPECT_EQ(take(), expected);
    engine.destroy(b);
    engine.destroy(s);
    step();
  }
  // The radii add up to 1.0, so S2 at 0.99 touches S1 and S3 at 1.01 does not.
  sphere("S1", {0, 0, 0}, 0.5f, Body::Dynamic);
  sphere("S2", {0.99f, 0, 0}, 0.5f);
  sphere("S3", {-1.01f, 0, 0}, 0.5f);
  step();
  EXPECT_EQ(take(), (Events{"S1:collision_enter:S2", "S2:collision_enter:S1"}));
}

// The turned pad reaches 0.707 along x and y. A token at (1.2, 1.2) has its nearest corner at
// (0.7, 0.7), outside the diamond though inside its bounds; at (1, 0) its left edge is at 0.5 and
// cuts the tip.
TEST_F(PhysicsTest, BoxesIn2DUseTheirTurnAboutZ) {
  GameObject& pad = box_2d("Pad", {0, 0}, {1, 1}, true);
  pad.set_euler_angles({0, 0, 45});
  GameObject& token = box_2d("Token", {1.2f, 1.2f}, {1, 1}, false, Body::Kinematic);
  box("Solid3D", {0, 0, 0}, Vec3::one(), true, Body::Kinematic);  // never meets 2D
  step();
  EXPECT_EQ(take(), Events{}) << "corner gap of the turned square";
  token.set_position({1.0f, 0, 0});
  step();
  EXPECT_EQ(take(), (Events{"Pad:trigger_enter_2d:Token", "Token:trigger_enter_2d:Pad"}));
  token.set_position({3, 0, 0});
  step();
  EXPECT_EQ(take(), (Events{"Pad:trigger_exit_2d:Token", "Token:trigger_exit_2d:Pad"}));

  // Both flags change while the two are apart, so the next overlap is a plain collision enter with
  // no trigger exit before it.
  pad.require<BoxCollider2D>().is_trigger = false;
  token.require<Rigidbody>().is_kinematic = false;
  token.set_position({0.9f, 0, 0});
  step();
  EXPECT_EQ(take(), (Events{"Pad:collision_enter_2d:Token", "Token:collision_enter_2d:Pad"}));
}

// ---- motion and contacts ----------------------------------------------------------------------

TEST_F(PhysicsTest, BodiesMoveByVelocityDragAndOptionalGravity) {
  struct Case {
    const char* name;
    bool kinematic;
    bool gravity;
    float drag;
    Vec3 expected;  // after 50 steps (1 s) from the origin with velocity (2, 0, 0)
  };
  // With drag d each step scales velocity by k = 1 / (1 + d * dt) before moving.
  float k = 1.0f / (1.0f + 0.5f * kDt);
  // Sums the discrete steps, since the closed formula for continuous drag would differ by more
  // than the tolerance. Here k = 1 / 1.01, and the sum comes to about 1.568 instead of 2.
  float dragged = 0;
  for (int i = 1, n = 50; i <= n; ++i) dragged += 2.0f * std::pow(k, static_cast<float>(i)) * kDt;
  // Velocity is raised before the position moves, so step i falls by 9.81 * i * 0.02 * 0.02. The i
  // add up to 1275, giving about 5.003, not the 4.905 of the continuous formula.
  float fallen = 0;
  for (int i = 1; i <= 50; ++i) fallen += 9.81f * kDt * static_cast<float>(i) * kDt;
  const Case cases[] = {
      {"plain velocity", false, false, 0, {2, 0, 0}},
      {"drag", false, false, 0.5f, {dragged, 0, 0}},
      {"gravity when asked", false, true, 0, {2, -fallen, 0}},
      {"kinematic stays put", true, true, 0.5f, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& o = engine.create_object("Body");
    auto& rb = o.add_component<Rigidbody>();
    rb.is_kinematic = c.kinematic;
    rb.use_gravity = c.gravity;
    rb.drag = c.drag;
    rb.velocity = {2, 0, 0};
    step(50);
    EXPECT_NEAR(o.position().x, c.expected.x, 1e-3f);
    EXPECT_NEAR(o.position().y, c.expected.y, 1e-3f);
    EXPECT_NEAR(o.position().z, c.expected.z, 1e-3f);
    engine.destroy(o);
    step();
  }
}

// The fast cart covers 20 * 0.02 = 0.4 per step, less than the wall's thickness of 1, so it cannot
// skip past the wall between two steps. It gets to 1.6 in four steps, 0.1 deep, and has to be put
// back to 1.5.
TEST_F(PhysicsTest, SolidContactStopsBodiesAtWalls) {
  struct Case {
    const char* name;
    bool sphere;
    Vec3 velocity;
  };
  const Case cases[] = {
      {"box cart", false, {5, 0, 1}},
      {"sphere cart", true, {5, 0, 1}},
      {"fast box cart", false, {20, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Wall face at x = 2; the cart's half width is 0.5.
    GameObject& wall = box("Wall", {2.5f, 0, 0}, {1, 4, 40});
    GameObject& cart = c.sphere ? sphere("Cart", {0, 0, 0}, 0.5f, Body::Dynamic)
                                : box("Cart", {0, 0, 0}, Vec3::one(), false, Body::Dynamic);
    auto& rb = cart.require<Rigidbody>();
    rb.velocity = c.velocity;
    step(50);
    EXPECT_LT(cart.position().x, 1.5f + 0.01f);
    EXPECT_GT(cart.position().x, 1.5f - 0.01f) << "pushed out, not sent flying";
    EXPECT_NEAR(rb.velocity.x, 0, 1e-4f) << "velocity into the wall is removed";
    EXPECT_NEAR(rb.velocity.z, c.velocity.z, 1e-4f) << "sliding along it is kept";
    Events got = take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "Cart:collision_enter:Wall"), 1)
        << "a resting contact stays one contact";
    // Each side gets its own view. The normal points towards the receiver, -1 in x for the cart
    // and +1 for the wall, and the cart's relative velocity is the speed it arrived with, even
    // though the contact has since removed it from the body. The wall has no body, so the cart
    // sees a null rigidbody.
    Collision hit = cart.require<Recorder>().last_collision;
    EXPECT_EQ(hit.game_object, &wall);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NEAR(hit.normal.x, -1, 1e-3f);
    EXPECT_NEAR(hit.relative_velocity.x, c.velocity.x, 1e-3f);
    EXPECT_NEAR(hit.contact_point.x, 2, 0.5f);
    Collision seen_by_wall = wall.require<Recorder>().last_collision;
    EXPECT_EQ(seen_by_wall.game_object, &cart);
    EXPECT_EQ(seen_by_wall.rigidbody, &rb);
    EXPECT_NEAR(seen_by_wall.normal.x, 1, 1e-3f);
    engine.destroy(wall);
    engine.destroy(cart);
    step();
  }
}

// ---- raycasts ---------------------------------------------------------------------------------

TEST_F(PhysicsTest, RaycastDownHitsTopFacesAndSkipsTriggers) {
  box("Ground", {0, -0.5f, 0}, {20, 1, 20});  // top at y = 0
  box("Zone", {0, 2, 0}, {4, 1, 4}, true);    // trigger above the ground
  GameObject& crate = box("Crate", {5, 0.5f, 0}, Vec3::one());
  crate.set_euler_angles({0, 30, 0});  // top face stays at y = 1
  GameObject& hidden = box("Hidden", {-5, 3, 0}, Vec3::one());
  hidden.set_active(false);
  sphere("Ball", {0, 0, 5}, 1.0f);

  struct Case {
    const char* name;
    Vec3 origin;
    float max_distance;
    bool include_triggers;
    const char* hit;  // nullptr: no hit
    float distance;
    Vec3 normal;
  };
  const Case cases[] = {
      {"ground through a trigger", {0, 5, 0}, 100, false, "Ground", 5, Vec3::up()},
      {"trigger when asked", {0, 5, 0}, 100, true, "Zone", 2.5f, Vec3::up()},
      {"too short", {0, 5, 0}, 4.9f, false, nullptr, 0, {}},
      {"turned crate top", {5.2f, 4, 0.1f}, 10, false, "Crate", 3, Vec3::up()},
      {"hidden object not hit", {-5, 6, 0}, 10, false, "Ground", 6, Vec3::up()},
      {"sphere top", {0, 3, 5}, 10, false, "Ball", 2, Vec3::up()},
      {"origin inside the ground", {0, -0.2f, 0}, 10, false, nullptr, 0, {}},
  };
  // Distances follow from the top faces: the zone's top is at 2.5, so a ray from 5 meets it after
  // 2.5 and the ground after 5, just past the limit of 4.9. A ray that starts inside a solid does
  // not hit that solid.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    bool got = c.include_triggers
                   ? engine.physics().raycast(c.origin, {0, -1, 0}, c.max_distance, hit, true)
                   : engine.physics().raycast_down(c.origin, c.max_distance, hit);
    // Stops the test on a mismatch, because the checks below read hit.collider, which is
    // meaningful only after a hit.
    ASSERT_EQ(got, c.hit != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.collider->game_object().name(), c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    EXPECT_NEAR(hit.point.y, c.origin.y - c.distance, 1e-4f);
    EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f);
    EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f);
    EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-4f);
  }
  RaycastHit side;
  ASSERT_TRUE(engine.physics().raycast({-3, 0.5f, 5}, {1, 0, 0}, 10, side));
  EXPECT_EQ(side.collider->game_object().name(), "Ball");
  // The ray passes 0.5 above the ball's centre, so it enters sqrt(1 - 0.25) = 0.866 before the
  // centre line, at a distance of about 2.134. At that height it clears the ground, whose top is
  // at 0.
  EXPECT_NEAR(side.distance, 3 - std::sqrt(1 - 0.25f), 1e-4f);
  RaycastHit none;
  EXPECT_FALSE(engine.physics().raycast({0, 5, 0}, {}, 10, none)) << "no direction, no ray";
}

// ---- broad phase and steady state -------------------------------------------------------------

TEST_F(PhysicsTest, BroadPhaseFindsExactlyTheNaivePairs) {
  for (std::uint64_t seed : {1u, 2u, 3u, 7u, 42u}) {
    SCOPED_TRACE(seed);
    Random rng(seed);
    std::vector<GameObject*> made;
    for (int i = 0; i < 250; ++i) {
      // About one object in five hangs under a random earlier one, which brings in nested
      // transforms and shared bodies. The index relies on the integer range leaving out its upper
      // end.
      GameObject* parent =
          made.empty() || rng.value() < 0.8f
              ? nullptr
              : made[static_cast<std::size_t>(rng.range(0, static_cast<int>(made.size())))];
      GameObject& o = engine.create_object("O", parent);
      // Half on an integer grid with unit sizes, so many boxes just touch.
      bool grid = rng.value() < 0.5f;
      Vec3 p = grid
                   ? Vec3{static_cast<float>(rng.range(0, 12)), static_cast<float>(rng.range(0, 3)),
                          static_cast<float>(rng.range(0, 12))}
                   : Vec3{rng.range(0.0f, 12.0f), rng.range(0.0f, 3.0f), rng.range(0.0f, 12.0f)};
      o.set_position(p);
      if (!grid) o.set_euler_angles({rng.range(0.0f, 360.0f), rng.range(0.0f, 360.0f), 0});
      if (!grid) o.set_local_scale({rng.range(0.3f, 2.0f), rng.range(0.3f, 2.0f), 1});
      int kind = rng.range(0, 3);
      if (kind == 0) {
        o.add_component<BoxCollider>().size =
            grid ? Vec3::one() : Vec3{rng.range(0.1f, 2.0f), 1, 1};
      } else if (kind == 1) {
        o.add_component<SphereCollider>().radius = grid ? 0.5f : rng.range(0.1f, 1.0f);
      } else {
        o.add_component<BoxCollider2D>();
      }
      if (rng.value() < 0.2f)
        o.add_component<Rigidbody>().velocity = {rng.range(-5.0f, 5.0f), 0, 0};
      made.push_back(&o);
    }
    std::vector<ColliderPair> fast, naive;
    for (int round = 0; round < 3; ++round) {
      // The pair searches are called here outside a physics step, so the bounds have to be brought
      // up to date with the new positions first.
      engine.physics().refresh_bounds();
      engine.physics().broad_phase_pairs(fast);
      engine.physics().naive_pairs(naive);
      // Keeps the comparison from passing on empty lists. The equality below also covers order, so
      // both searches must list the pairs in the same sequence.
      EXPECT_GT(naive.size(), 50u);
      EXPECT_EQ(fast, naive);
      step(10);  // bodies move; the comparison holds for the new layout too
    }
    // Only roots are destroyed; their children go with them, and destroying those as well would
    // handle them twice.
    for (GameObject* o : made) {
      if (!o->parent()) engine.destroy(*o);
    }
    step();
  }
}

// Slabs: long boxes that all overlap along their length and touch on no other axis (some
// crossed by a cube), alone and with far-off specks that make the length look like the widest
// spread; the sweep that gives way to another axis finds the same pairs.
TEST_F(PhysicsTest, SlabsOverlappingOnOneAxisFindExactlyTheNaivePairs) {
  constexpr int n = 400;
  struct Layout {
    const char* name;
    bool specks;
  };
  for (const Layout& layout : {Layout{"slabs", false}, Layout{"slabs and specks", true}}) {
    SCOPED_TRACE(layout.name);
    std::vector<GameObject*> made;
    for (int i = 0; i < n; ++i) {
      const float f = static_cast<float>(i);
      // Each slab is 2410 long and the centres span just 1197, so every slab overlaps every other
      // in x. In z they are 1 thick and 2 apart, which leaves gaps of 1.
      made.push_back(&box("Slab", {3 * f, 0, 2 * f}, {6.0f * n + 10, 1, 1}, i % 3 == 0, Body::Kinematic));
      // A cross covers z from 2f + 0.25 to 2f + 1.75 and so bridges the gap between slab f and the
      // next. Eight crosses with two slabs each make the 16 pairs expected below, including solid
      // kinematic ones that would raise no events.
      if (i % 50 == 0) made.push_back(&box("Cross", {3 * f, 0, 2 * f + 1}, {1, 1, 1.5f}, false, Body::Kinematic));
      if (layout.specks) {
        // The first speck is at x = 40000, well past the slabs, and the others are 40000 apart, so
        // they stretch the spread in x without adding a pair.
        made.push_back(&box("Speck", {100.0f * n * (f + 1), 0, -5 - 2 * f}, {0.01f, 0.01f, 0.01f}));
      }
    }
    std::vector<ColliderPair> fast, naive;
    for (int round = 0; round < 3; ++round) {
      engine.physics().refresh_bounds();
      engine.physics().broad_phase_pairs(fast);
      engine.physics().naive_pairs(naive);
      EXPECT_EQ(naive.size(), 16u);
      EXPECT_EQ(fast, naive);
      step();
    }
    for (GameObject* o : made) engine.destroy(*o);
    step();
  }
}

// Colliders piled on one point would pair every one with every other (500 give 124,750
// pairs): the pairs kept stop at the bound, with one error line however many steps.
TEST_F(PhysicsTest, PiledUpCollidersAreBoundedAndReported) {
  // Triggers with kinematic bodies, so each of the 124,750 pairs is entitled to events and the
  // count meets the bound instead of being thinned out by the event rules.
  for (int i = 0; i < 500; ++i) box("Pile" + std::to_string(i), {0, 0, 0}, Vec3::one(), true, Body::Kinematic);
  step(3);
  EXPECT_EQ(engine.physics().contact_count(), Physics::kMaxPairs);
  int lines = 0;
  for (const auto& l : engine.log().lines()) {
    // Compared as a whole, with the bound written out as a number, so a change to the limit or to
    // the wording has to be made here too.
    if (l.text == "physics: more than 65536 overlapping collider pairs; the pairs past that raise no "
                  "events") {
      ++lines;
    }
  }
  EXPECT_EQ(lines, 1);
}

TEST_F(PhysicsTest, StepAllocatesNothingInSteadyState) {
  // Carts shuttle through trigger zones and against a wall: enters, exits and contacts.
  for (int i = 0; i < 40; ++i) {
    box("Zone", {static_cast<float>(i % 10) * 2, 0, static_cast<float>(i / 10) * 2}, Vec3::one(),
        true);
  }
  box("Wall", {21, 0, 3}, {1, 2, 10});
  std::vector<Rigidbody*> carts;
  for (int i = 0; i < 8; ++i) {
    // Kinematic carts take the even z rows, where the zones are. Dynamic carts take the odd rows,
    // pass between the zones (0.75 to 1.25 lies in the gap from 0.5 to 1.5) and meet only the
    // wall.
    GameObject& cart = box("Cart", {0, 0, static_cast<float>(i)}, {0.5f, 0.5f, 0.5f}, false,
                           i % 2 ? Body::Dynamic : Body::Kinematic);
    carts.push_back(&cart.require<Rigidbody>());
  }
  std::vector<Recorder*> recorders;
  // Every object in this scene was made by box() and therefore has a Recorder. One added without
  // it would break the require call.
  for (auto& o : engine.active_scene_object().objects()) {
    Recorder* r = &o->require<Recorder>();
    r->out = nullptr;  // the strings would be the test's allocations, not the step's
    recorders.push_back(r);
  }
  auto calls = [&] {
    int n = 0;
    for (Recorder* r : recorders) n += r->calls;
    return n;
  };
  auto drive = [&](int frames) {
    for (int f = 0; f < frames; ++f) {
      for (std::size_t i = 0; i < carts.size(); ++i) {
        GameObject& o = carts[i]->game_object();
        if (carts[i]->is_kinematic) {
          float x = std::fmod(static_cast<float>(f) * 0.07f + static_cast<float>(i), 22.0f);
          o.set_position({x, 0, o.position().z});
        } else {
          carts[i]->velocity = {4, 0, 0};
        }
      }
      // Steps the physics alone, so allocations made by the rest of an engine frame do not enter
      // the count.
      engine.physics().step(kDt);
      for (Rigidbody* rb : carts) {
        // A dynamic cart stopped by the wall starts over.
        if (!rb->is_kinematic && rb->velocity.x < 1) {
          rb->game_object().set_position({0, 0, rb->game_object().position().z});
        }
      }
    }
  };
  // Warm-up that lets the buffers grow to their working size. A kinematic lap takes 22 / 0.07,
  // about 314 frames, and a dynamic run to the wall about 253, so 1200 frames go through the whole
  // pattern several times before counting starts.
  drive(1200);
  int before = calls();
  test_support::AllocationScope scope;
  drive(1200);
  EXPECT_EQ(scope.count(), 0u);
  // Guards against an empty success: zero allocations would prove little if no hooks had been
  // called during the measured run.
  EXPECT_GT(calls() - before, 200) << "the carts did enter and leave things";
  EXPECT_GT(engine.physics().collider_count(), 40u);
}

}  // namespace
}  // namespace engine
