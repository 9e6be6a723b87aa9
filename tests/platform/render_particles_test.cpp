// Particle systems, shared materials, the camera's screen-to-world conversion and the main
// camera, and the two small button helpers (SceneLoader, ObjectSwitch).

#include <gtest/gtest.h>

#include <string>

#include "platform/engine.hpp"
#include "platform/object_switch.hpp"
#include "platform/particles.hpp"
#include "platform/registry.hpp"
#include "platform/render.hpp"
#include "platform/scene_loader.hpp"
#include "platform/services.hpp"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::Vec3;

// Twenty steps make about 0.33 seconds and forty about 0.67, so a duration of 0.5 ends between the
// two checks below.
constexpr float kDt = 1.0f / 60;

TEST(ParticleSystem, PlaysForItsDurationOrUntilStopped) {
  Engine e;
  GameObject& o = e.create_object("Dust");
  auto& once = o.add_component<engine::ParticleSystem>();
  once.duration = 0.5f;
  auto& looping = e.create_object("Smoke").add_component<engine::ParticleSystem>();
  looping.loop = true;
  EXPECT_FALSE(once.is_playing());
  once.play();
  looping.play();
  for (int k = 0; k < 20; ++k) e.step(kDt);
  EXPECT_TRUE(once.is_playing());
  // By now about 0.333 seconds have been played: more than the 0.3 asked for here and less than
  // the duration of 0.5.
  EXPECT_GT(once.playing_time(), 0.3f);
  for (int k = 0; k < 20; ++k) e.step(kDt);
  EXPECT_FALSE(once.is_playing());
  // Running out puts the playing time back to zero, so it can't be used afterwards to see how long
  // the effect ran.
  EXPECT_EQ(once.playing_time(), 0.0f);
  EXPECT_TRUE(looping.is_playing());
  looping.stop();
  EXPECT_FALSE(looping.is_playing());
  // A replay starts from its beginning; time scale 0 holds it.
  once.play();
  e.time().time_scale = 0;
  // A full second of steps is twice the duration, so the effect would have ended if it counted
  // unscaled time.
  for (int k = 0; k < 60; ++k) e.step(kDt);
  EXPECT_TRUE(once.is_playing());
  // Counts the first play and the replay; the steps in between and the natural end add nothing.
  EXPECT_EQ(once.plays(), 2);
}

TEST(ParticleSystem, PlayOnAwakeStartsWhenTheObjectIsFirstShown) {
  Engine e;
  GameObject& o = e.create_object("Sparks");
  // The object is hidden before it gets the component, so play_on_awake is already set when the
  // first showing reads it.
  o.set_active(false);
  auto& p = o.add_component<engine::ParticleSystem>();
  p.play_on_awake = true;
  p.loop = true;
  EXPECT_FALSE(p.is_playing());
  o.set_active(true);
  EXPECT_TRUE(p.is_playing());
}

// The two renderers start with different colours, red for A and blue for B, so the colour read
// through B tells whose material became "Brick".
TEST(SharedMaterial, RenderersNamingOneMaterialShareIt) {
  Engine e;
  auto& a = e.create_object("A").add_component<engine::Renderer>();
  a.materials = {engine::Material{{1, 0, 0, 1}, {}}};
  a.shared_material = "Brick";
  auto& b = e.create_object("B").add_component<engine::Renderer>();
  b.materials = {engine::Material{{0, 0, 1, 1}, {}}};
  b.shared_material = "Brick";
  auto& own = e.create_object("C").add_component<engine::Renderer>();
  // The first renderer to use a name gives the material its start.
  a.shared().texture_offset = {0.5f, 0};
  // A called shared() first, so B sees red here although its own list holds blue.
  EXPECT_EQ(b.shared().color.r, 1.0f);
  EXPECT_EQ(b.shown_material()->texture_offset.x, 0.5f);
  EXPECT_EQ(&a.shared(), &b.shared());
  // Without a name the first material is its own.
  EXPECT_EQ(&own.shared(), &own.materials.front());
  // With neither a name nor a material of its own, a renderer has nothing to hand out: shared()
  // throws, while shown_material() answers null and can be asked without a guard.
  own.materials.clear();
  EXPECT_THROW(own.shared(), engine::ScriptError);
  EXPECT_EQ(own.shown_material(), nullptr);
}

TEST(SharedMaterial, ChangesOutlastASceneLoadLikeAnAsset) {
  Engine e;
  auto& a = e.create_object("A").add_component<engine::Renderer>();
  a.shared_material = "Sky";
  a.shared().texture_offset = {0.25f, 0};
  // Destroying the only renderer that used the name shows that the material isn't held by a
  // renderer. B then finds the offset of 0.25 under the same name.
  e.destroy_immediate(a.game_object());
  auto& b = e.create_object("B").add_component<engine::Renderer>();
  b.shared_material = "Sky";
  EXPECT_EQ(b.shared().texture_offset.x, 0.25f);
}

class ScreenToWorldTest : public ::testing::Test {
 protected:
  // The screen is twice as wide as it is high and its centre is pixel (400, 200); the expected
  // values below rest on these numbers.
  void SetUp() override {
    e.services().screen_width = 800;
    e.services().screen_height = 400;
    cam = &e.create_object("Cam").add_component<engine::Camera>();
  }
  Engine e;
  engine::Camera* cam = nullptr;
};

