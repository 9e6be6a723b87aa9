// The race's course in the real gameplay scene, against the map a player sees: each rival's
// path, from its start through every waypoint, keeps its cart (1.4 wide) on the race track
// or a bridge, and crosses water only on a bridge.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/game_setup.hpp"
#include "platform/engine.hpp"
#include "platform/map.hpp"
#include "platform/vehicle.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;

constexpr float kHalfCart = 0.7f;
// Distance between sampled places along a path. A gap in the road shorter than this can fall
// between two samples.
constexpr float kStep = 0.25f;

struct Road {
  std::vector<Vec3> points;
  float half_width;
  engine::RoadKind kind;
};

// Distance in the x-z plane; height is ignored. The clamp on t keeps the nearest point on the
// segment: for p (3, 0, 4), a (0, 0, 0) and b (0, 0, 2), t is 8 / 4 = 2, cut to 1, so the distance
// is measured to b, about 3.6. A segment of no length uses a.
float distance_to_segment(Vec3 p, Vec3 a, Vec3 b) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  const float len2 = dx * dx + dz * dz;
  float t = len2 > 0 ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / len2 : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  const float ex = a.x + t * dx - p.x, ez = a.z + t * dz - p.z;
  return std::sqrt(ex * ex + ez * ez);
}

// Being near one segment is enough, so bends and ends are rounded off at the half width. A road of
// fewer than two points covers nothing; writing n + 1 < size() keeps an empty list from wrapping
// round.
bool on(const Road& road, Vec3 p) {
  for (std::size_t n = 0; n + 1 < road.points.size(); ++n) {
    if (distance_to_segment(p, road.points[n], road.points[n + 1]) <= road.half_width) return true;
  }
  return false;
}

class RaceCourse : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    app::GameOptions options;
    options.prefs_in_memory = true;
    game = app::make_game(options, error);
    ASSERT_TRUE(game) << error;
    ASSERT_TRUE(game->load_scene_now(2));
    for (const auto& o : game->active_scene_object().objects()) {
      if (auto* r = o->get_component<engine::RoadLine>()) {
        Road road{{}, r->width / 2, r->kind};
        // Road points are local to their object. They are moved to world space here so that they
        // compare with the rivals' positions.
        for (Vec3 p : r->points) road.points.push_back(o->transform_point(p));
        roads.push_back(road);
      }
      if (auto* g = o->get_component<engine::GroundArea>(); g && g->kind == engine::GroundKind::Water) {
        water.push_back({o.get(), g->size});
      }
    }
    ASSERT_FALSE(water.empty()) << "the map has a river";
  }
  bool on_kind(Vec3 p, engine::RoadKind kind) const {
    return std::any_of(roads.begin(), roads.end(), [&](const Road& r) { return r.kind == kind && on(r, p); });
  }
  // The point is taken into the area's own frame, so a turned area is still tested as a plain
  // rectangle about its origin. The y of the two-dimensional size runs along z.
  bool in_water(Vec3 p) const {
    for (const Water& w : water) {
      const Vec3 local = w.area->inverse_transform_point(p);
      if (std::fabs(local.x) <= w.size.x / 2 && std::fabs(local.z) <= w.size.y / 2) return true;
    }
    return false;
  }
  // Every place a rival's cart covers along its path: the centre line and both sides.
  void walk(const GameObject& rival, const std::function<void(Vec3, const std::string&)>& check) const {
    std::vector<Vec3> path{rival.position()};
    // Without a follower `check` is never called, so a caller has to make sure by itself that
    // something was walked.
    const auto* follower = rival.get_component<engine::PathFollower>();
    if (!follower) return;
    for (const GameObject* w : follower->waypoints) {
      if (w) path.push_back(w->position());
    }
    for (std::size_t n = 0; n + 1 < path.size(); ++n) {
      const Vec3 a = path[n], b = path[n + 1];
      const float dx = b.x - a.x, dz = b.z - a.z, len = std::sqrt(dx * dx + dz * dz);
      // The path's direction turned a quarter and scaled to half a cart: for a segment straight
      // along positive z this is (0.7, 0, 0).
      const Vec3 side{dz / len * kHalfCart, 0, -dx / len * kHalfCart};
      // The end of a segment may be missed by less than one step; the next segment starts exactly
      // there.
      for (float t = 0; t <= len; t += kStep) {
        const Vec3 c{a.x + dx * t / len, a.y, a.z + dz * t / len};
        const std::string where = "segment " + std::to_string(n) + " at z " + std::to_string(c.z);
        for (Vec3 p : {c, Vec3{c.x + side.x, c.y, c.z + side.z}, Vec3{c.x - side.x, c.y, c.z - side.z}}) check(p, where);
      }
    }
  }

  std::unique_ptr<engine::Engine> game;
  std::vector<Road> roads;
  struct Water {
    const GameObject* area;
    engine::Vec2 size;
  };
  std::vector<Water> water;
};

TEST_F(RaceCourse, EveryRivalKeepsToTheTrackAndCrossesWaterOnABridge) {
  for (const char* name : {"Racing Cart2", "Racing Cart21"}) {
    SCOPED_TRACE(name);
    const auto& found = game->objects_named(name);
    ASSERT_FALSE(found.empty());
    const GameObject& rival = *found.front();
    ASSERT_NE(rival.get_component<engine::PathFollower>(), nullptr);
    // Counts sampled points over water, not separate crossings. It must end above zero, or the
    // bridge check would have passed without testing anything.
    int crossings = 0;
    walk(rival, [&](Vec3 p, const std::string& where) {
      const bool bridge = on_kind(p, engine::RoadKind::Bridge);
      EXPECT_TRUE(bridge || on_kind(p, engine::RoadKind::Track)) << where << ", x " << p.x << ": off the track";
      if (in_water(p)) {
        EXPECT_TRUE(bridge) << where << ", x " << p.x << ": in the river beside the bridge";
        ++crossings;
      }
    });
    EXPECT_GT(crossings, 0) << "the course crosses the river";
  }
}

// The checkpoints of each rival's course lie on its path, or it could never complete it.
TEST_F(RaceCourse, EachRivalsCheckpointsLieOnItsPath) {
  struct Course {
    const char* rival;
    std::vector<const char*> checkpoints;
  };
  // The trailing space in "colider11 " goes into the lookup as it stands; trimming it would ask
  // for a different name.
  const Course courses[] = {{"Racing Cart21", {"colider1", "colider2", "colider3"}},
                            {"Racing Cart2", {"colider11 ", "colider22", "colider33"}}};
  for (const Course& c : courses) {
    const GameObject& rival = *game->objects_named(c.rival).front();
    for (const char* name : c.checkpoints) {
      SCOPED_TRACE(std::string(c.rival) + " " + name);
      const Vec3 at = game->objects_named(name).front()->position();
      // Larger than the limit below, so a path that yields no samples fails the test.
      float nearest = 1e9f;
      walk(rival, [&](Vec3 p, const std::string&) {
        // The cart's sides count as well as its centre line: a checkpoint 1.5 off the centre line
        // is about 0.8 from one side and passes.
        nearest = std::min(nearest, std::hypot(p.x - at.x, p.z - at.z));
      });
      EXPECT_LT(nearest, 1.0f);
    }
  }
}

}  // namespace
