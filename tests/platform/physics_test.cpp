#include "platform/physics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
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

constexpr float kDt = 0.02f;

// Writes "<receiver>:<event>:<other>" for every physics hook it gets.
class Recorder : public Component {
 public:
  std::vector<std::string>* out = nullptr;
  int calls = 0;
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

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.step(kDt);
  }
  void add_body(GameObject& o, Body body) {
    if (body == Body::None) return;
    o.add_component<Rigidbody>().is_kinematic = body == Body::Kinematic;
  }
  Recorder& record(GameObject& o) {
    auto& r = o.add_component<Recorder>();
    r.out = &events;
    return r;
  }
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
    b.set_position({10, 0, 0});
    step();
    EXPECT_EQ(take(), exit);
    engine.destroy(a);
    engine.destroy(b);
    step();
    take();
  }
}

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
    std::size_t mark = engine.log().mark();
    cart.set_position({0, 0, 0});
    step();
    EXPECT_EQ(take(), c.expected);
    EXPECT_EQ(engine.log().contains_since(mark, "boom"), c.act == Wrecker::Act::Throw);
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
  sphere("S1", {0, 0, 0}, 0.5f, Body::Dynamic);
  sphere("S2", {0.99f, 0, 0}, 0.5f);
  sphere("S3", {-1.01f, 0, 0}, 0.5f);
  step();
  EXPECT_EQ(take(), (Events{"S1:collision_enter:S2", "S2:collision_enter:S1"}));
}

// A trigger pair gets a yes/no test of its own (no contact); it must answer as the full test
// that a collision pair gets. Two engines hold the same two shapes: in one they are a trigger
// pair, in the other a collision pair, and after a step both hold the pair or neither does.
// A third makes the trigger pair anew each time, against shapes kept from step to step.
class TwinPair {
 public:
  enum class Shape { Box, Sphere };
  TwinPair(Shape a, Shape b) : shapes_{a, b} {
    build(trigger_, true, objects_[0], colliders_[0]);
    build(collision_, false, objects_[1], colliders_[1]);
  }
  struct Pose {
    Vec3 parent_position, parent_euler, parent_scale{1, 1, 1};
    Vec3 position, euler, scale{1, 1, 1};
    Vec3 size{1, 1, 1};  // box size, or x as the sphere radius
    Vec3 center{};
  };
  void place(const Pose& a, const Pose& b) {
    for (int e = 0; e < 2; ++e) place(objects_[e], colliders_[e], a, b);
  }
  // Whether each engine finds the pair at the poses given.
  bool full(const Pose& a, const Pose& b) {
    place(a, b);
    collision_.physics().step(0.0f);
    return collision_.physics().contact_count() == 1;
  }
  bool yes_no(const Pose& a, const Pose& b) {
    place(a, b);
    trigger_.physics().step(0.0f);
    return trigger_.physics().contact_count() == 1;
  }
  // The trigger pair made anew at the poses: no shape kept from an earlier step.
  bool fresh(const Pose& a, const Pose& b) {
    GameObject* objects[2];
    Collider* colliders[2];
    build(fresh_, true, objects, colliders);
    place(objects, colliders, a, b);
    fresh_.physics().step(0.0f);
    const bool found = fresh_.physics().contact_count() == 1;
    for (GameObject* o : objects) fresh_.destroy_immediate(*o->parent());
    return found;
  }

