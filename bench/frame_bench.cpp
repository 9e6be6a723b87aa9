// One whole Engine::step of a busy scene: 1,000 objects, 300 colliders of which 100 move
// (carts with bodies driving around a field, through trigger gates and into obstacles), and
// 200 components with per-frame hooks. The budget is 100 us a frame and no heap allocation
// in steady state; allocs_per_frame is counted with the replaced global operator new.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/rigidbody.hpp"
#include "support/alloc_counter.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kField = 120.0f;  // side of the square field, metres

// Drives its cart: turns back at the field's edge and swerves a little every frame.
class Driver : public engine::Component {
 public:
  engine::Rigidbody* body = nullptr;
  int bumps = 0;
  void start() override { body = game_object().get_component<engine::Rigidbody>(); }
  void update() override {
    GameObject& self = game_object();
    Vec3 p = self.position();
    Vec3& v = body->velocity;
    if ((p.x < 0 && v.x < 0) || (p.x > kField && v.x > 0)) v.x = -v.x;
    if ((p.z < 0 && v.z < 0) || (p.z > kField && v.z > 0)) v.z = -v.z;
    if (v.x * v.x + v.z * v.z < 1.0f) v = {2.0f, 0, 1.5f};  // stopped against a wall
    self.rotate({0, 0.5f, 0});
  }
  void on_collision_enter(const engine::Collision&) override { ++bumps; }
};

// Counts carts through a gate.
class Gate : public engine::Component {
 public:
  int passed = 0;
  void on_trigger_enter(engine::Collider&) override { ++passed; }
  void on_trigger_exit(engine::Collider&) override { --passed; }
};

// Scenery that bobs and turns, reading the clock every frame.
class Bob : public engine::Component {
 public:
  float phase = 0;
  void update() override {
    GameObject& self = game_object();
    const double t = engine().time().time;
    Vec3 p = self.local_position();
    p.y = 0.25f * std::sin(static_cast<float>(t) * 2.0f + phase);
    self.set_local_position(p);
    self.rotate({0, 30.0f * engine().time().delta_time, 0});
  }
};

struct BusyScene {
  engine::Engine e;
  std::vector<Driver*> drivers;
  std::vector<Gate*> gates;

  BusyScene() {
    engine::Random rng(7);
    auto spot = [&](float y) { return Vec3{rng.range(0.0f, kField), y, rng.range(0.0f, kField)}; };
    int made = 0;
    auto make = [&](GameObject* parent = nullptr) -> GameObject& {
      ++made;
      return e.create_object("Object" + std::to_string(made), parent);
    };
    // 100 carts: a body, a solid box, a driver; a wheel and a load as children (300 objects).
    for (int i = 0; i < 100; ++i) {
      GameObject& cart = make();
      cart.set_position(spot(0.5f));
      cart.set_euler_angles({0, rng.range(0.0f, 360.0f), 0});
      auto& body = cart.add_component<engine::Rigidbody>();
      body.velocity = {rng.range(-4.0f, 4.0f), 0, rng.range(-4.0f, 4.0f)};
      cart.add_component<engine::BoxCollider>().size = {1.2f, 1, 2.4f};
      drivers.push_back(&cart.add_component<Driver>());
      make(&cart).set_local_position({0.6f, -0.2f, 0.8f});
      make(&cart).set_local_position({0, 0.8f, 0});
    }
    // 100 trigger gates (each with a post child) and 100 solid obstacles (300 objects).
    for (int i = 0; i < 100; ++i) {
      GameObject& gate = make();
      gate.set_position(spot(0.5f));
      auto& box = gate.add_component<engine::BoxCollider>();
      box.size = {4, 2, 0.5f};
      box.is_trigger = true;
      gates.push_back(&gate.add_component<Gate>());
      make(&gate).set_local_position({2, 0, 0});
    }
    for (int i = 0; i < 100; ++i) {
      GameObject& rock = make();
      rock.set_position(spot(0.5f));
      if (i % 2 == 0) {
        rock.add_component<engine::BoxCollider>().size = {1.5f, 1, 1.5f};
      } else {
        rock.add_component<engine::SphereCollider>().radius = 0.8f;
      }
    }
    // 400 scenery objects under 100 roots; 100 of them bob.
    for (int i = 0; i < 100; ++i) {
      GameObject& tree = make();
      tree.set_position(spot(0));
      for (int k = 0; k < 3; ++k) {
        GameObject& leaf = make(&tree);
        leaf.set_local_position({0, 1.0f + static_cast<float>(k), 0});
        if (k == 0) leaf.add_component<Bob>().phase = static_cast<float>(i);
      }
    }
  }
};

void BM_EngineFrame(benchmark::State& state) {
  BusyScene scene;
  if (scene.e.physics().collider_count() != 300) {
    state.SkipWithError("scene does not have 300 colliders");
    return;
  }
  // Warm-up: every buffer reaches the size this traffic needs.
  for (int k = 0; k < 1200; ++k) scene.e.step(kFrame);
  test_support::AllocationScope heap;
  for (auto _ : state) scene.e.step(kFrame);
  const std::size_t allocations = heap.count();
  int bumps = 0, inside = 0;
  for (const Driver* d : scene.drivers) bumps += d->bumps;
  for (const Gate* g : scene.gates) inside += g->passed;
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["contacts"] = static_cast<double>(scene.e.physics().contact_count());
  state.counters["bumps"] = bumps;
  state.counters["in_gates"] = inside;
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
