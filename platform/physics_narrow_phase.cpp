// Exact overlap tests of two world shapes: the full one with the contact, for collision pairs
// and the push-out, and a yes/no one for trigger pairs that answers as the full one does.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/physics.hpp"

namespace engine {

namespace {

// An edge-edge axis must beat the best face axis by this factor to be the push-out axis;
// near-parallel edges give noisy axes.
constexpr float kEdgeBias = 1.05f;

float at(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

}  // namespace

namespace {

struct Sat {
  float best_score = std::numeric_limits<float>::max();
  float depth = 0;
  Vec3 axis{};
  // Tests one unit axis; false when it separates. `t` runs from the first centre to the second.
  template <class RadiusA, class RadiusB>
  [[gnu::always_inline]] bool test(Vec3 l, Vec3 t, RadiusA ra, RadiusB rb, float bias) {
    float d = Vec3::dot(t, l);
    float o = ra(l) + rb(l) - std::fabs(d);
    if (o < 0) return false;
    if (o * bias < best_score) {
      best_score = o * bias;
      depth = o;
      axis = d < 0 ? -l : l;
    }
    return true;
  }
};

}  // namespace

bool Physics::overlap(const WorldShape& a, const WorldShape& b, Contact& out) {
  auto box_radius = [](const WorldShape& s) {
    return [&s](Vec3 l) {
      return s.half.x * std::fabs(Vec3::dot(s.axis[0], l)) +
             s.half.y * std::fabs(Vec3::dot(s.axis[1], l)) +
             s.half.z * std::fabs(Vec3::dot(s.axis[2], l));
    };
  };
  if (a.kind == ShapeKind::Box && b.kind == ShapeKind::Box) {
    Vec3 t = b.center - a.center;
    Sat sat;
    auto ra = box_radius(a);
    auto rb = box_radius(b);
    for (const Vec3& l : a.axis)
      if (!sat.test(l, t, ra, rb, 1.0f)) return false;
    for (const Vec3& l : b.axis)
      if (!sat.test(l, t, ra, rb, 1.0f)) return false;
    for (const Vec3& ea : a.axis) {
      for (const Vec3& eb : b.axis) {
        Vec3 l = Vec3::cross(ea, eb);
        float len = l.length();
        if (len < 1e-3f) continue;  // parallel edges: the face axes already cover them
        if (!sat.test(l * (1.0f / len), t, ra, rb, kEdgeBias)) return false;
      }
    }
    out.normal = sat.axis;
    out.depth = sat.depth;
    out.point = a.center + sat.axis * (ra(sat.axis) - 0.5f * sat.depth);
    return true;
  }
  if (a.kind == ShapeKind::Box2D && b.kind == ShapeKind::Box2D) {
    Vec3 t = b.center - a.center;
    Sat sat;
    auto ra = box_radius(a);
    auto rb = box_radius(b);
    for (int i = 0; i < 2; ++i)
      if (!sat.test(a.axis[i], t, ra, rb, 1.0f)) return false;
    for (int i = 0; i < 2; ++i)
      if (!sat.test(b.axis[i], t, ra, rb, 1.0f)) return false;
    out.normal = sat.axis;
    out.depth = sat.depth;
    out.point = a.center + sat.axis * (ra(sat.axis) - 0.5f * sat.depth);
    return true;
  }
  if (a.kind == ShapeKind::Sphere && b.kind == ShapeKind::Sphere) {
    Vec3 d = b.center - a.center;
    float r = a.radius + b.radius;
    float dist2 = Vec3::dot(d, d);
    if (dist2 > r * r) return false;
    float dist = std::sqrt(dist2);
    out.normal = dist > 1e-6f ? d * (1.0f / dist) : Vec3::up();
    out.depth = r - dist;
    out.point = a.center + out.normal * (a.radius - 0.5f * out.depth);
    return true;
  }
  bool sphere_first = a.kind == ShapeKind::Sphere && b.kind == ShapeKind::Box;
  if (sphere_first || (a.kind == ShapeKind::Box && b.kind == ShapeKind::Sphere)) {
    const WorldShape& s = sphere_first ? a : b;
    const WorldShape& box = sphere_first ? b : a;
    Vec3 rel = s.center - box.center;
    Vec3 closest = box.center;
    float local[3];
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
      float e = at(box.half, i);
      local[i] = Vec3::dot(rel, box.axis[i]);
      float q = std::clamp(local[i], -e, e);
      if (q != local[i]) inside = false;
      closest += box.axis[i] * q;
    }
    Vec3 diff = s.center - closest;
    float dist2 = Vec3::dot(diff, diff);
    if (dist2 > s.radius * s.radius) return false;
    Vec3 n;  // from the box towards the sphere
    if (!inside && dist2 > 1e-12f) {
      float dist = std::sqrt(dist2);
      n = diff * (1.0f / dist);
      out.depth = s.radius - dist;
    } else {
      // Centre inside the box: leave through the nearest face.
      int face = 0;
      float least = std::numeric_limits<float>::max();
      for (int i = 0; i < 3; ++i) {
        float gap = at(box.half, i) - std::fabs(local[i]);
        if (gap < least) {
          least = gap;
          face = i;
        }
      }
      n = local[face] < 0 ? -box.axis[face] : box.axis[face];
      out.depth = least + s.radius;
    }
    out.point = closest;
    out.normal = sphere_first ? -n : n;
    return true;
  }
  return false;
}

void Physics::prepare_box(WorldShape& s) {
  const Vec3* u = s.axis;
  // The Gram matrix of the axes; each face radius sums it as box_radius does for that axis.
  const float g00 = Vec3::dot(u[0], u[0]), g11 = Vec3::dot(u[1], u[1]), g22 = Vec3::dot(u[2], u[2]);
  const float g01 = Vec3::dot(u[0], u[1]), g02 = Vec3::dot(u[0], u[2]), g12 = Vec3::dot(u[1], u[2]);
  const Vec3 h = s.half;
  s.face_radius[0] = h.x * std::fabs(g00) + h.y * std::fabs(g01) + h.z * std::fabs(g02);
  s.face_radius[1] = h.x * std::fabs(g01) + h.y * std::fabs(g11) + h.z * std::fabs(g12);
  s.face_radius[2] = h.x * std::fabs(g02) + h.y * std::fabs(g12) + h.z * std::fabs(g22);
  // Rotations give axes square to about 1e-6; the short edge tests' margin holds up to 1e-5.
  const float off = std::max({std::fabs(g00 - 1), std::fabs(g11 - 1), std::fabs(g22 - 1),
                              std::fabs(g01), std::fabs(g02), std::fabs(g12)});
  s.orthonormal = off <= 1e-5f;
}

namespace {

// The edge axes a_i x b_k of two boxes for the yes/no test. Unnormalised and by the products
// R = A^T B alone (the classic form for orthonormal axes), they cost a few operations each.
// Where that lands within a margin of the rounding of either form, or the edges are near
// parallel, the axis gets the full test's own sums, so the answer is always the full test's.
struct EdgeAxes {
  const Vec3* axis_a;
  const Vec3* axis_b;
  Vec3 half_a, half_b;
  Vec3 t;  // from a's centre to b's
  float r[3][3];
  float abs_r[3][3];
  float ta[3];  // t on a's axes
  float ha[3], hb[3];
  float margin;
  float firm;  // what a sum must clear zero by for its answer to hold as both shapes move together
  // Whether every axis passed so far held by `firm`, and whether the one that separated did.
  mutable bool firm_yes = true;
  mutable bool firm_no = false;

