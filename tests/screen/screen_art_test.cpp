// The look of the screens around the driving, read from the draw list of small 2D layers made
// in code: the button face with its icon and label, the room left for a key tag, panels,
// titles in the display font, turned pictures.

#include "app/screen/art/screen_art.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/screen/art/icon_art.hpp"
#include "app/screen/draw_list.hpp"
#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/map.hpp"
#include "platform/render.hpp"
#include "platform/text_label.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using screen::DrawCommand;
using screen::DrawKind;
using screen::Rect;

constexpr int kW = 1000, kH = 500;

bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Roughly where a text is painted (about 0.6 of its height a character).
Rect text_box(const DrawCommand& c) {
  const float w = 0.6f * c.text_height * static_cast<float>(c.text.size());
  return {c.centre.x - w / 2, c.centre.y - c.text_height / 2, w, c.text_height};
}

class ScreenArtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = &e.create_object("UI");
    auto& cam = ui->add_component<engine::Camera>();
    cam.overlay = true;
    cam.view_size = 5;  // 50 pixels a unit
  }
  GameObject& sprite(const std::string& object, const std::string& name, Vec3 at, Vec3 scale,
                     engine::Color color = {1, 1, 1, 1}) {
    GameObject& o = e.create_object(object, ui);
    o.set_local_position(at);
    o.set_local_scale(scale);
    auto& s = o.add_component<engine::Sprite>();
    s.sprite = name;
    s.color = color;
    return o;
  }
  GameObject& button(const std::string& object, const std::string& name, const std::string& text, Vec3 at,
                     Vec3 scale) {
    GameObject& o = sprite(object, name, at, scale);
    o.add_component<engine::Button>();
    auto& label = o.add_component<engine::TextLabel>();
    label.text = text;
    label.size = 0.4f;
    return o;
  }
  std::vector<const DrawCommand*> of(const GameObject& o) {
    std::vector<const DrawCommand*> out;
    for (const DrawCommand& c : list.commands()) {
      if (c.object == &o) out.push_back(&c);
    }
    return out;
  }
  /// The object's text (an empty command, and a failure, when it has none).
  const DrawCommand& text_of(const GameObject& o) {
    for (const DrawCommand* c : of(o)) {
      if (c->kind == DrawKind::Text) return *c;
    }
    ADD_FAILURE() << o.name() << " has no text";
    static const DrawCommand none{};
    return none;
  }
  void build() { builder.build(e, kW, kH, list); }

  engine::Engine e;
  GameObject* ui = nullptr;
  screen::DrawListBuilder builder;
  screen::DrawList list;
};

TEST_F(ScreenArtTest, AGameButtonHasADrawnFaceAnIconAndItsLabelBesideIt) {
  GameObject& next = button("Next", "button", "Next", {0, 0, 0}, {4, 1.2f, 1});
  build();
  const auto cmds = of(next);
  ASSERT_GT(cmds.size(), 4u);  // face, edge, shine, the arrow's parts, the label
  // The face comes first and covers the whole button, in the farm's straw for a white sprite.
  const Rect face = cmds[0]->bounds();
  EXPECT_NEAR(face.x, 400, 0.01f);
  EXPECT_NEAR(face.w, 200, 0.01f);
  EXPECT_EQ(cmds[0]->fill, screen::art::palette::kStraw);
  const DrawCommand& label = text_of(next);
  EXPECT_EQ(label.text, "Next");
  // The label sits right of the icon, in ink that reads on the face.
  EXPECT_GT(label.centre.x, 500);
  EXPECT_EQ(label.fill, screen::art::palette::kInk);
  const screen::art::ButtonLayout l = screen::art::button_layout(face, true);
  EXPECT_GT(l.icon.w, 0);
  EXPECT_FALSE(overlaps(text_box(label), l.icon));
  // The press still lands on the whole button.
  ASSERT_EQ(list.buttons().size(), 1u);
  EXPECT_NEAR(list.buttons()[0].rect.w, 200, 0.01f);
}

TEST_F(ScreenArtTest, ALabelLeavesTheKeyTagsCornerFree) {
  // Labels long and short on faces wide and low: the top-right corner a tag takes stays clear.
  struct Case {
    const char* text;
    Vec3 scale;
  };
  int n = 0;
  for (const Case& c : {Case{"Next", {2.4f, 0.9f, 1}}, Case{"Free drive", {3.2f, 0.9f, 1}},
                        Case{"Break the cracks", {3, 1, 1}}, Case{"OK", {1.6f, 0.8f, 1}}}) {
    // One button at a time, each a row lower than the last.
    GameObject& b = button("B", "button", c.text, {0, 3.5f - 2.0f * static_cast<float>(n++), 0}, c.scale);
    build();
    const DrawCommand& label = text_of(b);
    const Rect face = of(b)[0]->bounds();
    const float h = std::clamp(face.h * 0.3f, 13.0f, 20.0f);
    const Rect tag{face.x + face.w - h * (0.5f + 0.62f * 5) - 2, face.y + 2, h * (0.5f + 0.62f * 5), h};
    EXPECT_FALSE(overlaps(text_box(label), tag)) << c.text;
    // And the label stays on its face.
    const Rect box = text_box(label);
    EXPECT_GE(box.x, face.x) << c.text;
    EXPECT_LE(box.x + box.w, face.x + face.w) << c.text;
    e.destroy_immediate(b);
  }
}

