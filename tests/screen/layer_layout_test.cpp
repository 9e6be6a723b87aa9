// Where 2D items land on screens of other shapes than the 16:9 their scenes are made for, on
// small scenes made in code: HUD items keep to their edges, the middle stays, panels stay
// centred and slid-off panels stay off, covers and bands stretch, groups pass their children
// on, what the pointer drags keeps its place, and a label fits what it stands in.

#include "app/screen/layer_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/screen/draw_list.hpp"
#include "app/screen/text_fit.hpp"
#include "platform/button.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/text_label.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using screen::DrawCommand;
using screen::DrawKind;
using screen::Rect;

class LayerLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hud = &e.create_object("Hud");
    auto& cam = hud->add_component<engine::Camera>();
    cam.overlay = true;
    cam.orthographic = true;
    cam.view_size = 5;
  }
  GameObject& sprite(const std::string& name, GameObject* parent, Vec3 at, Vec3 scale = {1, 1, 1}) {
    GameObject& o = e.create_object(name, parent ? parent : hud);
    o.set_local_position(at);
    o.set_local_scale(scale);
    auto& s = o.add_component<engine::Sprite>();
    s.collection = {name};
    s.sprite = name;
    s.color = {1, 1, 1, 1};
    return o;
  }
  // The rect of `o`'s sprite on a `w` x `h` screen, in pixels.
  Rect rect(const GameObject& o, int w, int h) {
    builder.build(e, w, h, list);
    for (const DrawCommand& c : list.commands()) {
      if (c.object == &o && c.kind == DrawKind::Polygon) return c.bounds();
    }
    ADD_FAILURE() << o.name() << " is not drawn";
    return {};
  }
  const DrawCommand* text_of(const GameObject& o) {
    for (const DrawCommand& c : list.commands()) {
      if (c.object == &o && c.kind == DrawKind::Text) return &c;
    }
    return nullptr;
  }

  engine::Engine e;
  GameObject* hud = nullptr;
  screen::DrawListBuilder builder;
  screen::DrawList list;
};

struct Shape {
  const char* name;
  int w, h;
};
// 4:3, 16:9 and 21:9 at 720 pixels high (72 pixels a unit), and a square window.
constexpr Shape kFourThree{"4:3", 960, 720}, kSixteenNine{"16:9", 1280, 720}, kWide{"21:9", 1680, 720},
    kSquare{"1:1", 720, 720};

// A HUD item keeps its distance from its edges: a pause button 0.69 units from the right and
// top edges of a 16:9 screen (8.2, 4.4) is as far from them on every shape; the clock in the
// middle stays in the middle.
TEST_F(LayerLayoutTest, HudItemsKeepTheirDistanceFromTheirEdgesAndTheMiddleStays) {
  GameObject& pause = sprite("Pause", nullptr, {8.2f, 4.4f, 0}, {0.8f, 0.8f, 1});
  GameObject& steer = sprite("Left", nullptr, {-7.4f, -3.6f, 0}, {1.5f, 1.5f, 1});
  GameObject& clock = sprite("Clock", nullptr, {0, 4.4f, 0}, {2.4f, 0.8f, 1});
  for (const Shape& s : {kFourThree, kSixteenNine, kWide, kSquare}) {
    SCOPED_TRACE(s.name);
    // Pixels a unit: the height's tenth, less on a screen narrower than 16:9.
    const float unit = std::min(static_cast<float>(s.h) / 10, static_cast<float>(s.w) / (10 * 16.0f / 9));
    const Rect p = rect(pause, s.w, s.h);
    EXPECT_NEAR(static_cast<float>(s.w) - (p.x + p.w), (8.89f - 8.6f) * unit, 1.5f);
    EXPECT_NEAR(p.y, 0.2f * unit, 1.5f);
    const Rect l = rect(steer, s.w, s.h);
    EXPECT_NEAR(l.x, (8.89f - 8.15f) * unit, 1.5f);
    const Rect c = rect(clock, s.w, s.h);
    EXPECT_NEAR(c.centre().x, static_cast<float>(s.w) / 2, 0.5f);
  }
}

