// The draw list: how the scene's components become screen shapes, texts and button regions,
// on small scenes made in code (the real gameplay scene is in screen_test.cpp).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/screen/draw_list.hpp"
#include "platform/button.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/rigidbody.hpp"
#include "platform/target_markers.hpp"
#include "platform/text_label.hpp"
#include "platform/vehicle.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using screen::DrawCommand;
using screen::DrawKind;
using screen::Layer;
using screen::Rect;

// A view size is half the height shown, so 500 / (2 * 5) gives the 50 pixels.
constexpr int kW = 1000, kH = 500;  // 50 pixels per 2D unit with a view size of 5

// Tests make objects in the engine, call build(), then find what an object drew through of() and
// index_of(). The builder and list are kept as members, so a second build() in a test runs on the
// same storage, as successive frames do.
class DrawListTest : public ::testing::Test {
 protected:
  GameObject& overlay(const std::string& name, float depth = 10) {
    GameObject& o = e.create_object(name);
    auto& cam = o.add_component<engine::Camera>();
    cam.overlay = true;
    cam.orthographic = true;
    cam.view_size = 5;
    cam.depth = depth;
    return o;
  }
  // Straight down over the origin, +z up the screen, 25 pixels per world unit.
  GameObject& top_down_camera() {
    // With a view size of 10 the scale is 500 / 20 = 25, so a world point (x, z) lands on pixel
    // (500 + 25x, 250 - 25z). The expected values of the world tests come from this.
    GameObject& o = e.create_object("WorldCam");
    o.set_position({0, 10, 0});
    o.set_euler_angles({90, 0, 0});
    o.add_component<engine::Camera>().view_size = 10;
    return o;
  }
  // Makes a sprite named after its object, which is the text a button without a label shows. A
  // null parent leaves the object at the top level, outside any overlay.
  GameObject& sprite(const std::string& name, GameObject* parent, Vec3 at, Vec3 scale, engine::Color color) {
    GameObject& o = e.create_object(name, parent);
    o.set_local_position(at);
    o.set_local_scale(scale);
    auto& s = o.add_component<engine::Sprite>();
    s.collection = {name};
    s.sprite = name;
    s.color = color;
    return o;
  }
  GameObject& box(const std::string& name, Vec3 at, Vec3 scale = Vec3::one(), engine::Color color = {0.5f, 0.4f, 0.3f, 1}) {
    GameObject& o = e.create_object(name);
    o.set_position(at);
    o.set_local_scale(scale);
    o.add_component<engine::Renderer>().materials = {{color, {}}};
    return o;
  }
  // The result refers to the fixture's own list, and of() gives pointers into it. Another build()
  // rewrites that list, so fetch both again after it.
  const screen::DrawList& build() {
    builder.build(e, kW, kH, list);
    return list;
  }
  // Keeps the paint order, so a shape comes before the text or front drawn over it.
  std::vector<const DrawCommand*> of(const GameObject& o) const {
    std::vector<const DrawCommand*> out;
    for (const DrawCommand& c : list.commands()) {
      if (c.object == &o) out.push_back(&c);
    }
    return out;
  }
  // An object that drew nothing gets the number of commands, which is past every drawn one.
  std::size_t index_of(const GameObject& o) const {
    auto cmds = list.commands();
    for (std::size_t i = 0; i < cmds.size(); ++i) {
      if (cmds[i].object == &o) return i;
    }
    return cmds.size();
  }

  engine::Engine e;
  screen::DrawListBuilder builder;
  screen::DrawList list;
};

void expect_rect(Rect r, Rect want) {
  EXPECT_NEAR(r.x, want.x, 0.01f);
  EXPECT_NEAR(r.y, want.y, 0.01f);
  EXPECT_NEAR(r.w, want.w, 0.01f);
  EXPECT_NEAR(r.h, want.h, 0.01f);
}

