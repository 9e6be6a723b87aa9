// What shows on top of the world, on small scenes made in code: a panel takes the screen for
// itself, markers keep clear of the heads-up display, the minimap follows the chase target.

#include "app/screen/hud_rules.hpp"
#include "app/screen/state_text.hpp"
#include "platform/state_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <string>
#include <vector>

#include "app/screen/draw_list.hpp"
#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/map.hpp"
#include "platform/render.hpp"
#include "platform/target_markers.hpp"
#include "platform/text_label.hpp"
#include "platform/vehicle.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using screen::DrawCommand;
using screen::Layer;
using screen::Rect;

// Builds tiny scenes by hand, turns each into a draw list and checks which commands and button
// regions come out, and where. The fixture supplies a world camera and an overlay camera. A test
// adds objects, calls build(), then queries the shared list, so a scene change shows only after
// another build(). One test stands apart from the fixture and checks how a float in a state table
// is read as a whole number. At this size the 2D layer spans x -10 to 10 and y -5 to 5, with pixel
// y growing downwards.
constexpr int kW = 1000, kH = 500;  // 50 pixels per 2D unit

class HudRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& cam = e.create_object("WorldCam");
    cam.set_position({0, 10, 0});
    cam.set_euler_angles({90, 0, 0});
    cam.add_component<engine::Camera>().view_size = 10;
    hud = &e.create_object("Hud");
    auto& c = hud->add_component<engine::Camera>();
    c.overlay = true;
    // Half the visible height: 10 units over 500 pixels give the 50 pixels a unit that the
    // expected rectangles rely on.
    c.view_size = 5;
  }
  // The local scale doubles as the sprite's size in units, so a scale of 2.4 by 0.8 directly under
  // the HUD becomes 120 by 40 pixels.
  GameObject& sprite(const std::string& name, GameObject* parent, Vec3 at, Vec3 scale) {
    GameObject& o = e.create_object(name, parent);
    o.set_local_position(at);
    o.set_local_scale(scale);
    auto& s = o.add_component<engine::Sprite>();
    s.collection = {name};
    s.sprite = name;
    s.color = {1, 1, 1, 1};
    return o;
  }
  GameObject& button(const std::string& name, GameObject* parent, Vec3 at) {
    GameObject& o = sprite(name, parent, at, {1, 1, 1});
    o.add_component<engine::Button>();
    return o;
  }
  const screen::DrawList& build() {
    builder.build(e, kW, kH, list);
    return list;
  }
  // Matches by address, not name, and looks only at the list left by the last build().
  bool drawn(const GameObject& o) const {
    for (const DrawCommand& c : list.commands()) {
      if (c.object == &o) return true;
    }
    return false;
  }
  // Kept apart from drawn() because presses go through the button regions, a separate list from
  // the draw commands.
  bool pressable(const GameObject& o) const {
    for (const screen::ButtonRegion& b : list.buttons()) {
      if (&b.button->game_object() == &o) return true;
    }
    return false;
  }

  engine::Engine e;
  GameObject* hud = nullptr;
  screen::DrawListBuilder builder;
  screen::DrawList list;
};

TEST_F(HudRulesTest, APanelUpHidesEverythingOfThe2DLayersThatIsNotItsOwn) {
  GameObject& pause = button("Pause", hud, {8, 4, 0});
  GameObject& health = sprite("Health", hud, {-6, 4.4f, 0}, {1, 0.3f, 1});
  // Spans x 24.5 to 35.5, well past the right edge at 10, so being listed as a panel is not enough
  // to count as up.
  GameObject& dialog = sprite("Dialog", hud, {30, 0, 0}, {11, 8, 1});  // waiting off-screen
  GameObject& notice = sprite("Notice", hud, {0, 0, 0}, {10, 6, 1});   // large, but not a panel
  e.create_object("Panels").add_component<engine::ScreenPanels>().panels = {&dialog};
  GameObject& ok = button("Ok", &dialog, {0, -2, 0});
  GameObject& caption = e.create_object("Loading caption", hud);
  caption.add_component<engine::TextLabel>().text = "Loading...";

  build();
  EXPECT_TRUE(drawn(pause) && drawn(health) && drawn(caption) && drawn(notice));
  EXPECT_TRUE(pressable(pause));

  // Only the position changes; the same listed panel now covers the middle of the screen.
  dialog.set_local_position({0, 0, 0});
  build();
  EXPECT_TRUE(drawn(dialog));
  EXPECT_TRUE(drawn(ok));
  EXPECT_TRUE(pressable(ok));
  for (const GameObject* o : {&pause, &health, &caption, &notice})
    EXPECT_FALSE(drawn(*o)) << o->name();
  EXPECT_FALSE(pressable(pause)) << "a hidden button takes no presses";
  for (const DrawCommand& c : list.commands()) EXPECT_NE(c.layer, Layer::Markers);

  // A third of it still off the screen: sliding in, not up yet.
  dialog.set_local_position({8, 0, 0});
  // In scene units the panel now runs from 2.5 to 13.5, so 3.5 of its 11 units lie past the edge
  // at 10 and the HUD has to come back.
  build();
  EXPECT_TRUE(drawn(pause));
}