// A row as wide as a 16:9 screen fits a narrower one, in order and clear of each other.
TEST_F(LayerLayoutTest, ARowOfItemsKeepsItsOrderOnANarrowerScreen) {
  GameObject* row[5];
  const float xs[5] = {-7.4f, -3.2f, 0, 3.2f, 7.4f};
  for (int i = 0; i < 5; ++i) row[i] = &sprite("B" + std::to_string(i), nullptr, {xs[i], -2, 0}, {2.2f, 0.8f, 1});
  for (const Shape& s : {kFourThree, kSquare}) {
    SCOPED_TRACE(s.name);
    float right = -1;
    for (GameObject* b : row) {
      const Rect r = rect(*b, s.w, s.h);
      EXPECT_GE(r.x, 0);
      EXPECT_LE(r.x + r.w, static_cast<float>(s.w));
      EXPECT_GT(r.x, right) << b->name() << " runs into the one before it";
      right = r.x + r.w;
    }
  }
}

// A panel stays centred; slid off a 16:9 screen (x -15, 10 wide) it is off a wider one too,
// with nothing of it left at the edge.
TEST_F(LayerLayoutTest, APanelStaysCentredAndOneSlidOffStaysOff) {
  GameObject& panel = sprite("Panel", nullptr, {0, 0, 0}, {10, 7.5f, 1});
  for (const Shape& s : {kFourThree, kSixteenNine, kWide, {"phone 19.5:9", 2532, 1170}}) {
    SCOPED_TRACE(s.name);
    panel.set_local_position({0, 0, 0});
    EXPECT_NEAR(rect(panel, s.w, s.h).centre().x, static_cast<float>(s.w) / 2, 0.5f);
    panel.set_local_position({-15, 0, 0});
    const Rect r = rect(panel, s.w, s.h);
    EXPECT_LE(r.x + r.w, 0) << "a strip of the panel shows";
  }
}

// A cover (as large as the screen) stretches to the screen; a band as wide as the screen on
// its bottom edge stays on it, and one above it meets it.
TEST_F(LayerLayoutTest, CoversAndBandsStretchToTheScreen) {
  GameObject& sky = sprite("Sky", nullptr, {0, 0, 1}, {18, 10, 1});
  GameObject& wall = sprite("Wall", nullptr, {0, 0.5f, 0.5f}, {18, 9, 1});
  GameObject& skirting = sprite("Skirting", nullptr, {0, -4.5f, 0}, {18, 1, 1});
  for (const Shape& s : {kWide, kSquare}) {
    SCOPED_TRACE(s.name);
    const Rect c = rect(sky, s.w, s.h);
    EXPECT_LE(c.x, 0.5f);
    EXPECT_GE(c.x + c.w, static_cast<float>(s.w) - 0.5f);
    EXPECT_LE(c.y, 0.5f);
    EXPECT_GE(c.y + c.h, static_cast<float>(s.h) - 0.5f);
    const Rect w = rect(wall, s.w, s.h), k = rect(skirting, s.w, s.h);
    EXPECT_NEAR(w.y, 0, 0.5f) << "the wall keeps to the top";
    EXPECT_NEAR(k.y + k.h, static_cast<float>(s.h), 0.5f) << "the skirting keeps to the bottom";
    EXPECT_NEAR(w.y + w.h, k.y, 0.5f) << "and they meet";
  }
}

// A frame that draws nothing (a menu's group) passes its children on: a button in its corner
// keeps to the corner, a label on the group's backdrop stays on the backdrop.
TEST_F(LayerLayoutTest, AGroupsChildrenKeepToTheirOwnEdgesOrToTheirBackdrop) {
  GameObject& group = e.create_object("Group", hud);
  GameObject& corner = sprite("Back", &group, {-7.4f, 4.2f, 0}, {2.2f, 0.7f, 1});
  GameObject& backdrop = sprite("Backdrop", &group, {0, 0, 1}, {14, 8.6f, 1});
  GameObject& title = sprite("Title", &group, {0, 3.6f, 0}, {3, 0.6f, 1});
  const Rect c = rect(corner, kFourThree.w, kFourThree.h);
  EXPECT_GE(c.x, 0) << "the corner button runs off";
  EXPECT_LT(c.x, 1 * 54.0f);
  const Rect b = rect(backdrop, kSquare.w, kSquare.h), t = rect(title, kSquare.w, kSquare.h);
  EXPECT_GT(t.y, b.y) << "the title left its backdrop";
  EXPECT_LT(t.y + t.h, b.y + b.h);
  // The same for items straight under the camera: a heading on its ribbon stays on it.
  GameObject& ribbon = sprite("Ribbon", nullptr, {0, 2.5f, 0}, {7, 1, 1});
  GameObject& heading = sprite("Heading", nullptr, {0, 2.5f, -0.1f}, {3, 0.5f, 1});
  EXPECT_NEAR(rect(heading, kSquare.w, kSquare.h).centre().y, rect(ribbon, kSquare.w, kSquare.h).centre().y, 0.5f);
}