 private:
  void build(Engine& engine, bool trigger, GameObject* (&objects)[2], Collider* (&colliders)[2]) {
    for (int side = 0; side < 2; ++side) {
      GameObject& parent = engine.create_object(side == 0 ? "PA" : "PB");
      GameObject& o = engine.create_object(side == 0 ? "A" : "B", &parent);
      if (shapes_[side] == Shape::Box) {
        colliders[side] = &o.add_component<BoxCollider>();
      } else {
        colliders[side] = &o.add_component<SphereCollider>();
      }
      objects[side] = &o;
      if (side == 0) {
        // A trigger pair needs a body; a collision pair a moving one.
        o.add_component<Rigidbody>().is_kinematic = trigger;
        colliders[side]->is_trigger = trigger;
      }
    }
  }
  static void place(GameObject* (&objects)[2], Collider* (&colliders)[2], const Pose& a,
                    const Pose& b) {
    for (int side = 0; side < 2; ++side) {
      const Pose& pose = side == 0 ? a : b;
      GameObject& o = *objects[side];
      o.parent()->set_local_position(pose.parent_position);
      o.parent()->set_local_euler_angles(pose.parent_euler);
      o.parent()->set_local_scale(pose.parent_scale);
      o.set_local_position(pose.position);
      o.set_local_euler_angles(pose.euler);
      o.set_local_scale(pose.scale);
      if (auto* box = dynamic_cast<BoxCollider*>(colliders[side])) {
        box->size = pose.size;
        box->center = pose.center;
      } else {
        auto& sphere = static_cast<SphereCollider&>(*colliders[side]);
        sphere.radius = pose.size.x;
        sphere.center = pose.center;
      }
    }
    objects[0]->require<Rigidbody>().velocity = {};
  }

  Shape shapes_[2];
  Engine trigger_;
  Engine collision_;
  Engine fresh_;
  GameObject* objects_[2][2] = {};  // in trigger_, in collision_
  Collider* colliders_[2][2] = {};
};

TEST(PhysicsNarrowPhase, TriggerYesNoAnswersAsTheFullTest) {
  using Shape = TwinPair::Shape;
  struct Combo {
    const char* name;
    Shape a, b;
  };
  const Combo combos[] = {{"box-box", Shape::Box, Shape::Box},
                          {"sphere-box", Shape::Sphere, Shape::Box},
                          {"box-sphere", Shape::Box, Shape::Sphere},
                          {"sphere-sphere", Shape::Sphere, Shape::Sphere}};
  Random rng(20261224);
  // Turns that meet the edge cases: none, about y only (shared up axes), quarter turns
  // (exactly parallel edges), a hair off parallel, and anything.
  auto turn = [&rng](int style) -> Vec3 {
    switch (style) {
      case 0: return {};
      case 1: return {0, rng.range(0.0f, 360.0f), 0};
      case 2:
        return {90.0f * static_cast<float>(rng.range(0, 4)), 90.0f * static_cast<float>(rng.range(0, 4)),
                90.0f * static_cast<float>(rng.range(0, 4))};
      case 3: return {rng.range(-0.05f, 0.05f), rng.range(-0.05f, 0.05f), rng.range(-0.05f, 0.05f)};
      default: return {rng.range(0.0f, 360.0f), rng.range(0.0f, 360.0f), rng.range(0.0f, 360.0f)};
    }
  };
  auto pose = [&](int style) {
    TwinPair::Pose p;
    if (rng.value() < 0.5f) {
      p.parent_position = {rng.range(-3.0f, 3.0f), rng.range(-3.0f, 3.0f), rng.range(-3.0f, 3.0f)};
      p.parent_euler = turn(style);
      const float s = rng.range(0.5f, 2.0f);  // uniform, so that boxes stay boxes
      p.parent_scale = {s, s, s};
    }
    p.euler = turn(style);
    p.size = {rng.range(0.05f, 3.0f), rng.range(0.05f, 3.0f), rng.range(0.05f, 3.0f)};
    if (rng.value() < 0.2f) p.size.y = 0;  // flat
    if (rng.value() < 0.3f) p.scale = {rng.range(-2.0f, 2.0f), rng.range(0.2f, 2.0f), 1};
    if (rng.value() < 0.3f) p.center = {rng.range(-1.0f, 1.0f), 0, rng.range(-1.0f, 1.0f)};
    return p;
  };
  for (const Combo& combo : combos) {
    SCOPED_TRACE(combo.name);
    TwinPair twin(combo.a, combo.b);
    int checked = 0, hits = 0;
    for (int n = 0; n < 1500; ++n) {
      const int style = rng.range(0, 5);
      TwinPair::Pose a = pose(style);
      TwinPair::Pose b = pose(rng.value() < 0.7f ? style : rng.range(0, 5));
      if (rng.value() < 0.8f) {  // mostly from the same place, so that the line starts nested
        b.parent_position = a.parent_position;
        b.parent_euler = a.parent_euler;
        b.parent_scale = a.parent_scale;
        b.position = a.position;
      }
      // Along a random line from where b sits nested in a (or a in b) out to clear of it,
      // halve the way to the last step where the full test still finds the pair: the
      // touching poses, down to neighbouring floats.
      const Vec3 dir = Vec3{rng.range(-1.0f, 1.0f), rng.range(-1.0f, 1.0f), rng.range(-1.0f, 1.0f)}.normalized();
      const Vec3 start = b.position;
      auto at = [&](float s) {
        TwinPair::Pose moved = b;
        moved.position = start + dir * s;
        return moved;
      };
      float in = 0, out = 40;
      if (!twin.full(a, at(in)) || twin.full(a, at(out))) continue;
      for (int i = 0; i < 60 && std::nextafter(in, out) != out; ++i) {
        const float mid = 0.5f * (in + out);
        (twin.full(a, at(mid)) ? in : out) = mid;
      }
      std::vector<float> offsets = {0, in, out, rng.range(0.0f, out), 0.5f * in};
      for (int k = 1; k <= 4; ++k) {
        offsets.push_back(in - static_cast<float>(k) * (out - in));
        offsets.push_back(out + static_cast<float>(k) * (out - in));
      }
      for (float s : offsets) {
        const bool expected = twin.full(a, at(s));
        ASSERT_EQ(twin.yes_no(a, at(s)), expected) << "case " << n << " at " << s;
        ASSERT_EQ(twin.fresh(a, at(s)), expected) << "case " << n << " at " << s;
        ++checked;
        hits += expected;
      }
    }
    EXPECT_GT(checked, 10000);
    EXPECT_GT(hits, checked / 4);
    EXPECT_LT(hits, checked * 3 / 4);
  }
}