TEST_F(ScreenArtTest, APressedButtonSinksAndAPanelIsFramed) {
  GameObject& ok = button("Ok", "ok", "OK", {0, 0, 0}, {3, 1, 1});
  build();
  const float up = text_of(ok).centre.y;
  ok.get_component<engine::Button>()->press();
  build();
  EXPECT_GT(text_of(ok).centre.y, up);
  ok.get_component<engine::Button>()->release();

  GameObject& panel = sprite("Panel", "panel", {0, 0, 1}, {8, 6, 1}, {0.2f, 0.3f, 0.6f, 0.95f});
  build();
  const auto frame = of(panel);
  ASSERT_GE(frame.size(), 2u);
  EXPECT_NEAR(frame[0]->bounds().w, 400, 0.01f);
  EXPECT_EQ(frame[1]->fill, (engine::Color{0.2f, 0.3f, 0.6f, 0.95f}));  // the face inside the rim
}

TEST_F(ScreenArtTest, TitlesAreSetInTheDisplayFontAndBodyTextsNot) {
  GameObject& title = e.create_object("Title", ui);
  auto& t = title.add_component<engine::TextLabel>();
  t.text = "Farm Cart";
  t.size = 0.8f;
  GameObject& body = e.create_object("Body", ui);
  auto& b = body.add_component<engine::TextLabel>();
  b.text = "Tap a level";
  b.size = 0.4f;
  build();
  EXPECT_EQ(text_of(title).font, screen::TextFont::Title);
  EXPECT_EQ(text_of(body).font, screen::TextFont::Body);
}

TEST_F(ScreenArtTest, ALevelCardShowsItsNumberItsGoalAndALockWhileClosed) {
  GameObject& card = button("Level3", "level", "3", {0, 0, 0}, {2, 2.5f, 1});
  GameObject& goal = e.create_object("Goal3", &card);
  goal.set_local_position({0, 0.1f, -0.05f});
  goal.set_local_scale({1.8f, 1.1f, 1});
  auto& g = goal.add_component<engine::GoalPicture>();
  g.gates = {1, 1, 1, 3};
  g.rivals = {0, 0, 2, 0};
  build();
  // The number on its badge in the card's top strip, above the picture.
  const DrawCommand& number = text_of(card);
  EXPECT_EQ(number.text, "3");
  const Rect face = of(card)[0]->bounds();
  EXPECT_LT(number.centre.y, face.y + face.h * 0.2f);
  EXPECT_EQ(number.fill, screen::art::palette::kCream);
  // The goal without a state is the card's level: the race, its two rivals' carts.
  const auto goal_cmds = of(goal);
  auto colour_count = [&](engine::Color c) {
    return std::count_if(goal_cmds.begin(), goal_cmds.end(), [&](const DrawCommand* d) { return d->fill == c; });
  };
  ASSERT_FALSE(goal_cmds.empty());
  EXPECT_EQ(colour_count({0.2f, 0.3f, 0.8f, 1}), 1) << "the blue rival";
  EXPECT_EQ(colour_count({0.8f, 0.3f, 0.2f, 1}), 1) << "the red rival";
  // No lock while open; a closed level's lock dims the card and draws a padlock over it.
  EXPECT_TRUE(std::none_of(list.commands().begin(), list.commands().end(),
                           [](const DrawCommand& c) { return c.object && c.object->name() == "Lock3"; }));
  GameObject& lock = sprite("Lock3", "lock", {0, 0, 0}, {2, 2.5f, 1}, {0.15f, 0.12f, 0.1f, 0.55f});
  lock.set_parent(&card, false);
  lock.set_local_position({0, 0, -0.2f});
  lock.set_local_scale({1, 1, 1});  // the card's own size, as the scene's locks
  build();
  const auto padlock = of(lock);
  ASSERT_GE(padlock.size(), 4u);
  EXPECT_NEAR(padlock[0]->bounds().w, face.w, 0.01f);  // the veil over the whole card
  EXPECT_GT(padlock[0]->fill.a, 0.3f);
  EXPECT_TRUE(std::any_of(padlock.begin(), padlock.end(), [](const DrawCommand* c) {
    return c->kind == DrawKind::Circle && c->fill == screen::art::palette::kCream;
  })) << "the padlock's disc";
  // Drawn after the card's own picture and its goal, so the lock lies over them.
  EXPECT_GT(padlock[0] - list.commands().data(), goal_cmds.back() - list.commands().data());
}

TEST_F(ScreenArtTest, EveryButtonLabelOfTheGameHasItsIcon) {
  for (const auto& [label, icon] : {std::pair{"Next", "next"}, std::pair{"Replay", "replay"},
                                    std::pair{"Menu", "menu"}, std::pair{"Resume", "play"},
                                    std::pair{"Again", "replay"}, std::pair{"Quit", "quit"}}) {
    EXPECT_EQ(screen::art::icon_for("button", label), icon) << label;
  }
  EXPECT_EQ(screen::art::icon_for("settings", "Options"), "settings");  // the sprite's own first
  EXPECT_EQ(screen::art::icon_for("button", "Read the policy"), "");
}

}  // namespace