  static float radius(const Vec3* axis, Vec3 half, Vec3 l) {
    return half.x * std::fabs(Vec3::dot(axis[0], l)) + half.y * std::fabs(Vec3::dot(axis[1], l)) +
           half.z * std::fabs(Vec3::dot(axis[2], l));
  }
  // The full test's sums for one edge axis, with its rule for parallel edges.
  [[gnu::noinline]] bool full_clear(int i, int k) const {
    const Vec3 l = Vec3::cross(axis_a[i], axis_b[k]);
    const float len = l.length();
    // Near the length that decides whether the axis counts, turning both could decide otherwise.
    if (len < 1e-3f) {
      if (len >= 5e-4f) firm_yes = false;
      return true;
    }
    if (len < 2e-3f) firm_yes = false;
    const Vec3 n = l * (1.0f / len);
    const float o = radius(axis_a, half_a, n) + radius(axis_b, half_b, n) - std::fabs(Vec3::dot(t, n));
    if (o < 0) {
      firm_no = o < -firm && len >= 2e-3f;
      return false;
    }
    if (o <= firm) firm_yes = false;
    return true;
  }
  template <int I, int K>
  [[gnu::always_inline]] bool clear() const {
    constexpr int i1 = (I + 1) % 3, i2 = (I + 2) % 3, k1 = (K + 1) % 3, k2 = (K + 2) % 3;
    // |a_i x b_k|^2 = 1 - R_ik^2, well clear of the length under which the full test skips.
    if (1 - r[I][K] * r[I][K] > 1e-4f) {
      const float d = ta[i2] * r[i1][K] - ta[i1] * r[i2][K];
      const float o = ha[i1] * abs_r[i2][K] + ha[i2] * abs_r[i1][K] + hb[k1] * abs_r[I][k2] +
                      hb[k2] * abs_r[I][k1] - std::fabs(d);
      if (o > margin) {
        if (o <= firm) firm_yes = false;
        return true;
      }
      if (o < -margin) {
        firm_no = o < -firm;
        return false;
      }
    }
    return full_clear(I, K);
  }
  template <std::size_t... N>
  [[gnu::always_inline]] bool all_clear(std::index_sequence<N...>) const {
    return (clear<static_cast<int>(N / 3), static_cast<int>(N % 3)>() && ...);
  }
};

}  // namespace

bool Physics::touching(const WorldShape& a, const WorldShape& b) {
  bool firm = false;
  return touching(a, b, firm);
}

bool Physics::touching(const WorldShape& a, const WorldShape& b, bool& firm) {
  firm = false;
  if (a.kind != ShapeKind::Box || b.kind != ShapeKind::Box) {
    Contact unused;
    return overlap(a, b, unused);
  }
  const Vec3 t = b.center - a.center;
  const float ha[3] = {a.half.x, a.half.y, a.half.z};
  const float hb[3] = {b.half.x, b.half.y, b.half.z};
  // Both forms below round to within a few 1e-7 of the lengths involved, and the short ones
  // are off by a few times the axes' squareness (at most 1e-5) on top: 1e-3 of them is ten
  // times what they can miss.
  const float margin = 1e-3f * (ha[0] + ha[1] + ha[2] + hb[0] + hb[1] + hb[2] + std::fabs(t.x) +
                                std::fabs(t.y) + std::fabs(t.z));
  // A centre inside the other box by the margin: on any axis the offset between the centres
  // is under that box's own radius, so none separates (a part in a trigger zone, mostly).
  auto inside = [](const float* offset, const float* half, float by) {
    return std::fabs(offset[0]) <= half[0] - by && std::fabs(offset[1]) <= half[1] - by &&
           std::fabs(offset[2]) <= half[2] - by;
  };
  // An answer that holds by this much holds as well when both shapes are turned and moved
  // together (the rounding of their world coordinates on top of the margin).
  auto l1 = [](Vec3 v) { return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z); };
  const float firm_by = margin + 1e-5f * (l1(a.center) + l1(b.center));
  EdgeAxes e;
  for (int i = 0; i < 3; ++i) e.ta[i] = Vec3::dot(t, a.axis[i]);
  if (a.orthonormal && inside(e.ta, ha, margin)) {
    firm = inside(e.ta, ha, firm_by);
    return true;
  }
  float tb[3];
  for (int k = 0; k < 3; ++k) tb[k] = Vec3::dot(t, b.axis[k]);
  if (b.orthonormal && inside(tb, hb, margin)) {
    firm = inside(tb, hb, firm_by);
    return true;
  }