TEST_F(DrawListTest, TheTwoDLayerIsInScreenUnitsFromTheCentre) {
  GameObject& ui = overlay("UI");
  GameObject& b = sprite("Btn", &ui, {2, -1, 0}, {2, 1, 1}, {1, 0, 0, 1});
  b.add_component<engine::Button>();
  auto& label = b.add_component<engine::TextLabel>();
  label.text = "Go";
  label.size = 0.4f;
  build();

  EXPECT_FLOAT_EQ(list.overlay_scale(), 50);
  auto cmds = of(b);
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0]->kind, DrawKind::Polygon);
  EXPECT_EQ(cmds[0]->layer, Layer::Overlay);
  // The centre is 500 + 2 * 50 = 600 across and 250 + 1 * 50 = 300 down, since y goes up in the
  // layer and down on the screen. A size of 100 by 50 then puts the corner at (550, 275).
  expect_rect(cmds[0]->bounds(), {550, 275, 100, 50});
  EXPECT_EQ(cmds[0]->fill, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(cmds[1]->kind, DrawKind::Text);
  EXPECT_EQ(cmds[1]->text, "Go");
  EXPECT_FLOAT_EQ(cmds[1]->centre.x, 600);
  EXPECT_FLOAT_EQ(cmds[1]->centre.y, 300);
  // A label's size is in layer units, whatever the object's scale.
  EXPECT_FLOAT_EQ(cmds[1]->text_height, 20);
  ASSERT_EQ(list.buttons().size(), 1u);
  expect_rect(list.buttons()[0].rect, {550, 275, 100, 50});
  EXPECT_EQ(list.buttons()[0].object_id, b.id());
}

TEST_F(DrawListTest, ARendererBesideASpriteOrLabelIsItsMesh) {
  GameObject& ui = overlay("UI");
  GameObject& bg = sprite("Bg", &ui, {0, 0, 0}, {2, 1, 1}, {0, 0, 0, 0.5f});
  auto& bg_mesh = bg.add_component<engine::Renderer>();
  bg_mesh.shape = engine::Shape::Quad;
  GameObject& text = e.create_object("Clock", &ui);
  auto& label = text.add_component<engine::TextLabel>();
  label.text = "1:10";
  label.color = {1, 1, 0.5f, 1};
  auto& text_mesh = text.add_component<engine::Renderer>();
  text_mesh.materials = {{{0.5f, 1, 1, 1}, {}}};
  GameObject& b = sprite("Pause", &ui, {3, 3, 0}, {1, 1, 1}, {1, 1, 1, 1});
  b.add_component<engine::Button>();
  auto& b_mesh = b.add_component<engine::Renderer>();

  build();
  ASSERT_EQ(of(bg).size(), 1u) << "one quad, not a sprite and a quad";
  EXPECT_EQ(of(bg)[0]->fill, (engine::Color{0, 0, 0, 0.5f}));
  ASSERT_EQ(of(text).size(), 1u);
  EXPECT_EQ(of(text)[0]->kind, DrawKind::Text);
  // Multiplied channel by channel: (1, 1, 0.5) times (0.5, 1, 1) is (0.5, 1, 0.5).
  EXPECT_EQ(of(text)[0]->fill, (engine::Color{0.5f, 1, 0.5f, 1})) << "label colour times its material";
  // A button with a sprite and no label shows its sprite's name.
  ASSERT_EQ(of(b).size(), 2u);
  EXPECT_EQ(of(b)[1]->text, "Pause");

  // Only the renderers go off. The sprite and label beside them must vanish as well, because the
  // renderer stands for their mesh, while the button is a component of its own and stays.
  bg_mesh.set_enabled(false);
  text_mesh.set_enabled(false);
  b_mesh.set_enabled(false);
  build();
  EXPECT_TRUE(of(bg).empty());
  EXPECT_TRUE(of(text).empty());
  EXPECT_TRUE(of(b).empty());
  EXPECT_EQ(list.buttons().size(), 1u) << "a button whose mesh is off still takes presses";
}

TEST_F(DrawListTest, ALayerWhoseCameraIsOffDrawsNothingAndTakesNoPresses) {
  GameObject& ui = overlay("UI");
  GameObject& b = sprite("Btn", &ui, {0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1});
  b.add_component<engine::Button>();
  build();
  ASSERT_FALSE(of(b).empty());

  ui.require<engine::Camera>().set_enabled(false);
  build();
  EXPECT_TRUE(of(b).empty());
  EXPECT_TRUE(list.buttons().empty());

  // The camera comes back on first, so that the disabled button is the only thing that can empty
  // the button list.
  ui.require<engine::Camera>().set_enabled(true);
  b.require<engine::Button>().set_enabled(false);
  build();
  EXPECT_FALSE(of(b).empty());
  EXPECT_TRUE(list.buttons().empty()) << "a disabled button is drawn but not pressable";
}