// The sphere tests are shared by both kinds of pair; a few fixed poses to read.
TEST(PhysicsNarrowPhase, SphereAndBoxPosesAnswerTheSameForBothKinds) {
  using Shape = TwinPair::Shape;
  struct Case {
    const char* name;
    Vec3 sphere_position;
    float radius;
    bool overlaps;
  };
  // Against a unit box at the origin turned 45 degrees about y.
  const Case cases[] = {
      {"centre inside", {0.1f, 0, 0}, 0.1f, true},
      {"touching a face", {0.0f, 0.9f, 0}, 0.4f, true},
      {"clear of a face", {0.0f, 1.0f, 0}, 0.4f, false},
      {"in the corner gap of the turned box", {0.75f, 0, 0.75f}, 0.3f, false},
      {"into the turned box's tip", {0.95f, 0, 0}, 0.3f, true},
  };
  TwinPair twin(Shape::Box, Shape::Sphere);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwinPair::Pose box, ball;
    box.euler = {0, 45, 0};
    ball.position = c.sphere_position;
    ball.size = {c.radius, 0, 0};
    EXPECT_EQ(twin.full(box, ball), c.overlaps);
    EXPECT_EQ(twin.yes_no(box, ball), c.overlaps);
  }
}

// A collider keeps what its walk up the parents found below the root while those objects
// keep their local transforms. Chains of 1 to 6 objects (past 4 nothing is kept) take random
// changes at any one link, the collider's centre and size, or the whole chain moved under
// another root, each step; a chain built anew at the same transforms must meet a ground slab
// exactly when the kept one does.
TEST(PhysicsWorldFrame, KeptChainsAnswerAsChainsBuiltAnew) {
  struct Link {
    Vec3 position, euler, scale{1, 1, 1};
  };
  Random rng(4242);
  auto random_link = [&rng] {
    Link l;
    l.position = {rng.range(-1.0f, 1.0f), rng.range(-0.6f, 0.6f), rng.range(-1.0f, 1.0f)};
    if (rng.value() < 0.7f) l.euler = {rng.range(0.0f, 40.0f), rng.range(0.0f, 360.0f), 0};
    if (rng.value() < 0.3f) l.scale = {rng.range(0.5f, 1.5f), rng.range(0.5f, 1.5f), 1};
    return l;
  };
  auto build = [](Engine& engine, const std::vector<Link>& links, Vec3 center, Vec3 size) {
    GameObject* o = nullptr;
    for (const Link& l : links) {
      o = &engine.create_object("Link", o);
      o->set_local_position(l.position);
      o->set_local_euler_angles(l.euler);
      o->set_local_scale(l.scale);
    }
    auto& box = o->add_component<BoxCollider>();
    box.center = center;
    box.size = size;
    box.is_trigger = true;
    return o;
  };
  for (int depth = 1; depth <= 6; ++depth) {
    SCOPED_TRACE(depth);
    Engine kept, anew;
    for (Engine* e : {&kept, &anew}) {
      auto& ground = e->create_object("Ground").add_component<BoxCollider>();
      ground.size = {50, 0.2f, 50};
    }
    std::vector<Link> links(static_cast<std::size_t>(depth));
    for (Link& l : links) l = random_link();
    Vec3 center{}, size{0.6f, 0.4f, 1.2f};
    GameObject* leaf = build(kept, links, center, size);
    GameObject* root = leaf;
    while (root->parent()) root = root->parent();
    root->add_component<Rigidbody>().is_kinematic = true;
    int hits = 0;
    for (int round = 0; round < 1500; ++round) {
      const int what = rng.range(0, depth + 3);
      if (what < depth) {  // one part of one link, the root most often as a cart's
        const std::size_t k = rng.value() < 0.5f ? 0 : static_cast<std::size_t>(what);
        const Link l = random_link();
        switch (rng.range(0, 3)) {
          case 0: links[k].position = l.position; break;
          case 1: links[k].euler = l.euler; break;
          default: links[k].scale = l.scale; break;
        }
      } else if (what == depth) {
        center = {rng.range(-0.3f, 0.3f), rng.range(-0.3f, 0.3f), 0};
      } else if (what == depth + 1) {
        size = {rng.range(0.2f, 1.5f), rng.range(0.2f, 1.0f), rng.range(0.2f, 1.5f)};
      } else if (depth > 1) {  // the same chain under a new root
        GameObject* below_root = leaf;
        while (below_root->parent() != root) below_root = below_root->parent();
        GameObject& new_root = kept.create_object("NewRoot");
        new_root.add_component<Rigidbody>().is_kinematic = true;
        below_root->set_parent(&new_root, false);
        kept.destroy_immediate(*root);
        root = &new_root;
      }
      // Lay the kept chain out as the links say, root first.
      std::vector<GameObject*> chain;
      for (GameObject* g = leaf; g; g = g->parent()) chain.push_back(g);
      std::reverse(chain.begin(), chain.end());
      for (std::size_t k = 0; k < chain.size(); ++k) {
        chain[k]->set_local_position(links[k].position);
        chain[k]->set_local_euler_angles(links[k].euler);
        chain[k]->set_local_scale(links[k].scale);
      }
      auto& box = leaf->require<BoxCollider>();
      box.center = center;
      box.size = size;
      kept.physics().step(0.0f);

      GameObject* fresh = build(anew, links, center, size);
      GameObject* fresh_root = fresh;
      while (fresh_root->parent()) fresh_root = fresh_root->parent();
      fresh_root->add_component<Rigidbody>().is_kinematic = true;
      anew.physics().step(0.0f);
      const bool expected = anew.physics().contact_count() == 1;
      anew.destroy_immediate(*fresh_root);
      ASSERT_EQ(kept.physics().contact_count() == 1, expected) << "round " << round;
      hits += expected;
    }
    EXPECT_GT(hits, 200);
    EXPECT_LT(hits, 1300);
  }
}