// The HUD dropped under an up panel must not hide from a finger what the panel paints over
// its own buttons: a button's "painted over from" follows the commands that are kept.
TEST_F(HudRulesTest, WhatAnUpPanelPaintsOverItsButtonStillCoversIt) {
  // These two give the panel something to drop; with nothing removed, an index that failed to
  // follow the kept commands could still look right.
  button("Pause", hud, {8, 4, 0});
  sprite("Health", hud, {-6, 4.4f, 0}, {1, 0.3f, 1});
  GameObject& dialog = sprite("Dialog", hud, {0, 0, 0}, {11, 8, 1});
  e.create_object("Panels").add_component<engine::ScreenPanels>().panels = {&dialog};
  GameObject& ok = button("Ok", &dialog, {0, -2, 0});
  GameObject& sheet = sprite("Sheet", &dialog, {0, -2, 0}, {3, 3, 1});  // painted after Ok
  build();
  const screen::ButtonRegion* region = nullptr;
  for (const screen::ButtonRegion& b : list.buttons()) {
    if (&b.button->game_object() == &ok) region = &b;
  }
  ASSERT_NE(region, nullptr);
  const auto commands = list.commands();
  // Equality is allowed, since an index at the end means nothing is painted over the button. Past
  // the end, both loops below would be skipped and the second check would pass without testing
  // anything.
  ASSERT_LE(region->painted_over_from, commands.size());
  bool sheet_over = false;
  for (std::size_t i = region->painted_over_from; i < commands.size(); ++i) {
    sheet_over = sheet_over || commands[i].object == &sheet;
  }
  EXPECT_TRUE(sheet_over);
  // The opposite error: an index that starts too early would count the panel behind the button as
  // covering it.
  for (std::size_t i = region->painted_over_from; i < commands.size(); ++i) {
    EXPECT_NE(commands[i].object, &dialog) << "the panel under its button is not over it";
  }
}

TEST_F(HudRulesTest, MarkersKeepClearOfTheButtonsAndTheMinimapShowsTheTarget) {
  GameObject& cart = e.create_object("Cart");
  e.objects_named("WorldCam").front()->add_component<engine::ChaseCamera>().target = &cart;
  GameObject& gate = e.create_object("Gate");
  gate.set_position({0, 0, 60});  // straight ahead, off the top of the screen
  // Half-transparent on purpose: the minimap is expected to paint the gate in the same red at full
  // alpha.
  gate.add_component<engine::Renderer>().materials = {{{1, 0, 0, 0.5f}, {}}};
  // Sits at the top centre, in the direction of the gate, where its marker would otherwise tend to
  // land.
  GameObject& clock = sprite("Clock", hud, {0, 4.4f, 0}, {2.4f, 0.8f, 1});
  GameObject& markers = e.create_object("Markers");
  markers.add_component<engine::TargetMarkers>().targets = {&gate};
  build();

  // The clock in pixels: centred on x 500, with its top at 250 - 220 - 20 = 10, so it covers x 440
  // to 560 and y 10 to 50.
  const Rect clock_rect{500 - 60, 250 - 4.4f * 50 - 20, 120, 40};
  // The checks in the loop run only for matching commands, so these flags keep a list without
  // markers or map dots from passing.
  bool marker = false, on_map = false;
  for (const DrawCommand& c : list.commands()) {
    const Rect b = c.bounds();
    if (c.layer == Layer::Markers) {
      marker = true;
      // Two rectangles are apart if one ends before the other begins on either axis; touching
      // edges count as clear.
      const bool clear = b.x + b.w <= clock_rect.x || b.x >= clock_rect.x + clock_rect.w ||
                         b.y + b.h <= clock_rect.y || b.y >= clock_rect.y + clock_rect.h;
      EXPECT_TRUE(clear) << "a marker under the clock";
    }
    if (c.layer == Layer::Minimap && c.object == &gate) {
      on_map = true;
      const Rect map = screen::minimap_rect(kW, kH);
      EXPECT_TRUE(map.contains(c.centre));
      EXPECT_LT(c.centre.y, map.centre().y) << "the gate lies north of the cart";
      EXPECT_EQ(c.fill, (engine::Color{1, 0, 0, 1}));
    }
  }
  EXPECT_TRUE(marker);
  EXPECT_TRUE(on_map);
  EXPECT_TRUE(drawn(clock));
}

}  // namespace