// All four sprites share the screen's centre, so only the ordering rules tell them apart. Raised
// is the farthest at z 9 but has sorting order 2, so it beats Near, and A wins over all through
// its camera's depth of 11. The order is Far, Near, Raised, A.
TEST_F(DrawListTest, PaintOrderIsCameraDepthThenSortingOrderThenDistance) {
  GameObject& top = overlay("Top", 11);
  GameObject& under = overlay("Under", 10);
  GameObject& a = sprite("A", &top, {0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1});
  GameObject& far = sprite("Far", &under, {0, 0, 5}, {1, 1, 1}, {1, 1, 1, 1});
  GameObject& near = sprite("Near", &under, {0, 0, -1}, {1, 1, 1}, {1, 1, 1, 1});
  GameObject& raised = sprite("Raised", &under, {0, 0, 9}, {1, 1, 1}, {1, 1, 1, 1});
  raised.require<engine::Sprite>().sorting_order = 2;
  a.add_component<engine::Button>();
  near.add_component<engine::Button>();
  build();
  EXPECT_LT(index_of(far), index_of(near));
  EXPECT_LT(index_of(near), index_of(raised));
  EXPECT_LT(index_of(raised), index_of(a));
  // Overlapping buttons: the one drawn on top takes the press.
  ASSERT_EQ(list.buttons().size(), 2u);
  // Buttons are listed topmost first, the reverse of painting.
  EXPECT_EQ(list.buttons()[0].object_id, a.id());
  ASSERT_NE(list.button_at({500, 250}), nullptr);
  EXPECT_EQ(list.button_at({500, 250})->object_id, a.id());
  // The sprites cover 475 to 525 by 225 to 275, so this point misses them all and the answer is
  // null.
  EXPECT_EQ(list.button_at({10, 10}), nullptr);
}

TEST_F(DrawListTest, CollapsedOrHiddenObjectsDrawNothing) {
  GameObject& ui = overlay("UI");
  // A scale of zero must drop the label too, although a label's text size doesn't depend on the
  // object's scale.
  GameObject& b = sprite("Btn", &ui, {0, 0, 0}, {0, 0, 0}, {1, 1, 1, 1});
  b.add_component<engine::Button>();
  b.add_component<engine::TextLabel>().text = "GO";
  GameObject& hidden = sprite("Hidden", &ui, {1, 1, 0}, {1, 1, 1}, {1, 1, 1, 1});
  hidden.set_active(false);
  build();
  EXPECT_TRUE(of(b).empty());
  EXPECT_TRUE(of(hidden).empty());
  EXPECT_TRUE(list.buttons().empty());
}

TEST_F(DrawListTest, AButtonsColliderGivesItsPressArea) {
  GameObject& ui = overlay("UI");
  GameObject& b = sprite("Btn", &ui, {0, 0, 0}, {2, 2, 1}, {1, 1, 1, 1});
  b.add_component<engine::Button>();
  auto& box = b.add_component<engine::BoxCollider2D>();
  box.size = {0.5f, 1};
  box.offset = {0.5f, 0};
  build();
  ASSERT_EQ(list.buttons().size(), 1u);
  // The collider is scaled with its object: 0.5 by 1 becomes 1 by 2 units, or 50 by 100 pixels,
  // and the offset of 0.5 becomes one unit, which moves the centre to x 550. The sprite's own area
  // would have been 100 by 100 from (450, 200).
  expect_rect(list.buttons()[0].rect, {525, 200, 50, 100});
}

