#pragma once
// Physics, only as much as the game needs: bodies that move by velocity, overlap events,
// a minimal solid push-out, and raycasts.
//
// Each fixed step (Physics::step, after every fixed_update):
//   1. Enabled, non-kinematic bodies move: velocity += gravity * dt (when use_gravity),
//      velocity *= 1 / (1 + drag * dt) (never flips sign, stable for any dt),
//      position += velocity * dt. Kinematic bodies are left where scripts put them.
//   2. World shapes are rebuilt from the transforms, so any movement (scripts, tweens, the
//      scenario runner setting positions) is seen. Overlapping pairs are found: a
//      sweep-and-prune broad phase over world AABBs, then exact tests (OBB-OBB by 15 axes,
//      sphere-OBB, sphere-sphere; 2D rectangles by 4 axes). 3D and 2D never meet. Trigger
//      pairs need no contact: theirs is a yes/no test that answers as the full one does,
//      kept from step to step while it cannot have changed (see Answer).
//   3. Solid push-out: for each colliding pair (below) the non-kinematic body or bodies are
//      moved out along the least-overlap axis (two such bodies share it half and half),
//      leaving 5 mm of overlap so that a resting contact stays one contact, and the velocity
//      component into the contact is removed. No bounce, friction, mass or rotation.
//   4. The pair set is compared with the previous step's; exit events, then enter events,
//      each in order of the pair's registration ids (lower id first), are delivered once
//      the whole detection is done.
//
// Event rules:
//   - Body of a collider: the nearest enabled Rigidbody on its object or up the parent
//     chain ("attached rigidbody"); 2D colliders use the same Rigidbody. Colliders of one
//     body never pair with each other.
//   - TRIGGER events (on_trigger_enter/exit[_2d]): at least one collider is a trigger and
//     at least one side has a body (kinematic counts).
//   - COLLISION events (on_collision_enter/exit[_2d]): neither is a trigger and at least one
//     side has a non-kinematic body.
//   - Otherwise (e.g. two colliders without a body) no events. If a pair's kind changes while
//     it overlaps (a trigger flag, a body added), it exits as the old kind and enters anew.
//   - Each side's hook goes to every component of its collider's object, then of its body's
//     object when that is another object, enabled or not, each inside Engine::guard. Side A
//     (lower id) first. Trigger hooks get the OTHER collider; collision hooks a Collision
//     about the other side.
//   - Only colliders enabled on active objects take part. A collider that is disabled,
//     hidden or destroyed drops its pairs silently: no exit event (the object is gone from
//     the game's point of view, and its scripts may no longer be valid to call).
//   - During delivery, an event whose collider has left (hidden or destroyed by an earlier
//     hook) is skipped, as is any destroyed receiving component.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/math.hpp"

namespace engine {

class Engine;
class GameObject;
class Collider;
class BoxCollider;
class Collider2D;
class Rigidbody;

struct RaycastHit {
  Vec3 point{};                  ///< World point hit, metres.
  Vec3 normal{};                 ///< Unit surface normal at the point.
  float distance = 0;            ///< From the ray origin, metres.
  Collider* collider = nullptr;  ///< The collider hit; valid until it is destroyed.
};

/// An object's world transform, worked out in one walk up its parents.
struct WorldFrame {
  Vec3 point{};     ///< The local point given, in world space.
  Quat rotation{};  ///< World rotation.
  Vec3 scale{};     ///< Lossy scale.
  Vec3 axis[3]{};   ///< World right, up and forward.
};
/// The same values, to the bit, as object.transform_point(local), rotation(), lossy_scale(),
/// right(), up() and forward(), which walk the parents once each.
WorldFrame world_frame(const GameObject& object, Vec3 local);

/// Two colliders whose world AABBs overlap, by registration id, `a < b`.
struct ColliderPair {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  friend constexpr bool operator==(ColliderPair, ColliderPair) = default;
  friend constexpr bool operator<(ColliderPair x, ColliderPair y) {
    return x.a != y.a ? x.a < y.a : x.b < y.b;
  }
};

class Physics {
 public:
  /// At most this many overlapping collider pairs are kept in a step; a scene that piles
  /// more colliders on one another gets one error line (not again until a step is under the
  /// bound) and the pairs past the bound raise no events, instead of taking all memory and
  /// time.
  static constexpr std::size_t kMaxPairs = 65536;

  /// Lives as long as `engine`, which owns it.
  explicit Physics(Engine& engine);
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;
  ~Physics();

  /// One fixed step of `dt` seconds: moves bodies, finds overlaps, delivers events.
  void step(float dt);

  /// Gravity for bodies with use_gravity, m/s^2 (default 9.81 down).
  Vec3 gravity() const { return gravity_; }
  /// Sets the gravity, m/s^2; takes effect at the next step.
  void set_gravity(Vec3 g) { gravity_ = g; }