// Shapes are worked out in one walk up the parents; the values must be the ones the
// object's own functions give, to the bit.
TEST(PhysicsWorldFrame, MatchesTheObjectsOwnTransformToTheBit) {
  Engine engine;
  Random rng(77);
  auto bits = [](Vec3 v) {
    return std::array<std::uint32_t, 3>{std::bit_cast<std::uint32_t>(v.x),
                                        std::bit_cast<std::uint32_t>(v.y),
                                        std::bit_cast<std::uint32_t>(v.z)};
  };
  auto quat_bits = [](Quat q) {
    return std::array<std::uint32_t, 4>{
        std::bit_cast<std::uint32_t>(q.x), std::bit_cast<std::uint32_t>(q.y),
        std::bit_cast<std::uint32_t>(q.z), std::bit_cast<std::uint32_t>(q.w)};
  };
  // Chains of 1 to 40 objects: past 32 the walk hands over to the object's functions.
  for (int chain : {1, 2, 3, 5, 8, 31, 32, 33, 40}) {
    SCOPED_TRACE(chain);
    GameObject* o = nullptr;
    for (int i = 0; i < chain; ++i) {
      o = &engine.create_object("Link", o);
      o->set_local_position({rng.range(-5.0f, 5.0f), rng.range(-5.0f, 5.0f), rng.range(-5.0f, 5.0f)});
      o->set_local_euler_angles({rng.range(0.0f, 360.0f), rng.range(0.0f, 360.0f), rng.range(0.0f, 360.0f)});
      if (rng.value() < 0.5f) o->set_local_scale({rng.range(-2.0f, 2.0f), rng.range(0.0f, 2.0f), 1.5f});
      const Vec3 local{rng.range(-1.0f, 1.0f), rng.range(-1.0f, 1.0f), 0};
      const WorldFrame f = world_frame(*o, local);
      EXPECT_EQ(bits(f.point), bits(o->transform_point(local)));
      EXPECT_EQ(quat_bits(f.rotation), quat_bits(o->rotation()));
      EXPECT_EQ(bits(f.scale), bits(o->lossy_scale()));
      EXPECT_EQ(bits(f.axis[0]), bits(o->right()));
      EXPECT_EQ(bits(f.axis[1]), bits(o->up()));
      EXPECT_EQ(bits(f.axis[2]), bits(o->forward()));
    }
  }
}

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
  float dragged = 0;
  for (int i = 1, n = 50; i <= n; ++i) dragged += 2.0f * std::pow(k, static_cast<float>(i)) * kDt;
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    bool got = c.include_triggers
                   ? engine.physics().raycast(c.origin, {0, -1, 0}, c.max_distance, hit, true)
                   : engine.physics().raycast_down(c.origin, c.max_distance, hit);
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
      engine.physics().refresh_bounds();
      engine.physics().broad_phase_pairs(fast);
      engine.physics().naive_pairs(naive);
      EXPECT_GT(naive.size(), 50u);
      EXPECT_EQ(fast, naive);
      step(10);  // bodies move; the comparison holds for the new layout too
    }
    for (GameObject* o : made) {
      if (!o->parent()) engine.destroy(*o);
    }
    step();
  }
}