TEST_F(DrawListTest, TheWorldIsSeenFromAboveWithShapesSizedByTheirColliders) {
  top_down_camera();
  GameObject& plain = box("Plain", {4, 0, 2}, {2, 1, 1});
  GameObject& ground = box("Ground", {0, -1, 0});
  ground.require<engine::Renderer>().sorting_order = -10;
  auto& collider = ground.add_component<engine::BoxCollider>();
  collider.size = {40, 1, 20};
  collider.center = {2, 0, 0};
  GameObject& ball = box("Ball", {-4, 0, 0}, {3, 3, 3});
  ball.require<engine::Renderer>().shape = engine::Shape::Sphere;
  build();

  ASSERT_NE(list.world_camera(), nullptr);
  ASSERT_EQ(of(plain).size(), 1u);
  // Scaled to 2 by 1, the box spans x 3 to 5 and z 1.5 to 2.5. Its far edge, z 2.5, is the top one
  // on the screen.
  expect_rect(of(plain)[0]->bounds(), {500 + 3 * 25, 250 - 2.5f * 25, 2 * 25, 25});
  ASSERT_EQ(of(ground).size(), 1u);
  // The collider's size and centre replace the unit box: x runs from 2 - 20 = -18 to 22 and z from
  // -10 to 10.
  expect_rect(of(ground)[0]->bounds(), {500 - 18 * 25, 250 - 10 * 25, 40 * 25, 20 * 25});
  EXPECT_LT(index_of(ground), index_of(plain)) << "lower sorting order first";
  ASSERT_EQ(of(ball).size(), 1u);
  EXPECT_EQ(of(ball)[0]->kind, DrawKind::Circle);
  // A scale of 3 is the diameter, so the radius is 1.5 units, or 37.5 pixels.
  EXPECT_FLOAT_EQ(of(ball)[0]->radius, 1.5f * 25);
  EXPECT_FLOAT_EQ(of(ball)[0]->centre.x, 400);
}

TEST_F(DrawListTest, HigherObjectsDrawOverLowerOnesAndBodiesShowTheirFront) {
  top_down_camera();
  // The higher box is made first, so drawing in order of creation would fail the test.
  GameObject& high = box("High", {0, 3, 0});
  GameObject& low = box("Low", {0, 0, 0});
  GameObject& cart = e.create_object("Cart");
  // The body is on the parent and the renderer on the child, so the front mark must come from a
  // Rigidbody found further up the hierarchy.
  cart.add_component<engine::Rigidbody>();
  GameObject& model = box("Model", {1, 1, 1});
  model.set_parent(&cart);
  build();
  EXPECT_LT(index_of(low), index_of(high));
  EXPECT_EQ(of(low).size(), 1u);
  ASSERT_EQ(of(model).size(), 2u) << "the body and its front";
  const Rect body = of(model)[0]->bounds(), front = of(model)[1]->bounds();
  // Screen y grows downwards, so a smaller y is further up. The model isn't turned and faces +z,
  // which the top-down camera shows as up.
  EXPECT_LT(front.y, body.y + body.h / 2) << "the front is up the screen, where the model faces";
}

TEST_F(DrawListTest, TheViewFollowsTheChaseTargetWithItsHeadingUp) {
  GameObject& target = e.create_object("Cart");
  target.set_position({10, 0, 10});
  target.set_euler_angles({0, 90, 0});  // facing +x
  GameObject& cam = e.create_object("Chase");
  cam.add_component<engine::Camera>().view_size = 10;
  cam.add_component<engine::ChaseCamera>().target = &target;
  cam.set_position({2, 5, 10});
  cam.look_at(target.position());
  GameObject& ahead = box("Ahead", {12, 0, 10});
  GameObject& right = box("Right", {10, 0, 7});  // facing +x, right is -z
  build();
  // The view's centre is 0.3 of the view size (3 units) ahead of the cart, so the cart sits
  // 75 pixels below the middle of the screen.
  ASSERT_EQ(of(ahead).size(), 1u);
  // The cart is at x 10 facing +x, so the view's centre is at x 13. A box at x 12 is one unit
  // short of it and lands 25 pixels below the middle, at y 275.
  EXPECT_NEAR(of(ahead)[0]->bounds().centre().x, 500, 0.01f);
  EXPECT_NEAR(of(ahead)[0]->bounds().centre().y, 250 + 75 - 2 * 25, 0.01f);
  ASSERT_EQ(of(right).size(), 1u);
  EXPECT_NEAR(of(right)[0]->bounds().centre().x, 500 + 3 * 25, 0.01f);
  // This box is level with the cart, so it shares the cart's y of 325 and is moved only sideways,
  // by three units.
  EXPECT_NEAR(of(right)[0]->bounds().centre().y, 250 + 75, 0.01f);
}

