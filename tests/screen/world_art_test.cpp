// The map's own components (ground areas, roads, props) on small scenes made in code: what
// the loader accepts and refuses, and what the draw list makes of them.

#include "app/screen/art/world_art.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/screen/draw_list.hpp"
#include "platform/engine.hpp"
#include "platform/map.hpp"
#include "platform/registry.hpp"
#include "platform/render.hpp"
#include "platform/scene_file.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using screen::DrawCommand;

// Builds small scenes, turns them into a draw list and checks which commands belong to which
// object, in what order, colour and place. WorldArtTest holds one engine, one builder and one
// list; a test adds objects, calls build() and then reads the list through of() and has_fill(), so
// a change to the scene shows only after another build(). MapLoadTest needs no engine: it feeds
// the text of one component to the scene parser and looks at the result and the error text.
constexpr int kW = 1000, kH = 500;

class WorldArtTest : public ::testing::Test {
 protected:
  // The camera looks straight down, so world x runs across the screen and world z up it; the
  // expected pixel values rest on this.
  void SetUp() override {
    GameObject& cam = e.create_object("WorldCam");
    cam.set_position({0, 10, 0});
    cam.set_euler_angles({90, 0, 0});
    // view_size is half the visible height: 500 pixels over 2 * 10 metres gives the 25, and the
    // 1000 pixel width then shows x from -20 to 20.
    cam.add_component<engine::Camera>().view_size = 10;  // 25 pixels a metre
  }
  GameObject& box(const std::string& name, Vec3 at, engine::Color color = {0.5f, 0.4f, 0.3f, 1}) {
    GameObject& o = e.create_object(name);
    o.set_position(at);
    o.add_component<engine::Renderer>().materials = {{color, {}}};
    return o;
  }
  const screen::DrawList& build() {
    builder.build(e, kW, kH, list);
    return list;
  }
  // Picks commands by the object they are credited to. The pointers lead into the list, so use
  // them before the next build() refills it.
  std::vector<const DrawCommand*> of(const GameObject& o) const {
    std::vector<const DrawCommand*> out;
    for (const DrawCommand& c : list.commands()) {
      if (c.object == &o) out.push_back(&c);
    }
    return out;
  }
  // Compares red, green and blue exactly and leaves alpha out.
  bool has_fill(const GameObject& o, engine::Color c) const {
    for (const DrawCommand* d : of(o)) {
      if (d->fill.r == c.r && d->fill.g == c.g && d->fill.b == c.b) return true;
    }
    return false;
  }

  engine::Engine e;
  screen::DrawListBuilder builder;
  screen::DrawList list;
};

TEST_F(WorldArtTest, AWornPropReplacesItsObjectsShapeAndHidesWithIt) {
  GameObject& bale = box("Bale", {2, 0, 0}, {0.1f, 0.9f, 0.1f, 1});
  GameObject& look = e.create_object("Look");
  auto& prop = look.add_component<engine::Prop>();
  prop.kind = engine::PropKind::Bale;
  prop.on = &bale;

  build();
  ASSERT_FALSE(of(bale).empty());
  // The bale's own box (in its material's colour, drawn as one quad) gives way to the art,
  // which is tinted by that material and laid over the same footprint.
  EXPECT_GT(of(bale).size(), 1u);
  EXPECT_TRUE(has_fill(bale, {0.1f, 0.9f, 0.1f, 1}));
  const screen::Rect r = of(bale).front()->bounds();
  // The bale's centre is at 500 + 50 = 550 and the shadow's at about 552.5; the tolerance of 3
  // pixels takes in both.
  EXPECT_NEAR(r.x + r.w / 2, 500 + 2 * 25 + 0.1f * 25, 3);  // the shadow sits a little off
  // Art worn by another object is credited to that object, so the prop's own holder has no
  // commands.
  EXPECT_TRUE(of(look).empty());

  bale.set_active(false);
  build();
  EXPECT_TRUE(of(bale).empty());

  bale.set_active(true);
  prop.set_enabled(false);
  build();
  ASSERT_EQ(of(bale).size(), 1u) << "switched off, the prop leaves the box as it was";
}

TEST_F(WorldArtTest, GroundAreasDrawUnderRoadsAndRoadsUnderProps) {
  GameObject& field = e.create_object("Field");
  auto& area = field.add_component<engine::GroundArea>();
  area.kind = engine::GroundKind::Yard;
  area.size = {10, 10};
  GameObject& road = e.create_object("Road");
  auto& line = road.add_component<engine::RoadLine>();
  line.points = {{-5, 0, 0}, {5, 0, 0}};
  line.width = 2;
  GameObject& tree = e.create_object("Tree");
  tree.set_position({0, 0, 3});
  tree.add_component<engine::Prop>().size = {2, 2};

  build();
  // Index of the object's first command, or the list's size when it has none.
  auto first = [&](const GameObject& o) {
    auto cmds = list.commands();
    for (std::size_t i = 0; i < cmds.size(); ++i) {
      if (cmds[i].object == &o) return i;
    }
    return cmds.size();
  };
  ASSERT_LT(first(field), first(road));
  ASSERT_LT(first(road), first(tree));
  EXPECT_TRUE(has_fill(field, screen::art::ground_color(engine::GroundKind::Yard)));
  EXPECT_TRUE(has_fill(road, screen::art::road_color(engine::RoadKind::Dirt)));
  // The road spans its points: 10 m at 25 pixels a metre, centred on the screen.
  float x0 = 1e9f, x1 = -1e9f;
  for (const DrawCommand* c : of(road)) {
    x0 = std::min(x0, c->bounds().x);
    x1 = std::max(x1, c->bounds().x + c->bounds().w);
  }
  // The road reaches 1.35 m past each end point, more than its half width of 1 m: 500 - 125 -
  // 33.75 = 341.25 on the left and 658.75 on the right.
  EXPECT_NEAR(x0, 500 - 5 * 25 - 1.35f * 25, 2);
  EXPECT_NEAR(x1, 500 + 5 * 25 + 1.35f * 25, 2);
}

