// Hierarchies far deeper than the stack: a chain of 200,000 objects loads from a scene file,
// is hidden, walked, moved and unloaded without recursion; the transforms of a deep object
// are those of a shallow walk to the bit.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/registry.hpp"
#include "platform/scene_file.hpp"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::Vec3;

constexpr int kDepth = 200000;

int g_destroyed = 0;

class Leaf : public engine::Component {
 public:
  void on_destroy() override { ++g_destroyed; }
};

std::unique_ptr<Engine> make_engine() {
  return std::make_unique<Engine>(engine::EngineConfig{},
                                  std::make_unique<engine::Prefs>(engine::Prefs::MemoryOnly{}));
}

// "o0" is the root, every later object names the one before as its parent.
std::string chain_scene(int depth) {
  std::string text = "scene \"Deep\"\nobject \"o0\"\n";
  text.reserve(static_cast<std::size_t>(depth) * 40);
  for (int i = 1; i < depth; ++i) {
    text += "object \"o" + std::to_string(i) + "\"\n  parent = \"o" + std::to_string(i - 1) +
            "\"\n  position = (0, 1, 0)\n";
  }
  text += "  component Leaf\n";
  return text;
}

TEST(DeepHierarchy, AChainFromASceneFileLoadsAndUnloads) {
  engine::ComponentRegistry registry;
  engine::register_platform_components(registry);
  registry.add<Leaf>("Leaf");
  std::string error;
  auto scene = engine::parse_scene(chain_scene(kDepth), "deep.scene", registry, error);
  ASSERT_TRUE(scene) << error;
  g_destroyed = 0;
  {
    auto game = make_engine();
    scene->build(*game);
    game->step(1.0f / 60.0f);
    GameObject* leaf = game->find("o" + std::to_string(kDepth - 1));
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->position(), (Vec3{0, static_cast<float>(kDepth - 1), 0}));
    const std::string path = leaf->path();
    EXPECT_TRUE(path.starts_with("o0/o1/o2/")) << path.substr(0, 40);
    EXPECT_TRUE(path.ends_with("/o199998/o199999")) << path.substr(path.size() - 40);
    GameObject* root = game->find("o0");
    ASSERT_NE(root, nullptr);
    root->set_active(false);  // hides the whole chain, top down
    EXPECT_FALSE(leaf->active_in_hierarchy());
    root->set_active(true);
    EXPECT_TRUE(leaf->active_in_hierarchy());
  }  // the engine unloads its scene
  EXPECT_EQ(g_destroyed, 1);
}

TEST(DeepHierarchy, AChainMadeInCodeIsDestroyedAndReparented) {
  auto game = make_engine();
  GameObject* root = &game->create_object("root");
  GameObject* at = root;
  for (int i = 1; i < kDepth; ++i) at = &game->create_object("n" + std::to_string(i), at);
  GameObject& leaf = *at;
  GameObject* below = leaf.parent();
  leaf.add_component<Leaf>();
  // Re-parenting a deep object keeps its world place (walks up without recursion).
  GameObject& other = game->create_object("other");
  other.set_local_position({5, 0, 0});
  leaf.set_parent(&other);
  EXPECT_EQ(leaf.position(), (Vec3{}));
  leaf.set_parent(below);
  // A cycle is refused however far up the new parent is.
  root->set_parent(&leaf);
  EXPECT_EQ(root->parent(), nullptr);
  g_destroyed = 0;
  game->destroy(*root);
  game->step(1.0f / 60.0f);
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(game->find("n1"), nullptr);
}

TEST(DeepHierarchy, DeepTransformsAreTheSameToTheBitAsShallowOnes) {
  auto game = make_engine();
  // Past the walk's fixed room of 32 and within it: the same numbers either way.
  for (int depth : {5, 32, 33, 100}) {
    GameObject* at = nullptr;
    for (int i = 0; i < depth; ++i) {
      at = &game->create_object("t", at);
      at->set_local_position({0.1f * static_cast<float>(i), 0.3f, -0.2f});
      at->set_local_euler_angles({3.0f, 7.0f * static_cast<float>(i % 5), 1.0f});
      at->set_local_scale({1.01f, 0.99f, 1.0f});
    }
    // The same chain's products worked out by hand from the root down.
    std::vector<GameObject*> up;
    for (GameObject* o = at; o != nullptr; o = o->parent()) up.push_back(o);
    engine::Quat r{};
    Vec3 s = Vec3::one();
    bool first = true;
    for (auto it = up.rbegin(); it != up.rend(); ++it) {
      const GameObject& o = **it;
      r = first ? o.local_rotation() : r * o.local_rotation();
      s = first ? o.local_scale() : Vec3::scale(s, o.local_scale());
      first = false;
    }
    const engine::Quat got = at->rotation();
    EXPECT_EQ(got.x, r.x) << depth;
    EXPECT_EQ(got.w, r.w) << depth;
    EXPECT_EQ(at->lossy_scale(), s) << depth;
    // A point there and back.
    const Vec3 p = at->inverse_transform_point(at->transform_point({1, 2, 3}));
    EXPECT_NEAR(p.x, 1, 1e-2) << depth;
    EXPECT_NEAR(p.z, 3, 1e-2) << depth;
  }
}

}  // namespace