namespace {

TEST(StateNumbers, FloatsAreFlooredAndOutOfRangeOnesMatchNothing) {
  float f = 0;
  engine::StateTable table;
  // The table is given the variable's address once, so assigning f in the loop changes what is
  // read without adding it again.
  table.add("GameManager.f", &f);
  struct Case {
    float value;
    bool read;
    long long expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // -0.5 tells flooring (-1) from truncation (0). 1e30 exceeds what a long long holds, about
  // 9.2e18, and converting it, an infinity or NaN directly would be undefined behaviour, so those
  // reads must report false.
  for (Case c : {Case{2.7f, true, 2}, Case{-0.5f, true, -1}, Case{1e30f, false, 0},
                 Case{-inf, false, 0}, Case{nan, false, 0}}) {
    f = c.value;
    long long out = 0;
    EXPECT_EQ(screen::state_number(&table, "GameManager.f", out), c.read) << c.value;
    if (c.read) {
      EXPECT_EQ(out, c.expected) << c.value;
    }
  }
}

}  // namespace

namespace {

// The minimap is north up: the cart's arrow points along its heading whichever way it faces,
// and an "N" at the top edge says where north is.
TEST_F(HudRulesTest, TheMinimapsArrowPointsWhereTheCartHeadsWithNorthMarked) {
  GameObject& cart = e.create_object("Cart");
  e.objects_named("WorldCam").front()->add_component<engine::ChaseCamera>().target = &cart;
  struct Case {
    const char* heading;
    float yaw;     // degrees about y; 0 is north (+z), 90 east (+x)
    float dx, dy;  // the expected direction on the map, y down
  };
  const float d = 0.7071f;
  // At yaw 45 the heading is sin 45 = 0.7071 east and cos 45 = 0.7071 north; north is up and y
  // grows downwards, hence (d, -d).
  const Case cases[] = {{"N", 0, 0, -1},   {"NE", 45, d, -d},  {"E", 90, 1, 0},  {"SE", 135, d, d},
                        {"S", 180, 0, 1},  {"SW", 225, -d, d}, {"W", 270, -1, 0}, {"NW", 315, -d, -d}};
  // Each pass looks both commands up afresh, because build() refills the list they point into.
  for (const Case& c : cases) {
    cart.set_euler_angles({0, c.yaw, 0});
    build();
    const DrawCommand* arrow = nullptr;
    const DrawCommand* north = nullptr;
    for (const DrawCommand& k : list.commands()) {
      if (k.layer == Layer::Minimap && k.object == &cart) arrow = &k;
      if (k.layer == Layer::Minimap && k.kind == screen::DrawKind::Text && k.text == "N") north = &k;
    }
    ASSERT_NE(arrow, nullptr) << c.heading;
    ASSERT_EQ(arrow->count, 3u) << c.heading;
    const screen::Point mid = screen::minimap_rect(kW, kH).centre();
    // The first point is the arrow's tip. The chase target sits at the map's centre, so the line
    // from there to the tip gives the heading, and dividing by its length leaves the arrow's size
    // out of the comparison.
    const float tx = arrow->points[0].x - mid.x, ty = arrow->points[0].y - mid.y;
    const float len = std::sqrt(tx * tx + ty * ty);
    EXPECT_NEAR(tx / len, c.dx, 0.02f) << "heading " << c.heading;
    EXPECT_NEAR(ty / len, c.dy, 0.02f) << "heading " << c.heading;
    ASSERT_NE(north, nullptr) << c.heading;
    // Checked for every heading, so a map that turned with the cart would fail here.
    EXPECT_NEAR(north->centre.x, mid.x, 1) << "north is straight up";
    EXPECT_LT(north->centre.y, mid.y);
  }
}

}  // namespace