TEST_F(WorldArtTest, WhatIsOffScreenIsNotDrawn) {
  GameObject& far = e.create_object("FarTree");
  far.set_position({500, 0, 0});
  far.add_component<engine::Prop>().size = {3, 3};
  GameObject& road = e.create_object("FarRoad");
  road.add_component<engine::RoadLine>().points = {{400, 0, 0}, {450, 0, 0}};
  build();
  EXPECT_TRUE(of(far).empty());
  EXPECT_TRUE(of(road).empty());
}

TEST_F(WorldArtTest, ACartsWheelsTurnAsItRollsAndStandStillWhenItStops) {
  GameObject& cart = box("Cart", {0, 0, 0});
  cart.set_local_scale({1.4f, 1, 2.6f});
  GameObject& look = e.create_object("Look");
  auto& prop = look.add_component<engine::Prop>();
  prop.kind = engine::PropKind::Cart;
  prop.on = &cart;
  auto picture = [&] {
    e.step(1.0f / 60);
    build();
    std::vector<float> ys;
    for (const DrawCommand* c : of(cart)) ys.push_back(c->bounds().y);
    return ys;
  };
  picture();
  const auto still = picture();
  EXPECT_EQ(picture(), still) << "standing still, nothing moves";
  cart.set_position({0, 0, 0.3f});
  auto rolled = picture();
  // Shifted back to where it stood, the picture still differs: the wheels have turned.
  const float shift = 0.3f * 25;
  // Moving 0.3 m along z lifts the cart 7.5 pixels up the screen, where y is smaller, so adding
  // 7.5 cancels the move itself.
  for (float& y : rolled) y += shift;
  // Rolling may add commands but must not lose one; the extra ones are cut off so that the two
  // pictures compare pair by pair.
  ASSERT_GE(rolled.size(), still.size());
  rolled.resize(still.size());
  bool turned = false;
  for (std::size_t i = 0; i < still.size(); ++i) turned |= std::abs(rolled[i] - still[i]) > 0.5f;
  EXPECT_TRUE(turned);
}

// text is the component block put under object "A"; expected is a piece of the error message, or
// an empty string when the text must load.
struct Refusal {
  const char* text;
  const char* expected;
};

class MapLoadTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(MapLoadTest, TheLoaderChecksMapFieldsLikeAnyOther) {
  engine::ComponentRegistry registry;
  engine::register_platform_components(registry);
  std::string error;
  // "A" is the only object in the scene, so a reference to "A" resolves while "B", "Nobody" and
  // "Ghost" do not.
  auto parsed = engine::parse_scene(std::string("scene \"S\"\nobject \"A\"\n") + GetParam().text,
                                    "s.scene", registry, error);
  if (GetParam().expected[0] == 0) {
    EXPECT_TRUE(parsed) << error;
  } else {
    EXPECT_FALSE(parsed);
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
  }
}

// The ShowWhen row with one object and two values loads, so its lists need not be equally long. In
// the points and panels rows only the second item is bad, which shows that the check goes past the
// first.
INSTANTIATE_TEST_SUITE_P(
    Fields, MapLoadTest,
    ::testing::Values(
        Refusal{"component GroundArea\n  kind = Water\n  size = (40, 8)\n", ""},
        Refusal{"component GroundArea\n  kind = Lava\n", "GroundArea, field \"kind\""},
        Refusal{"component GroundArea\n  size = (1, 2, 3)\n", "field \"size\": expected (x, y)"},
        Refusal{"component RoadLine\n  points = [(0, 0, 0), (1, 0)]\n", "field \"points\""},
        Refusal{"component RoadLine\n  width = wide\n", "field \"width\""},
        Refusal{"component Prop\n  kind = Barn\n  on = \"Nobody\"\n", "no object \"Nobody\""},
        Refusal{"component Prop\n  kind = Castle\n", "field \"kind\""},
        Refusal{"component ShowWhen\n  objects = [\"A\"]\n  values = [1, 2]\n", ""},
        Refusal{"component ShowWhen\n  objects = [\"Ghost\"]\n", "no object \"Ghost\""},
        Refusal{"component StateText\n  values = [one]\n", "field \"values\""},
        Refusal{"component ScreenPanels\n  panels = [\"A\", \"B\"]\n", "no object \"B\""}));

}  // namespace