// Colliders piled on one point would pair every one with every other (500 give 124,750
// pairs): the pairs kept stop at the bound, with one error line however many steps.
TEST_F(PhysicsTest, PiledUpCollidersAreBoundedAndReported) {
  for (int i = 0; i < 500; ++i) box("Pile" + std::to_string(i), {0, 0, 0}, Vec3::one(), true, Body::Kinematic);
  step(3);
  EXPECT_EQ(engine.physics().contact_count(), Physics::kMaxPairs);
  int lines = 0;
  for (const auto& l : engine.log().lines()) {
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
    GameObject& cart = box("Cart", {0, 0, static_cast<float>(i)}, {0.5f, 0.5f, 0.5f}, false,
                           i % 2 ? Body::Dynamic : Body::Kinematic);
    carts.push_back(&cart.require<Rigidbody>());
  }
  std::vector<Recorder*> recorders;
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
      engine.physics().step(kDt);
      for (Rigidbody* rb : carts) {
        // A dynamic cart stopped by the wall starts over.
        if (!rb->is_kinematic && rb->velocity.x < 1) {
          rb->game_object().set_position({0, 0, rb->game_object().position().z});
        }
      }
    }
  };
  drive(1200);
  int before = calls();
  test_support::AllocationScope scope;
  drive(1200);
  EXPECT_EQ(scope.count(), 0u);
  EXPECT_GT(calls() - before, 200) << "the carts did enter and leave things";
  EXPECT_GT(engine.physics().collider_count(), 40u);
}

}  // namespace
}  // namespace engine