  /// Nearest 3D collider hit by the ray within `max_distance` metres, from the current
  /// transforms. Triggers only when asked; colliders containing the origin are not hit.
  bool raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit& hit,
               bool include_triggers = false);
  /// raycast straight down (-y), without triggers.
  bool raycast_down(Vec3 origin, float max_distance, RaycastHit& hit);

  /// Registered colliders (3D and 2D).
  std::size_t collider_count() const { return collider_count_; }
  /// Pairs that raised events in the last step (overlapping trigger and collision pairs).
  std::size_t contact_count() const { return previous_.size(); }

  // Registration, called by the components from on_enable / on_disable / on_destroy.
  /// Adds the collider with a new registration id; no-op when it is in already.
  void add(Collider& collider);
  /// Same for a 2D collider.
  void add(Collider2D& collider);
  /// Removes the collider and silently forgets its pairs; no-op when it is out.
  void remove(Collider& collider);
  /// Same for a 2D collider.
  void remove(Collider2D& collider);
  /// Starts moving the body each step (while enabled on an active object).
  void add(Rigidbody& body);
  /// Stops moving the body; no-op when it is out.
  void remove(Rigidbody& body);

  // For tests and benchmarks. The bounds are those of the last step or refresh_bounds().
  /// Rebuilds every collider's world shape and AABB from the current transforms.
  void refresh_bounds();
  /// All AABB-overlapping pairs by the sweep-and-prune broad phase, sorted.
  void broad_phase_pairs(std::vector<ColliderPair>& out);
  /// The same set by testing every pair: the reference for the broad phase.
  void naive_pairs(std::vector<ColliderPair>& out) const;

 private:
  enum class ShapeKind : std::uint8_t { None, Box, Sphere, Box2D };
  enum class PairKind : std::uint8_t { Trigger, Collision };

  /// A collider's shape in world space. Boxes use center, axis and half; spheres center
  /// and radius; 2D boxes the x-y parts of center, axis[0..1] and half.
  struct WorldShape {
    ShapeKind kind = ShapeKind::None;
    Vec3 center{};
    Vec3 axis[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
    Vec3 half{};
    float radius = 0;
    // Boxes, for the yes/no test: the radius along each own axis (the sums the full test
    // makes for it), and whether the axes are orthonormal enough for the short edge tests.
    float face_radius[3] = {};
    bool orthonormal = false;
  };
  struct Bounds {
    float min[3];
    float max[3];
    std::uint32_t slot;
    bool two_d;
  };
  // What a shape's walk up the parents found below the root object, so that a part of a
  // moving cart works out only the root's share again: the locals it came from (the same
  // locals give the same values to the bit). Chains of up to kBelow + 1 objects.
  struct ChainMemo {
    static constexpr int kBelow = 3;
    int below = -1;  // objects below the root; -1: nothing kept
    const GameObject* object[kBelow + 1] = {};  // from the collider's object up, the root last
    Vec3 position[kBelow];
    Quat rotation[kBelow];
    Vec3 scale[kBelow];
    Vec3 local{};  // the point given
    Vec3 point{};  // it after every object below the root
    Quat root_rotation{};
    Vec3 root_scale{};
    Quat world_rotation{};
    Vec3 world_scale{};
    // The last walk found everything below the root, and the root's scale, as before: the
    // shape is where it was on the root, which may only have moved or turned.
    bool local_kept = false;
  };
  struct Proxy {
    Collider* collider = nullptr;
    Collider2D* collider_2d = nullptr;
    std::uint64_t id = 0;       // 0: free slot
    Rigidbody* body = nullptr;  // cached for one step, before any hook runs
    std::uint64_t body_version = 0;  // Engine::hierarchy_version() that `body` was found at
    bool trigger = false;
    bool valid = false;  // finite bounds
    bool warned = false;
    WorldShape shape;
    // What `shape` was worked out from: the transform clock, the hierarchy and the
    // collider's own centre and size; a static collider keeps its shape from step to step.
    std::uint64_t shape_clock = 0;
    std::uint64_t shape_version = 0;  // 0: not worked out yet (versions start at 1)
    float shape_params[6] = {};
    Quat shape_turn{};  // world rotation that a box's axes came from
    ChainMemo chain;
    Bounds bounds{};  // of `shape`, worked out with it
    bool finite = false;
    std::uint64_t listed = 0;  // the sweep that last laid it out
    // The steps at which the shape was last worked out, and last changed on its root object.
    std::uint64_t shape_step = 0;
    std::uint64_t local_step = 0;
  };
  // A trigger pair's last yes/no answer and the step it was worked out at. It stands while
  // neither shape has been worked out since, or, when it held with room to spare, while both
  // sit as they were on one root object (the parts of a cart, riding with it).
  struct Answer {
    std::uint64_t id_a = 0, id_b = 0;  // 0: none
    std::uint64_t step = 0;
    bool touching = false;
    bool firm = false;
  };
  struct Contact {
    Vec3 normal{};  // unit, from the first shape towards the second
    float depth = 0;
    Vec3 point{};
  };
  struct Pair {
    std::uint64_t id_a, id_b;
    std::uint32_t slot_a, slot_b;
    PairKind kind;
    bool two_d;
    Vec3 relative_velocity;  // a's body minus b's
    Vec3 point;
    Vec3 normal;  // from a towards b
  };
  struct Event {
    Pair pair;
    bool enter;
  };