TEST_F(ScreenToWorldTest, OrthographicMapsPixelsOntoTheCameraPlane) {
  cam->orthographic = true;
  // The view size is half the height seen, so 400 pixels cover 8 units. Pixel (0, 0) lies 400 left
  // of and 200 above the centre, which is 8 and 4 units, giving (1 - 8, 2 + 4) = (-7, 6). Screen y
  // grows downwards and world y upwards.
  cam->view_size = 4;  // 50 pixels a unit
  cam->game_object().set_position({1, 2, -10});
  struct Case {
    Vec3 screen;
    Vec3 world;
  };
  const Case cases[] = {
      {{400, 200, 0}, {1, 2, -10}},   // the centre
      {{0, 0, 0}, {-7, 6, -10}},      // top left
      {{800, 400, 0}, {9, -2, -10}},  // bottom right
      {{450, 150, 3}, {2, 3, -7}},    // in front by z
  };
  for (const Case& c : cases) {
    const Vec3 w = cam->screen_to_world(c.screen);
    EXPECT_NEAR((w - c.world).length(), 0.0f, 1e-4f) << c.screen.x << "," << c.screen.y;
  }
  // A camera turned to look down keeps the screen's up along its own up.
  cam->game_object().set_euler_angles({90, 0, 0});
  // Pixel y 150 is 50 above the centre, so one unit along the camera's up. After the turn that
  // direction is world +z, and z goes from -10 to -9.
  const Vec3 w = cam->screen_to_world({400, 150, 0});
  EXPECT_NEAR((w - Vec3(1, 2, -9)).length(), 0.0f, 1e-4f);
}

TEST_F(ScreenToWorldTest, PerspectiveIsTheCameraAtDepthZeroAndWidensWithDepth) {
  cam->game_object().set_position({0, 0, 0});
  // At depth zero the view has no width or height, so even a corner pixel gives the camera's own
  // position, whatever the field of view.
  EXPECT_NEAR(cam->screen_to_world({0, 0, 0}).length(), 0.0f, 1e-5f);
  cam->field_of_view = 90;  // half the height seen equals the depth
  // With 90 degrees, half the height at depth 5 is 5 * tan(45) = 5. The pixel is at the top
  // centre, hence (0, 5, 5).
  const Vec3 w = cam->screen_to_world({400, 0, 5});
  EXPECT_NEAR((w - Vec3(0, 5, 5)).length(), 0.0f, 1e-3f);
}

TEST_F(ScreenToWorldTest, TheMainCameraIsTheFirstEnabledOneTaggedMainCamera) {
  EXPECT_EQ(engine::Camera::main(e), nullptr);
  GameObject& second = e.create_object("Second");
  second.set_tag("MainCamera");
  auto& two = second.add_component<engine::Camera>();
  // The older camera is tagged after the newer one and still wins, so the order of tagging doesn't
  // decide. Disabling the component and hiding the object each take a camera out of the choice.
  cam->game_object().set_tag("MainCamera");
  EXPECT_EQ(engine::Camera::main(e), cam);
  cam->set_enabled(false);
  EXPECT_EQ(engine::Camera::main(e), &two);
  second.set_active(false);
  EXPECT_EQ(engine::Camera::main(e), nullptr);
}

TEST(ButtonHelpers, SceneLoaderRequestsItsSceneAndObjectSwitchShowsAndHides) {
  Engine e;
  auto& loader = e.create_object("Go").add_component<engine::SceneLoader>();
  loader.scene = "Nowhere";
  e.call_operation(loader.game_object(), "LoadScene", "test");
  // The operation only requests the load and the step carries it out, so the mark is set between
  // them. No build list was given, which is why the scene is refused.
  const std::size_t mark = e.log().mark();
  e.step(kDt);
  bool refused = false;
  for (const auto& l : e.log().lines_since(mark))
    refused = refused || l.text.find("\"Nowhere\"") != std::string::npos;
  EXPECT_TRUE(refused);

  GameObject& panel = e.create_object("Panel");
  panel.add_component<engine::ObjectSwitch>();
  // Show is called on an object that is already hidden, so operations must reach inactive objects
  // or the panel could never come back.
  panel.set_active(false);
  e.call_operation(panel, "Show", "test");
  EXPECT_TRUE(panel.active_self());
  e.call_operation(panel, "Hide", "test");
  EXPECT_FALSE(panel.active_self());
}

TEST(SceneFields, MaterialsStripesAndParticlesReadAndWriteBack) {
  engine::ComponentRegistry registry;
  engine::register_platform_components(registry);
  Engine e;
  auto& r = e.create_object("Wall").add_component<engine::Renderer>();
  std::string error;
  ASSERT_TRUE(registry.set_field_text(r, "shape", "Stripes", error)) << error;
  ASSERT_TRUE(registry.set_field_text(r, "shared_material", "Wall", error)) << error;
  // An item may be a colour with a texture offset or a bare colour. Reading back writes alpha 1
  // where it was left out, and keeps the short form for the material without an offset.
  ASSERT_TRUE(
      registry.set_field_text(r, "materials", "[((0.5, 0.5, 0.5), (0.25, 0)), (1, 0, 0)]", error))
      << error;
  EXPECT_EQ(r.shape, engine::Shape::Stripes);
  EXPECT_EQ(*registry.get_field_text(r, "materials"),
            "[((0.5, 0.5, 0.5, 1), (0.25, 0)), (1, 0, 0, 1)]");
  EXPECT_EQ(*registry.get_field_text(r, "shared_material"), "\"Wall\"");
  auto& p = e.create_object("Dust").add_component<engine::ParticleSystem>();
  ASSERT_TRUE(registry.set_field_text(p, "duration", "1.5", error)) << error;
  // The same text is accepted for a duration and refused for a sorting order, which must be a
  // whole number.
  EXPECT_FALSE(registry.set_field_text(p, "sorting_order", "1.5", error));
  EXPECT_EQ(p.duration, 1.5f);
}

}  // namespace
