#include "platform/physics.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/rigidbody.hpp"

namespace engine {

namespace {

// Overlap left after a push-out, so that a resting contact stays one contact instead of
// flickering exit / enter every step.
constexpr float kSlop = 0.005f;

float at(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
Vec3 abs3(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
Vec2 xy(Vec3 v) { return {v.x, v.y}; }

Vec3 velocity_of(const Rigidbody* body) { return body ? body->velocity : Vec3{}; }

}  // namespace

Physics::Physics(Engine& engine) : engine_(engine) {}
Physics::~Physics() = default;

// ---- registration ----------------------------------------------------------------------------

std::uint32_t Physics::add_proxy(Collider* c3, Collider2D* c2) {
  std::uint32_t slot;
  if (!free_slots_.empty()) {
    slot = free_slots_.back();
    free_slots_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(proxies_.size());
    proxies_.emplace_back();
    // The room grows with the colliders as a scene is built, in doublings, so that its
    // first steps find it made.
    if (proxies_.size() > pairs_.capacity()) make_room(std::bit_ceil(proxies_.size()));
  }
  Proxy& p = proxies_[slot];
  p = Proxy{};
  p.collider = c3;
  p.collider_2d = c2;
  p.id = next_id_++;
  live_slots_.insert(std::lower_bound(live_slots_.begin(), live_slots_.end(), slot), slot);
  if (c3 && component_cast<BoxCollider>(c3)) {
    p.shape.kind = ShapeKind::Box;
  } else if (c3 && component_cast<SphereCollider>(c3)) {
    p.shape.kind = ShapeKind::Sphere;
  } else if (c2 && component_cast<BoxCollider2D>(c2)) {
    p.shape.kind = ShapeKind::Box2D;
  } else {
    p.shape.kind = ShapeKind::None;  // a bare Collider has no shape and never touches
  }
  ++collider_count_;
  return slot;
}

void Physics::remove_proxy(std::uint32_t slot, std::uint64_t id) {
  if (!alive(slot, id)) return;
  proxies_[slot] = Proxy{};
  free_slots_.push_back(slot);
  live_slots_.erase(std::lower_bound(live_slots_.begin(), live_slots_.end(), slot));
  --collider_count_;
  // Its pairs stay in previous_ and are dropped at the next step without an exit event.
}

bool Physics::alive(std::uint32_t slot, std::uint64_t id) const {
  return slot < proxies_.size() && proxies_[slot].id == id;
}

void Physics::add(Collider& collider) {
  if (collider.physics_id_ != 0) return;
  collider.slot_ = add_proxy(&collider, nullptr);
  collider.physics_id_ = proxies_[collider.slot_].id;
}

void Physics::add(Collider2D& collider) {
  if (collider.physics_id_ != 0) return;
  collider.slot_ = add_proxy(nullptr, &collider);
  collider.physics_id_ = proxies_[collider.slot_].id;
}

void Physics::remove(Collider& collider) {
  if (collider.physics_id_ == 0) return;
  remove_proxy(collider.slot_, collider.physics_id_);
  collider.physics_id_ = 0;
}

void Physics::remove(Collider2D& collider) {
  if (collider.physics_id_ == 0) return;
  remove_proxy(collider.slot_, collider.physics_id_);
  collider.physics_id_ = 0;
}

void Physics::add(Rigidbody& body) {
  if (body.registered_) return;
  body.registered_ = true;
  bodies_.push_back(&body);
}

void Physics::remove(Rigidbody& body) {
  if (!body.registered_) return;
  body.registered_ = false;
  std::erase(bodies_, &body);
}

// ---- bounds (shapes: physics_shapes.cpp) --------------------------------------------------------

void Physics::refresh_bounds() {
  bounds_.clear();
  float sum[3] = {0, 0, 0}, sum2[3] = {0, 0, 0}, size[3] = {0, 0, 0};
  // The attached body changes only with the hierarchy (a body shown, hidden, enabled, added,
  // destroyed, or an object re-parented): look it up again only then.
  const std::uint64_t version = engine_.hierarchy_version();
  for (const std::uint32_t i : live_slots_) {  // free slots are never valid
    Proxy& p = proxies_[i];
    p.valid = false;
    if (p.shape.kind == ShapeKind::None) continue;
    float params[6] = {};
    const GameObject& owner = p.collider ? p.collider->game_object() : p.collider_2d->game_object();
    switch (p.shape.kind) {
      case ShapeKind::Box: {
        const auto& box = static_cast<const BoxCollider&>(*p.collider);
        params[0] = box.center.x, params[1] = box.center.y, params[2] = box.center.z;
        params[3] = box.size.x, params[4] = box.size.y, params[5] = box.size.z;
        break;
      }
      case ShapeKind::Sphere: {
        const auto& sphere = static_cast<const SphereCollider&>(*p.collider);
        params[0] = sphere.center.x, params[1] = sphere.center.y, params[2] = sphere.center.z;
        params[3] = sphere.radius;
        break;
      }
      default: {
        const auto& box = static_cast<const BoxCollider2D&>(*p.collider_2d);
        params[0] = box.offset.x, params[1] = box.offset.y, params[3] = box.size.x, params[4] = box.size.y;
        break;
      }
    }
    auto same_params = [&] { return std::equal(std::begin(params), std::end(params), std::begin(p.shape_params)); };
    const bool same = p.shape_version == version && owner.last_moved() <= p.shape_clock && same_params();
    if (!same) {
      bool on_root_as_before = false;
      if (p.shape.kind == ShapeKind::Box) {
        box_shape(*static_cast<const BoxCollider*>(p.collider), p.shape, p.shape_turn,
                  p.shape_version != 0, &p.chain);
        on_root_as_before = p.shape_version != 0 && p.chain.local_kept && same_params();
      } else {
        p.shape = shape_of(p);
      }
      p.shape_step = steps_;
      if (!on_root_as_before) p.local_step = steps_;
      p.shape_clock = GameObject::transform_clock();  // a later move stamps higher
      p.shape_version = version;
      std::copy(std::begin(params), std::end(params), std::begin(p.shape_params));
      const WorldShape& s = p.shape;
      Vec3 ext;
      switch (s.kind) {
        case ShapeKind::Box:
          ext = abs3(s.axis[0]) * s.half.x + abs3(s.axis[1]) * s.half.y + abs3(s.axis[2]) * s.half.z;
          break;
        case ShapeKind::Sphere:
          ext = {s.radius, s.radius, s.radius};
          break;
        default:
          ext = abs3(s.axis[0]) * s.half.x + abs3(s.axis[1]) * s.half.y;
          break;
      }
      Bounds& b = p.bounds;
      for (int k = 0; k < 3; ++k) {
        b.min[k] = at(s.center, k) - at(ext, k);
        b.max[k] = at(s.center, k) + at(ext, k);
      }
      b.slot = i;
      b.two_d = s.kind == ShapeKind::Box2D;
      bool& finite = p.finite;
      finite = true;
      for (int k = 0; k < 3; ++k)
        finite = finite && std::isfinite(b.min[k]) && std::isfinite(b.max[k]);
    }
    if (p.body_version != version) {
      p.body = p.collider ? p.collider->attached_rigidbody() : p.collider_2d->attached_rigidbody();
      p.body_version = version;
    }
    p.trigger = p.collider ? p.collider->is_trigger : p.collider_2d->is_trigger;
    if (!p.finite) {
      // A broken transform (infinite scale, NaN position): leave the collider out.
      if (!p.warned) {
        p.warned = true;
        const Component* c = p.collider ? static_cast<const Component*>(p.collider) : p.collider_2d;
        engine_.log().warning("physics: collider on \"" + c->game_object().name() +
                              "\" has a non-finite position or size; it is ignored");
      }
      continue;
    }
    p.valid = true;
    bounds_.push_back(p.bounds);
    // Centre spreads for the sweep's axis, summed here while the bounds are at hand.
    for (int k = 0; k < 3; ++k) {
      float c = 0.5f * (p.bounds.min[k] + p.bounds.max[k]);
      sum[k] += c;
      sum2[k] += c * c;
      size[k] += p.bounds.max[k] - p.bounds.min[k];
    }
  }
  std::copy(std::begin(sum), std::end(sum), std::begin(sum_));
  std::copy(std::begin(sum2), std::end(sum2), std::begin(sum2_));
  std::copy(std::begin(size), std::end(size), std::begin(size_sum_));
}

// ---- broad phase -----------------------------------------------------------------------------

void Physics::sort_for_sweep(int axis) {
  // Colliders move little from one step to the next: lay them out in the last sweep's order
  // with their new bounds, new ones after, and let an insertion sort mend what moved. The
  // order (by min on the axis, then slot) is total, so the result is the same whichever sort
  // gets there.
  const std::size_t n = bounds_.size();
  const std::uint64_t sweep = ++sweeps_;
  std::size_t kept = 0;
  for (std::size_t k = 0; k < sorted_.size(); ++k) {
    const std::uint32_t slot = sorted_[k].slot;
    if (slot >= proxies_.size()) continue;
    Proxy& p = proxies_[slot];
    if (!p.valid || p.listed == sweep) continue;
    p.listed = sweep;
    sorted_[kept++] = p.bounds;
  }
  sorted_.resize(kept);
  for (const Bounds& b : bounds_) {
    Proxy& p = proxies_[b.slot];
    if (p.listed == sweep) continue;
    p.listed = sweep;
    sorted_.push_back(b);
  }

  auto less = [axis](const Bounds& a, const Bounds& b) {
    return a.min[axis] != b.min[axis] ? a.min[axis] < b.min[axis] : a.slot < b.slot;
  };
  bool done = false;
  if (axis == sweep_axis_) {
    // A budget of moves keeps a shuffled layout (a scene load, teleports) from going quadratic.
    std::size_t budget = 8 * n + 64;
    done = true;
    for (std::size_t i = 1; i < n && done; ++i) {
      if (!less(sorted_[i], sorted_[i - 1])) continue;
      const Bounds x = sorted_[i];
      std::size_t j = i;
      for (; j > 0 && less(x, sorted_[j - 1]); --j) {
        sorted_[j] = sorted_[j - 1];
        if (--budget == 0) {
          done = false;
          --j;
          break;
        }
      }
      sorted_[j] = x;
    }
  }
  if (!done) std::sort(sorted_.begin(), sorted_.end(), less);
  sweep_axis_ = axis;
}

bool Physics::sweep(std::vector<std::pair<std::uint32_t, std::uint32_t>>& out) {
  out.clear();
  const std::size_t n = bounds_.size();
  if (n < 2) return true;
  // Sweep along the axis where the centres spread most for the boxes' size, so a long road on
  // z works as well as a wide field on x, and slabs longer than their spread are not swept
  // along their length.
  const float* sum = sum_;
  const float* sum2 = sum2_;
  float score[3];
  const float inv_n = 1.0f / static_cast<float>(n);
  for (int k = 0; k < 3; ++k) {
    float var = sum2[k] * inv_n - (sum[k] * inv_n) * (sum[k] * inv_n);
    if (!(var > 0)) var = 0;  // rounding, or overflow on huge coordinates
    const float size = size_sum_[k] * inv_n;
    score[k] = var / (size * size + 1e-6f);
    if (!std::isfinite(score[k])) score[k] = var > 0 ? std::numeric_limits<float>::max() : 0;
  }
  int order[3] = {0, 1, 2};
  // Highest score first, ties in axis order (by hand: std::stable_sort takes a buffer).
  for (int i = 1; i < 3; ++i) {
    for (int j = i; j > 0 && score[order[j]] > score[order[j - 1]]; --j) std::swap(order[j], order[j - 1]);
  }
  // The axis that took over from a costly one goes first while it stays the cheapest.
  if (fallback_axis_ >= 0) {
    int* kept = std::find(order, order + 3, fallback_axis_);
    std::rotate(order, kept, kept + 1);
  }
  auto others = [&order](int axis, int& o1, int& o2) {
    int m = 0;
    for (int k = 0; k < 3; ++k) {
      if (order[k] == axis) continue;
      (m++ == 0 ? o1 : o2) = order[k];
    }
  };
  int axis = order[0], o1 = 0, o2 = 0;
  others(axis, o1, o2);
  // A sweep whose boxes overlap on its axis and on no other tests pairs it does not find. Past
  // a budget linear in the boxes, the axes' costs are estimated from a sample; one far cheaper
  // takes over. Otherwise the sweep runs out, and the estimate waits a while (a dense field
  // costs about as much along any axis).
  const bool may_estimate = estimate_wait_ == 0;
  if (estimate_wait_ > 0) --estimate_wait_;
  const std::size_t budget = may_estimate ? 16 * n + 4096 : std::numeric_limits<std::size_t>::max();
  SweepEnd end = sweep_along(axis, o1, o2, budget, out);
  if (end == SweepEnd::OverBudget) {
    out.clear();
    const int cheapest = cheapest_axis(axis);
    if (cheapest != axis) {
      fallback_axis_ = cheapest;
      axis = cheapest;
      others(axis, o1, o2);
    } else {
      estimate_wait_ = 64;
    }
    end = sweep_along(axis, o1, o2, std::numeric_limits<std::size_t>::max(), out);
  }
  return end == SweepEnd::Done;
}

int Physics::cheapest_axis(int current) const {
  // Boxes overlapping each of a few spread-out boxes, per axis: the sweep's tests, scaled.
  constexpr std::size_t kSamples = 8;
  const std::size_t n = bounds_.size();
  std::size_t hits[3] = {0, 0, 0};
  for (std::size_t s = 0; s < kSamples; ++s) {
    const Bounds& a = bounds_[s * n / kSamples];
    for (const Bounds& b : bounds_) {
      for (int k = 0; k < 3; ++k) hits[k] += std::max(a.min[k], b.min[k]) <= std::min(a.max[k], b.max[k]);
    }
  }
  int best = current;
  for (int k = 0; k < 3; ++k) {
    if (hits[k] < hits[best]) best = k;
  }
  // Only a far cheaper axis is worth a full sort of the boxes.
  return hits[best] * 4 < hits[current] ? best : current;
}

Physics::SweepEnd Physics::sweep_along(int axis, int o1, int o2, std::size_t budget,
                                       std::vector<std::pair<std::uint32_t, std::uint32_t>>& out) {
  sort_for_sweep(axis);
  const std::size_t n = bounds_.size();
  // Sorted by min: every later box with min <= this max overlaps on the sweep axis, and
  // none after the first that does not. Same inclusive test as naive_pairs. Each interval test is
  // max(lows) <= min(highs): exact for ordered bounds, and one rarely-true branch instead of two
  // coin flips. The second widest axis goes first.
  const Bounds* data = sorted_.data();
  std::size_t missed = 0;  // tests that found no pair
  for (std::size_t i = 0; i < n; ++i) {
    const Bounds& a = data[i];
    const float reach = a.max[axis];
    const float lo1 = a.min[o1], hi1 = a.max[o1], lo2 = a.min[o2], hi2 = a.max[o2];
    const bool two_d = a.two_d;
    const std::uint32_t slot = a.slot;
    std::size_t j = i + 1, found = 0;
    for (; j < n && data[j].min[axis] <= reach; ++j) {
      const Bounds& b = data[j];
      if (std::max(lo1, b.min[o1]) <= std::min(hi1, b.max[o1]) &&
          std::max(lo2, b.min[o2]) <= std::min(hi2, b.max[o2]) && two_d == b.two_d) {
        if (out.size() == kMaxPairs) return SweepEnd::Capped;
        out.emplace_back(slot, b.slot);
        ++found;
      }
    }
    missed += j - i - 1 - found;
    if (missed > budget) return SweepEnd::OverBudget;
  }
  return SweepEnd::Done;
}

void Physics::broad_phase_pairs(std::vector<ColliderPair>& out) {
  sweep(candidates_);
  out.clear();
  for (auto [sa, sb] : candidates_) {
    std::uint64_t a = proxies_[sa].id, b = proxies_[sb].id;
    out.push_back(a < b ? ColliderPair{a, b} : ColliderPair{b, a});
  }
  std::sort(out.begin(), out.end());
}

void Physics::naive_pairs(std::vector<ColliderPair>& out) const {
  out.clear();
  const std::size_t n = bounds_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Bounds& a = bounds_[i];
    for (std::size_t j = i + 1; j < n; ++j) {
      const Bounds& b = bounds_[j];
      if (a.two_d != b.two_d) continue;
      bool hit = true;
      for (int k = 0; k < 3; ++k) hit = hit && a.min[k] <= b.max[k] && b.min[k] <= a.max[k];
      if (!hit) continue;
      std::uint64_t ia = proxies_[a.slot].id, ib = proxies_[b.slot].id;
      out.push_back(ia < ib ? ColliderPair{ia, ib} : ColliderPair{ib, ia});
    }
  }
  std::sort(out.begin(), out.end());
}

// ---- step (overlap tests: physics_narrow_phase.cpp) ---------------------------------------------

void Physics::integrate(float dt) {
  for (Rigidbody* rb : bodies_) {
    if (rb->is_kinematic || rb->destroyed()) continue;
    if (rb->use_gravity) rb->velocity += gravity_ * dt;
    if (rb->drag > 0) rb->velocity *= 1.0f / (1.0f + rb->drag * dt);
    if (rb->velocity == Vec3{}) continue;
    GameObject& o = rb->game_object();
    o.set_position(o.position() + rb->velocity * dt);
  }
}

void Physics::make_room(std::size_t colliders) {
  // Room for a pair per collider up front, and the same room in both pair lists (they swap
  // every step), so that ordinary traffic never grows them in the middle of a game.
  const std::size_t room = std::max({colliders, pairs_.capacity(), previous_.capacity()});
  pairs_.reserve(room);
  previous_.reserve(room);
  events_.reserve(2 * room);
  entering_.reserve(std::max(room, entering_.capacity()));
  candidates_.reserve(std::max(room, candidates_.capacity()));
  bounds_.reserve(room);
  sorted_.reserve(room);
  free_slots_.reserve(room);
  bodies_.reserve(room);
  if (answers_.size() < 4 * room) {
    std::size_t size = 256;
    while (size < 4 * room) size *= 2;
    answers_.assign(size, Answer{});  // the answers kept so far are worked out again
  }
}

void Physics::find_pairs() {
  make_room(proxies_.size());
  ++steps_;
  refresh_bounds();
  const bool bounded = !sweep(candidates_);
  if (bounded && !over_bound_) {
    engine_.log().error("physics: more than " + std::to_string(kMaxPairs) +
                        " overlapping collider pairs; the pairs past that raise no events");
  }
  over_bound_ = bounded;  // said again only after a step under the bound
  pairs_.clear();
  for (auto [sa, sb] : candidates_) {
    if (proxies_[sa].id > proxies_[sb].id) std::swap(sa, sb);
    const Proxy& a = proxies_[sa];
    const Proxy& b = proxies_[sb];
    if (a.body && a.body == b.body) continue;  // parts of one compound body
    PairKind kind;
    if (a.trigger || b.trigger) {
      if (!a.body && !b.body) continue;
      kind = PairKind::Trigger;
    } else {
      bool moving = (a.body && !a.body->is_kinematic) || (b.body && !b.body->is_kinematic);
      if (!moving) continue;
      kind = PairKind::Collision;
    }
    const bool two_d = a.shape.kind == ShapeKind::Box2D;
    if (kind == PairKind::Trigger) {
      // Trigger hooks get only the other collider: no contact to work out.
      const bool both_boxes = a.shape.kind == ShapeKind::Box && b.shape.kind == ShapeKind::Box;
      if (!(both_boxes ? trigger_touching(a, b) : touching(a.shape, b.shape))) continue;
      pairs_.push_back({a.id, b.id, sa, sb, kind, two_d, {}, {}, {}});
      continue;
    }
    Contact c;
    if (!overlap(a.shape, b.shape, c)) continue;
    pairs_.push_back({a.id, b.id, sa, sb, kind, two_d, velocity_of(a.body) - velocity_of(b.body),
                      c.point, c.normal});
  }
  std::sort(pairs_.begin(), pairs_.end(), [](const Pair& x, const Pair& y) {
    return x.id_a != y.id_a ? x.id_a < y.id_a : x.id_b < y.id_b;
  });
}

bool Physics::trigger_touching(const Proxy& a, const Proxy& b) {
  // One place per pair in a table a few times the colliders' number; a pair that finds
  // another there is worked out again and takes the place.
  const std::uint64_t hash = (a.id * 0x9E3779B97F4A7C15ull) ^ (b.id * 0xC2B2AE3D27D4EB4Full);
  Answer& last = answers_[(hash >> 32) & (answers_.size() - 1)];
  if (last.id_a == a.id && last.id_b == b.id) {
    const bool unchanged = a.shape_step <= last.step && b.shape_step <= last.step;
    const GameObject* root_a = a.chain.below >= 0 ? a.chain.object[a.chain.below] : nullptr;
    const GameObject* root_b = b.chain.below >= 0 ? b.chain.object[b.chain.below] : nullptr;
    const bool riding = last.firm && root_a && root_a == root_b && a.local_step <= last.step &&
                        b.local_step <= last.step;
    if (unchanged || riding) return last.touching;
  }
  last = {a.id, b.id, steps_, false, false};
  last.touching = touching(a.shape, b.shape, last.firm);
  return last.touching;
}

void Physics::push_out() {
  for (const Pair& p : pairs_) {
    if (p.kind != PairKind::Collision) continue;
    const Proxy& a = proxies_[p.slot_a];
    const Proxy& b = proxies_[p.slot_b];
    Rigidbody* ba = a.body;
    Rigidbody* bb = b.body;
    bool move_a = ba && !ba->is_kinematic;
    bool move_b = bb && !bb->is_kinematic;
    if (!move_a && !move_b) continue;
    // Fresh shapes: an earlier push-out in this loop may have moved either body.
    Contact c;
    if (!overlap(shape_of(a), shape_of(b), c)) continue;
    const Vec3 n = c.normal;
    const float push = std::max(0.0f, c.depth - kSlop) * (move_a && move_b ? 0.5f : 1.0f);
    if (move_a) {
      GameObject& o = ba->game_object();
      if (push > 0) o.set_position(o.position() - n * push);
      float into = Vec3::dot(ba->velocity, n);
      if (into > 0) ba->velocity -= n * into;
    }
    if (move_b) {
      GameObject& o = bb->game_object();
      if (push > 0) o.set_position(o.position() + n * push);
      float into = Vec3::dot(bb->velocity, n);
      if (into < 0) bb->velocity -= n * into;
    }
  }
}

void Physics::step(float dt) {
  integrate(dt);
  find_pairs();
  push_out();

  // Compare with the last step. Both lists are sorted by (id_a, id_b); a pair whose kind
  // changed counts as a different pair.
  auto key_less = [](const Pair& x, const Pair& y) {
    if (x.id_a != y.id_a) return x.id_a < y.id_a;
    if (x.id_b != y.id_b) return x.id_b < y.id_b;
    return x.kind < y.kind;
  };
  events_.clear();
  entering_.clear();
  std::size_t i = 0, j = 0;
  while (i < previous_.size() || j < pairs_.size()) {
    bool take_old =
        j == pairs_.size() || (i < previous_.size() && key_less(previous_[i], pairs_[j]));
    bool take_new =
        i == previous_.size() || (j < pairs_.size() && key_less(pairs_[j], previous_[i]));
    if (take_old) {
      const Pair& old = previous_[i++];
      // A pair of a collider that left is dropped without an exit.
      if (alive(old.slot_a, old.id_a) && alive(old.slot_b, old.id_b)) {
        events_.push_back({old, false});
      }
    } else if (take_new) {
      entering_.push_back(j++);
    } else {
      ++i;
      ++j;
    }
  }
  for (std::size_t k : entering_) events_.push_back({pairs_[k], true});  // exits first, then enters
  std::swap(previous_, pairs_);

  // Hooks may add, hide or destroy colliders: go by index and re-check each event.
  for (std::size_t k = 0; k < events_.size(); ++k) {
    deliver_side(events_[k], true);
    deliver_side(events_[k], false);
  }
}

void Physics::deliver_side(const Event& e, bool side_a) {
  const Pair& p = e.pair;
  auto still_in = [&] { return alive(p.slot_a, p.id_a) && alive(p.slot_b, p.id_b); };
  if (!still_in()) return;
  const Proxy& self = proxies_[side_a ? p.slot_a : p.slot_b];
  const Proxy& other = proxies_[side_a ? p.slot_b : p.slot_a];
  // Copy what is needed: hooks may register colliders and move the proxy array.
  Collider* self_3d = self.collider;
  Collider* other_3d = other.collider;
  Collider2D* other_2d = other.collider_2d;
  Component& self_c = self_3d ? static_cast<Component&>(*self_3d) : *self.collider_2d;
  Component& other_c = other_3d ? static_cast<Component&>(*other_3d) : *other_2d;

  GameObject* receivers[2] = {&self_c.game_object(), nullptr};
  Rigidbody* self_body =
      self_3d ? self_3d->attached_rigidbody() : self.collider_2d->attached_rigidbody();
  if (self_body && &self_body->game_object() != receivers[0]) {
    receivers[1] = &self_body->game_object();
  }

  const float sign = side_a ? 1.0f : -1.0f;
  Collision hit3;
  Collision2D hit2;
  if (p.kind == PairKind::Collision) {
    Rigidbody* other_body =
        other_3d ? other_3d->attached_rigidbody() : other_2d->attached_rigidbody();
    // p.normal runs from a to b; each side's normal points from the other side to it.
    Vec3 rel = p.relative_velocity * sign;
    Vec3 normal = p.normal * -sign;
    if (p.two_d) {
      hit2 = {other_2d, &other_c.game_object(), other_body, xy(rel), xy(p.point), xy(normal)};
    } else {
      hit3 = {other_3d, &other_c.game_object(), other_body, rel, p.point, normal};
    }
  }

  for (GameObject* object : receivers) {
    if (!object) continue;
    const std::size_t n = object->components().size();
    for (std::size_t i = 0; i < n; ++i) {
      if (!still_in()) return;
      if (i >= object->components().size()) break;
      Component* c = object->components()[i].get();
      if (c->destroyed()) continue;
      if (p.kind == PairKind::Trigger) {
        if (p.two_d) {
          if (e.enter) {
            engine_.guard(c, "on_trigger_enter_2d", [&] { c->on_trigger_enter_2d(*other_2d); });
          } else {
            engine_.guard(c, "on_trigger_exit_2d", [&] { c->on_trigger_exit_2d(*other_2d); });
          }
        } else if (e.enter) {
          engine_.guard(c, "on_trigger_enter", [&] { c->on_trigger_enter(*other_3d); });
        } else {
          engine_.guard(c, "on_trigger_exit", [&] { c->on_trigger_exit(*other_3d); });
        }
      } else if (p.two_d) {
        if (e.enter) {
          engine_.guard(c, "on_collision_enter_2d", [&] { c->on_collision_enter_2d(hit2); });
        } else {
          engine_.guard(c, "on_collision_exit_2d", [&] { c->on_collision_exit_2d(hit2); });
        }
      } else if (e.enter) {
        engine_.guard(c, "on_collision_enter", [&] { c->on_collision_enter(hit3); });
      } else {
        engine_.guard(c, "on_collision_exit", [&] { c->on_collision_exit(hit3); });
      }
    }
  }
}

// ---- raycasts --------------------------------------------------------------------------------

bool Physics::raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit& hit,
                      bool include_triggers) {
  Vec3 d = direction.normalized();
  if (d == Vec3{} || !(max_distance >= 0)) return false;
  bool found = false;
  float best = max_distance;
  std::uint64_t best_id = 0;
  for (const Proxy& p : proxies_) {
    if (p.id == 0 || !p.collider || p.shape.kind == ShapeKind::None) continue;
    if (p.collider->is_trigger && !include_triggers) continue;
    WorldShape s = shape_of(p);  // current transforms, not the last step's
    float t = 0;
    Vec3 normal{};
    if (s.kind == ShapeKind::Box) {
      Vec3 rel = origin - s.center;
      float t_in = -std::numeric_limits<float>::max();
      float t_out = std::numeric_limits<float>::max();
      int entered = -1;
      bool miss = false;
      for (int i = 0; i < 3 && !miss; ++i) {
        float e = at(s.half, i);
        float o = Vec3::dot(rel, s.axis[i]);
        float di = Vec3::dot(d, s.axis[i]);
        if (std::fabs(di) < 1e-8f) {
          miss = std::fabs(o) > e;
          continue;
        }
        float t1 = (-e - o) / di;
        float t2 = (e - o) / di;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > t_in) {
          t_in = t1;
          entered = i;
          normal = di > 0 ? -s.axis[i] : s.axis[i];
        }
        t_out = std::min(t_out, t2);
        miss = t_in > t_out;
      }
      if (miss || entered < 0 || t_in < 0) continue;  // missed, or the origin is inside
      t = t_in;
    } else {
      Vec3 m = origin - s.center;
      float b = Vec3::dot(m, d);
      float c = Vec3::dot(m, m) - s.radius * s.radius;
      if (c <= 0 || b > 0) continue;  // inside, or pointing away
      float disc = b * b - c;
      if (disc < 0) continue;
      t = -b - std::sqrt(disc);
      normal = s.radius > 0 ? (m + d * t) * (1.0f / s.radius) : -d;
    }
    if (!(t <= best) || (found && t == best && p.id > best_id)) continue;
    found = true;
    best = t;
    best_id = p.id;
    hit.point = origin + d * t;
    hit.normal = normal;
    hit.distance = t;
    hit.collider = p.collider;
  }
  return found;
}

bool Physics::raycast_down(Vec3 origin, float max_distance, RaycastHit& hit) {
  return raycast(origin, {0, -1, 0}, max_distance, hit, false);
}

}  // namespace engine