  // The 15 axes of overlap(), each separating exactly when it does there. The face axes make
  // the same sums, from the products R = A^T B and each box's own face radii.
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) {
      e.r[i][k] = Vec3::dot(a.axis[i], b.axis[k]);
      e.abs_r[i][k] = std::fabs(e.r[i][k]);
    }
    const float rb = hb[0] * e.abs_r[i][0] + hb[1] * e.abs_r[i][1] + hb[2] * e.abs_r[i][2];
    const float o = a.face_radius[i] + rb - std::fabs(e.ta[i]);
    if (o < 0) {
      firm = o < -firm_by;
      return false;
    }
    if (o <= firm_by) e.firm_yes = false;
  }
  for (int k = 0; k < 3; ++k) {
    const float ra = ha[0] * e.abs_r[0][k] + ha[1] * e.abs_r[1][k] + ha[2] * e.abs_r[2][k];
    const float o = ra + b.face_radius[k] - std::fabs(tb[k]);
    if (o < 0) {
      firm = o < -firm_by;
      return false;
    }
    if (o <= firm_by) e.firm_yes = false;
  }
  e.axis_a = a.axis;
  e.axis_b = b.axis;
  e.half_a = a.half;
  e.half_b = b.half;
  e.t = t;
  std::copy(std::begin(ha), std::end(ha), std::begin(e.ha));
  std::copy(std::begin(hb), std::end(hb), std::begin(e.hb));
  e.margin = margin;
  e.firm = firm_by;
  bool yes = true;
  if (!a.orthonormal || !b.orthonormal) {
    for (int i = 0; i < 3 && yes; ++i) {
      for (int k = 0; k < 3 && yes; ++k) yes = e.full_clear(i, k);
    }
  } else {
    yes = e.all_clear(std::make_index_sequence<9>{});
  }
  firm = yes ? e.firm_yes : e.firm_no;
  return yes;
}

}  // namespace engine