  std::uint32_t add_proxy(Collider* c3, Collider2D* c2);
  void remove_proxy(std::uint32_t slot, std::uint64_t id);
  bool alive(std::uint32_t slot, std::uint64_t id) const;
  WorldShape shape_of(const Proxy& p) const;
  /// A box's shape into `s`. With `known`, the axes and face radii in `s` came from the world
  /// rotation `turn` and are kept while it is the same; `turn` is updated.
  /// With `memo`, the walk up the parents keeps and reuses what it can there.
  static void box_shape(const BoxCollider& box, WorldShape& s, Quat& turn, bool known,
                        ChainMemo* memo = nullptr);
  /// World point, rotation and scale (no axes) as world_frame gives them; false past 32 parents.
  static bool frame_of(const GameObject& object, Vec3 local, WorldFrame& f, ChainMemo& memo);
  void integrate(float dt);
  void sort_for_sweep(int axis);
  /// False when it stopped at kMaxPairs.
  bool sweep(std::vector<std::pair<std::uint32_t, std::uint32_t>>& out);
  enum class SweepEnd : std::uint8_t { Done, Capped, OverBudget };
  /// The sweep along one axis, testing `o1` then `o2`; gives up once more than `budget` tests
  /// found no pair.
  SweepEnd sweep_along(int axis, int o1, int o2, std::size_t budget,
                       std::vector<std::pair<std::uint32_t, std::uint32_t>>& out);
  /// The axis whose sweep would test far fewer pairs than `current`'s, from a sample of the
  /// boxes; `current` when none is.
  int cheapest_axis(int current) const;
  void make_room(std::size_t colliders);
  void find_pairs();
  void push_out();
  void deliver_side(const Event& e, bool side_a);
  static bool overlap(const WorldShape& a, const WorldShape& b, Contact& out);
  /// Whether overlap() would be true, without the contact; boxes need prepare_box() first.
  static bool touching(const WorldShape& a, const WorldShape& b);
  /// The same, and `firm` when the answer holds with room to spare: it stays the same while
  /// both shapes are moved and turned together.
  static bool touching(const WorldShape& a, const WorldShape& b, bool& firm);
  /// This step's answer for a trigger pair of boxes, the last one when it still stands.
  bool trigger_touching(const Proxy& a, const Proxy& b);
  static void prepare_box(WorldShape& s);

  Engine& engine_;
  bool over_bound_ = false;  // the last step stopped at kMaxPairs
  Vec3 gravity_{0, -9.81f, 0};
  std::vector<Proxy> proxies_;
  std::vector<std::uint32_t> free_slots_;
  std::vector<std::uint32_t> live_slots_;  // the slots in use, in order
  std::vector<Rigidbody*> bodies_;
  std::size_t collider_count_ = 0;
  std::uint64_t next_id_ = 1;
  // Per-step buffers, kept to avoid allocating in steady state.
  std::vector<Bounds> bounds_;  // by slot, from the last refresh
  float sum_[3] = {}, sum2_[3] = {};  // of the bounds' centres, for the sweep's axis
  float size_sum_[3] = {};             // of the bounds' sizes, the same
  int fallback_axis_ = -1;  // the axis a costly sweep gave way to, tried first from then on
  int estimate_wait_ = 0;   // steps before a costly sweep may estimate the axes again
  std::vector<Bounds> sorted_;  // in the last sweep's order
  std::uint64_t sweeps_ = 0;
  int sweep_axis_ = -1;  // axis of the last sweep
  std::vector<std::pair<std::uint32_t, std::uint32_t>> candidates_;
  std::vector<Pair> pairs_;     // this step's, sorted by (id_a, id_b, kind)
  std::vector<Pair> previous_;  // last step's
  std::vector<Event> events_;   // exits first, then enters
  std::vector<std::size_t> entering_;  // this step's new pairs, by index in pairs_
  std::uint64_t steps_ = 0;
  std::vector<Answer> answers_;  // by a hash of the pair's ids; a power of two long
};

}  // namespace engine