// What the pointer drags or hits (a 2D collider without a button) stays where the game puts
// it, whatever the shape: the game turns a finger into a place by the camera alone.
TEST_F(LayerLayoutTest, WhatThePointerDragsKeepsTheGamesPlace) {
  GameObject& hammer = sprite("Hammer", nullptr, {6, -3, 0});
  hammer.add_component<engine::BoxCollider2D>();
  const Rect r = rect(hammer, kWide.w, kWide.h);
  EXPECT_NEAR(r.centre().x, static_cast<float>(kWide.w) / 2 + 6 * 72, 0.5f);
}

// A label fits its button (smaller), its panel (broken at spaces) or the screen.
TEST_F(LayerLayoutTest, ALabelFitsItsButtonItsPanelOrTheScreen) {
  GameObject& button = sprite("Button", nullptr, {0, -3, 0}, {1.2f, 0.6f, 1});
  button.add_component<engine::Button>();
  auto& label = button.add_component<engine::TextLabel>();
  label.text = "Settings";
  label.size = 0.6f;
  GameObject& panel = sprite("Panel", nullptr, {0, 1, 0}, {6, 3, 1});
  GameObject& note = e.create_object("Note", &panel);
  auto& words = note.add_component<engine::TextLabel>();
  words.text = "Mind the rock and the tractor, and keep the horses out of the pond.";
  words.size = 0.4f;
  builder.build(e, kSixteenNine.w, kSixteenNine.h, list);
  const DrawCommand* b = text_of(button);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->text, "Settings");
  EXPECT_LE(screen::text_width(b->text, b->text_height), 1.2f * 72);
  EXPECT_LT(b->text_height, 0.6f * 72) << "it got smaller to fit";
  const DrawCommand* n = text_of(note);
  ASSERT_NE(n, nullptr);
  EXPECT_GT(screen::text_lines(n->text), 1) << "a panel's long text breaks at spaces";
  EXPECT_LE(screen::text_width(n->text, n->text_height), 6 * 72.0f);
}

TEST(TextFit, WrapsAtSpacesThenShrinksAndLeavesWhatFitsAsItIs) {
  std::string out;
  const float h = 20;
  const float wide = screen::text_width("one two three four", h);
  EXPECT_EQ(screen::fit_text("one two three four", h, wide + 1, 0, true, out), h);
  EXPECT_EQ(out, "one two three four");
  EXPECT_EQ(screen::fit_text("one two three four", h, wide * 0.6f, 0, true, out), h);
  EXPECT_EQ(out, "one two\nthree four");
  // A little too wide: smaller, not broken.
  EXPECT_LT(screen::fit_text("one two three four", h, wide * 0.95f, 0, true, out), h);
  EXPECT_EQ(out, "one two three four");
  // No wrapping (a button): smaller until it fits, and the lines fit the height.
  const float got = screen::fit_text("one two three four", h, wide / 2, 8, false, out);
  EXPECT_EQ(out, "one two three four");
  EXPECT_LE(got, 8);
  EXPECT_LE(screen::text_width(out, got), wide / 2 + 0.01f);
  // One long word cannot break: it shrinks, down a ladder of sizes; too small to read, it goes.
  const float word = screen::text_width("Supercalifragilistic", h);
  const float shrunk = screen::fit_text("Supercalifragilistic", h, word * 0.7f, 0, true, out);
  EXPECT_LT(shrunk, h * 0.7f + 0.01f);
  EXPECT_NEAR(shrunk, h * 0.85f * 0.85f * 0.85f, 0.01f);
  EXPECT_EQ(screen::fit_text("Supercalifragilistic", h, word * 0.2f, 0, true, out), 0);
  EXPECT_EQ(screen::text_lines("a\nb\nc"), 3);
}

}  // namespace