TEST_F(DrawListTest, MarkersPointAtShownTargetsThatAreNotHidden) {
  top_down_camera();
  GameObject& near = box("Near", {2, 0, 2});
  near.require<engine::Renderer>().shape = engine::Shape::Route;
  near.require<engine::Renderer>().materials = {{{0, 1, 0, 0.5f}, {}}};
  GameObject& east = e.create_object("East");
  // At 25 pixels a unit this is 2500 pixels right of the middle on a screen 1000 wide, so it can
  // only be shown by an edge pointer.
  east.set_position({100, 0, 0});
  GameObject& hidden_flag = e.create_object("Flagged");
  hidden_flag.set_position({-100, 0, 0});
  GameObject& hidden_object = e.create_object("Hidden");
  hidden_object.set_position({0, 0, 100});
  hidden_object.set_active(false);
  GameObject& overlay_object = e.create_object("Markers");
  auto& markers = overlay_object.add_component<engine::TargetMarkers>();
  markers.targets = {&near, &east, &hidden_flag, &hidden_object};
  // Flags are matched to targets by index, so the third hides Flagged. The object named Hidden has
  // a false flag and is left out because it is inactive.
  markers.hidden = {false, false, true, false};
  build();

  std::vector<const DrawCommand*> marks;
  for (const DrawCommand& c : list.commands()) {
    if (c.layer == Layer::Markers) marks.push_back(&c);
  }
  ASSERT_EQ(marks.size(), 3u) << "a pin, and an edge pointer with its distance";
  // The pin stands over the target, in its colour made opaque.
  const Rect pin = marks[0]->bounds();
  EXPECT_NEAR(pin.centre().x, 550, 0.01f);
  // Near's centre is at y 250 - 2 * 25 = 200, and the pin's lower end may not reach more than a
  // pixel below it.
  EXPECT_LT(pin.y + pin.h, 200.0f + 1);
  EXPECT_EQ(marks[0]->fill, (engine::Color{0, 1, 0, 1}));
  // The pointer sits at the right edge, pointing right.
  const Rect edge = marks[1]->bounds();
  EXPECT_GT(edge.x + edge.w, kW - 40.0f);
  EXPECT_NEAR(edge.centre().y, 250, 12);
  // East has no renderer to take a colour from, so its pointer has the default marker colour.
  EXPECT_EQ(marks[1]->fill, screen::kMarkerColor);
  EXPECT_EQ(marks[2]->kind, DrawKind::Text);
  EXPECT_EQ(marks[2]->text, "100 m");
}

TEST_F(DrawListTest, ASceneWithoutAWorldCameraIsAScreenOfItsOwn) {
  GameObject& title = e.create_object("Title");
  title.set_position({0, 2, 0});
  title.add_component<engine::TextLabel>().text = "Main Menu";
  GameObject& play = sprite("Play", nullptr, {0, -1, 0}, {3, 1, 1}, {1, 1, 1, 1});
  play.add_component<engine::Button>();
  build();
  EXPECT_EQ(list.world_camera(), nullptr);
  ASSERT_EQ(of(title).size(), 1u);
  // The scene has no camera, yet it is laid out at the overlay's 50 pixels a unit from the centre:
  // 250 - 2 * 50 = 150.
  EXPECT_FLOAT_EQ(of(title)[0]->centre.y, 150);
  ASSERT_EQ(list.buttons().size(), 1u);
  expect_rect(list.buttons()[0].rect, {425, 275, 150, 50});
}

TEST_F(DrawListTest, StorageIsReusedFromFrameToFrame) {
  GameObject& ui = overlay("UI");
  for (int i = 0; i < 20; ++i) {
    sprite("S" + std::to_string(i), &ui, {0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1})
        .add_component<engine::TextLabel>()
        .text = "a label long enough to live on the heap";
  }
  build();
  // Kept only to compare addresses after the second build and not read through, since that build
  // rewrites the commands. An unchanged scene must give the same count in the same storage.
  const DrawCommand* first = list.commands().data();
  const std::size_t n = list.commands().size();
  build();
  EXPECT_EQ(list.commands().data(), first);
  EXPECT_EQ(list.commands().size(), n);
}

}  // namespace
