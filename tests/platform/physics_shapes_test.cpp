// The shapes the physics step keeps and the yes/no test trigger pairs get, against shapes
// and tests worked out anew.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/prefs.hpp"  // Engine's default Prefs argument needs the full type
#include "platform/rigidbody.hpp"

namespace engine {
namespace {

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

// Two parts of a cart (trigger boxes with bodies of their own, as a cart's sacks) keep their
// answer while they ride along; whatever could change it (a part moved or turned on the cart,
// a size, the cart's scale) works it out again. Each step is checked against the same two
// parts made anew, which keep nothing.
TEST(PhysicsRidingParts, AnswerAsPartsMadeAnew) {
  struct Cart {
    Vec3 position{0, 0, 400}, euler{}, scale{1, 1, 1};
    Vec3 part_position[2] = {{-0.3f, 0.5f, 0}, {0.3f, 0.5f, 0}};
    Vec3 part_euler[2] = {};
    Vec3 size[2] = {{0.7f, 0.5f, 0.5f}, {0.7f, 0.5f, 0.5f}};
  };
  struct Parts {
    GameObject* root;
    GameObject* part[2];
    BoxCollider* box[2];
  };
  auto make = [](Engine& e) {
    Parts p{&e.create_object("Cart"), {}, {}};
    for (int k = 0; k < 2; ++k) {
      p.part[k] = &e.create_object(k == 0 ? "A" : "B", p.root);
      p.box[k] = &p.part[k]->add_component<BoxCollider>();
      p.box[k]->is_trigger = true;
      p.part[k]->add_component<Rigidbody>().is_kinematic = true;
    }
    return p;
  };
  auto place = [](Parts& p, const Cart& c) {
    p.root->set_local_position(c.position);
    p.root->set_local_euler_angles(c.euler);
    p.root->set_local_scale(c.scale);
    for (int k = 0; k < 2; ++k) {
      p.part[k]->set_local_position(c.part_position[k]);
      p.part[k]->set_local_euler_angles(c.part_euler[k]);
      p.box[k]->size = c.size[k];
    }
  };
  Engine riding;
  Engine anew;
  Parts kept = make(riding);
  std::mt19937 rng(11);
  auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto one_in = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng) == 0; };
  Cart c;
  int changes = 0;
  bool last = false;
  for (int step = 0; step < 6000; ++step) {
    // The cart drives and turns every step.
    c.position += Vec3{uniform(-0.2f, 0.2f), 0, uniform(0, 0.3f)};
    c.euler.y += uniform(-3, 3);
    const int k = one_in(2) ? 0 : 1;
    if (one_in(8)) c.part_position[k].x = uniform(-0.9f, 0.9f);
    if (one_in(30)) c.part_euler[k] = {0, uniform(-60, 60), uniform(-20, 20)};
    if (one_in(30)) c.size[k] = {uniform(0.2f, 1.2f), 0.5f, 0.5f};
    if (one_in(40)) c.scale = {uniform(0.5f, 2), uniform(0.5f, 2), uniform(0.5f, 2)};
    if (one_in(60)) {
      // Face to face: the answer turns on the rounding of where the cart is.
      for (int side = 0; side < 2; ++side) {
        c.part_position[side].x = side == 0 ? -0.35f : 0.35f;
        c.part_euler[side] = {};
        c.size[side] = {0.7f, 0.5f, 0.5f};
      }
    }
    place(kept, c);
    riding.physics().step(0.02f);
    const bool answer = riding.physics().contact_count() == 1;

    Parts fresh = make(anew);
    place(fresh, c);
    anew.physics().step(0.02f);
    EXPECT_EQ(answer, anew.physics().contact_count() == 1) << "step " << step;
    anew.destroy_immediate(*fresh.root);
    anew.physics().step(0.02f);  // the fresh pair leaves with its objects

    if (answer != last) ++changes;
    last = answer;
  }
  EXPECT_GT(changes, 100);  // the parts met and parted often
}

}  // namespace
}  // namespace engine
