// The real scenes on screens of every shape a player meets (4:3 to 21:9, a square window, down
// to 640x360, a phone's 19.5:9): the HUD keeps to its edges, panels slid off leave nothing
// behind, every label fits its button, its panel or the screen, and the health bar shows
// its caption, the hits so far and a flash on a knock.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/touch.hpp"
#include "app/screen/text_fit.hpp"
#include "gameplay/GameController.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/ads.hpp"
#include "platform/button.hpp"
#include "platform/render.hpp"
#include "platform/services.hpp"
#include "platform/ui_controls.hpp"
#include "support/real_screen.hpp"
#include "triggers/stoponcolider.hpp"

namespace {

using engine::GameObject;
using player::DrawCommand;
using player::DrawKind;
using player::DrawList;
using player::Rect;

struct Shape {
  const char* name;
  int w, h;
};
constexpr Shape kShapes[] = {{"1280x720", 1280, 720}, {"800x600 (4:3)", 800, 600},  {"640x640", 640, 640},
                             {"640x360", 640, 360},   {"2532x1170", 2532, 1170},   {"844x390", 844, 390},
                             {"2560x1080 (21:9)", 2560, 1080}};

bool inside(const Rect& r, int w, int h, float slack = 0.5f) {
  return r.x >= -slack && r.y >= -slack && r.x + r.w <= static_cast<float>(w) + slack &&
         r.y + r.h <= static_cast<float>(h) + slack;
}
bool meets(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
bool within(const GameObject* o, const GameObject* root) {
  for (; o; o = o->parent()) {
    if (o == root) return true;
  }
  return false;
}

class LayoutScreen : public test_support::RealScreen {
 protected:
  const DrawList& at(const Shape& s) { return session->draw(s.w, s.h); }
  // The rect of `o`'s first shape on screen (its sprite), or a zero rect.
  static Rect rect_of(const DrawList& l, const GameObject& o) {
    for (const DrawCommand& c : l.commands()) {
      if (c.object == &o && c.kind == DrawKind::Polygon) return c.bounds();
    }
    return {};
  }
  void ok() {
    const double now = session->played();
    player::KeyReplay keys({{now, player::Key::Return, true}, {now + 0.1, player::Key::Return, false}});
    play(0.2, &keys);
  }
  void press(const char* name) {
    const auto& all = game().objects_named(name);
    ASSERT_FALSE(all.empty()) << name;
    const player::ButtonRegion* region = look().region_of(all.front()->get_component<engine::Button>());
    ASSERT_NE(region, nullptr) << name << " is not on screen";
    session->input().pointer_down(1, region->rect.centre(), look(), true);
    session->input().pointer_up(1, region->rect.centre(), look());
  }
  void close_ads() {
    auto& ads = game().services().ads;
    ads.close(engine::ads::AdFormat::Interstitial);
    ads.close(engine::ads::AdFormat::Rewarded);
  }

  // Every label on screen fits what it stands in, as the screen model places it: a label on a
  // sprite of its own (a button) fits that sprite; else the smallest sprite round its centre
  // among its parents and their children (a panel's backdrop); else the screen.
  void expect_labels_fit(const DrawList& l, const std::string& screen) {
    const auto cmds = l.commands();
    auto sprite_box = [&](const GameObject& o, Rect& r) {
      const auto* sp = o.get_component<engine::Sprite>();
      if (!sp || sp->color.a <= 0.05f) return false;
      for (const DrawCommand& c : cmds) {
        if (c.object == &o && c.kind == DrawKind::Polygon && c.layer == player::Layer::Overlay) {
          r = c.bounds();
          return r.w >= 1 && r.h >= 1;
        }
      }
      return false;
    };
    int checked = 0;
    for (const DrawCommand& t : cmds) {
      if (t.kind != DrawKind::Text || t.layer != player::Layer::Overlay || !t.object) continue;
      if (t.centre.x < 0 || t.centre.y < 0 || t.centre.x > static_cast<float>(l.width()) ||
          t.centre.y > static_cast<float>(l.height()))
        continue;  // a dialog waiting off screen
      const GameObject& o = *t.object;
      if (o.get_component<engine::Toggle>() || o.get_component<engine::Slider>()) continue;
      // The key tags are placed by the keys' own rules, beside their buttons.
      const auto& tags = player::last_key_tags();
      if (std::any_of(tags.begin(), tags.end(), [&](const player::KeyTag& k) { return k.rect.contains(t.centre); }))
        continue;
      Rect box{0, 0, static_cast<float>(l.width()), static_cast<float>(l.height())};
      bool own = sprite_box(o, box);
      for (const GameObject* b = o.parent(); !own && b; b = b->parent()) {
        bool found = false;
        auto consider = [&](const GameObject& k) {
          Rect r;
          if (&k == &o || !sprite_box(k, r) || !r.contains(t.centre)) return;
          if (!found || r.w * r.h < box.w * box.h) box = r;
          found = true;
        };
        consider(*b);
        for (const GameObject* k : b->children()) consider(*k);
        if (found) break;
      }
      ++checked;
      const float w = screen::text_width(t.text, t.text_height);
      const float h = t.text_height * static_cast<float>(screen::text_lines(t.text));
      EXPECT_LE(t.centre.x - w / 2, box.x + box.w) << screen << ": \"" << t.text << "\" (" << o.path() << ")";
      EXPECT_GE(t.centre.x - w / 2, box.x - 1) << screen << ": \"" << t.text << "\" (" << o.path()
                                                << ") is wider than what it stands in (" << w << " px in "
                                                << box.w << ")";
      EXPECT_LE(t.centre.x + w / 2, box.x + box.w + 1) << screen << ": \"" << t.text << "\" (" << o.path()
                                                        << ") is wider than what it stands in";
      if (own) {
        EXPECT_LE(h, box.h + 1) << screen << ": \"" << t.text << "\" is taller than its button";
      }
    }
    EXPECT_GT(checked, 0) << screen << ": no label on screen";
  }
  void expect_labels_fit_at_both_sizes(const std::string& screen) {
    for (const Shape& s : {Shape{"1280x720", 1280, 720}, Shape{"844x390", 844, 390}}) {
      expect_labels_fit(at(s), screen + " at " + s.name);
    }
  }
};

// The HUD of a running level keeps to its edges at every shape: each control wholly on screen
// and clear of the others, the pause and camera buttons in the top-right corner, steering
// bottom-left, STOP and GO bottom-right, the clock top-centre, the health bar top-left.
TEST_F(LayoutScreen, TheHudKeepsToItsEdgesOnEveryShape) {
  start(real_scenes(1));
  ok();
  play(1);
  const char* names[] = {"PauseBtn", "CamBtn", "speed", "stop", "left", "right", "healthbar", "TimerBg"};
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    const DrawList& l = at(s);
    const float unit = l.overlay_scale();
    std::vector<Rect> rects;
    for (const char* name : names) {
      const Rect r = rect_of(l, object(name));
      ASSERT_GT(r.w, 0) << name << " is not drawn";
      EXPECT_TRUE(inside(r, s.w, s.h)) << name << " runs off the screen";
      rects.push_back(r);
    }
    for (std::size_t i = 0; i < rects.size(); ++i) {
      for (std::size_t k = i + 1; k < rects.size(); ++k) {
        EXPECT_FALSE(meets(rects[i], rects[k])) << names[i] << " and " << names[k] << " overlap";
      }
    }
    const auto W = static_cast<float>(s.w), H = static_cast<float>(s.h);
    const Rect pause = rects[0], cam = rects[1], go = rects[2], stop = rects[3], left = rects[4], right = rects[5],
               health = rects[6], clock = rects[7];
    EXPECT_LT(W - (pause.x + pause.w), 1.0f * unit) << "the pause button keeps to the right edge";
    EXPECT_LT(pause.y, 0.5f * unit) << "and to the top";
    EXPECT_LT(W - (cam.x + cam.w), 1.0f * unit);
    EXPECT_LT(left.x, 1.5f * unit) << "steering keeps to the left edge";
    EXPECT_LT(right.x, left.x + 3 * unit);
    EXPECT_LT(W - (go.x + go.w), 1.5f * unit) << "GO keeps to the right edge";
    EXPECT_GT(stop.x, W / 2);
    for (const Rect& r : {go, stop, left, right}) EXPECT_GT(r.y + r.h, H - 1.5f * unit) << "along the bottom";
    EXPECT_NEAR(clock.centre().x, W / 2, 1) << "the clock stays in the middle";
    EXPECT_LT(health.x, W / 3) << "the health bar keeps to the left";
  }
}

// A panel slid off the screen (the level's start panel after OK, the outcome dialogs waiting
// at their sides) leaves no strip of itself on screen, whatever the shape.
TEST_F(LayoutScreen, PanelsSlidOffLeaveNoStripBehind) {
  start(real_scenes(2));
  ok();
  play(1.5);
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    const DrawList& l = at(s);
    const Rect screen{0, 0, static_cast<float>(s.w), static_cast<float>(s.h)};
    for (const char* panel : {"CurrentMission", "GameOverDialog", "LevelCompleteDialog", "GameCompleteDialog"}) {
      const GameObject& p = object(panel);
      for (const DrawCommand& c : l.commands()) {
        if (c.layer != player::Layer::Overlay || !within(c.object, &p)) continue;
        const Rect r = c.kind == DrawKind::Text
                           ? Rect{c.centre.x - screen::text_width(c.text, c.text_height) / 2,
                                  c.centre.y - c.text_height / 2, screen::text_width(c.text, c.text_height),
                                  c.text_height}
                           : c.bounds();
        EXPECT_FALSE(meets(r, screen)) << c.object->path() << " \"" << c.text << "\" shows at the edge";
      }
    }
  }
}

// The first opening's consent question shades the whole screen on every shape, so nothing of
// the menu under it (its Play, its Garage at the bottom edge) can be pressed before it is
// answered.
TEST_F(LayoutScreen, TheConsentQuestionCoversTheMenuOnEveryShape) {
  start(real_scenes());
  play(0.8);
  ASSERT_TRUE(object("ConsentPanel").active_in_hierarchy());
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    const DrawList& l = at(s);
    for (const char* under : {"GarageBtn", "BtnPlay"}) {
      EXPECT_FALSE(static_cast<bool>(app::finger_tap(l, object(under).require<engine::Button>(), false))) << under;
    }
    EXPECT_TRUE(static_cast<bool>(app::finger_tap(l, object("ConsentAccept").require<engine::Button>(), false)));
  }
}

// While the level's start panel is up, every control stays pressable at every shape (none off
// screen, none under another), and a panel is drawn whole on screen.
TEST_F(LayoutScreen, PanelsFitTheScreenOnEveryShape) {
  start(real_scenes(4));
  play(1.2);
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    const DrawList& l = at(s);
    const Rect panel = rect_of(l, object("CurrentMission"));
    ASSERT_GT(panel.w, 0);
    EXPECT_TRUE(inside(panel, s.w, s.h)) << "the start panel runs off the screen";
    const player::ButtonRegion* okay = l.region_of(object("MissionOk").get_component<engine::Button>());
    ASSERT_NE(okay, nullptr);
    EXPECT_TRUE(inside(okay->rect, s.w, s.h));
  }
}

// Labels fit at 1280x720 and at a phone's 844x390: the menu, settings, the level starts of all
// eight levels, pause, the outcome dialogs (with the crash reason) and the reward panel.
TEST_F(LayoutScreen, EveryLabelFitsItsButtonItsPanelOrTheScreen) {
  auto o = real_scenes();
  start(o);
  game().prefs().set_int("FIRSTTIMEOPENING", 0);
  game().prefs().set_int("ConsentSet", 1);
  ASSERT_TRUE(game().load_scene_now(0));
  play(2);
  expect_labels_fit_at_both_sizes("the main menu");
  press("BtnSetting");
  play(1);
  expect_labels_fit_at_both_sizes("settings");
  press("SettingsOk");
  play(1);
  press("BtnPolicy");
  play(1);
  expect_labels_fit_at_both_sizes("the privacy panel");
  for (const Shape& s : {Shape{"1280x720", 1280, 720}, Shape{"844x390", 844, 390}}) {
    bool shown = false;
    for (const DrawCommand& c : at(s).commands()) shown |= c.text == "We use analytics and ads to keep the game free.";
    EXPECT_TRUE(shown) << "the privacy text does not show at " << s.name;
  }
  press("PolicyAccept");
  play(1);
  std::string error;
  for (int level = 1; level <= 8; ++level) {
    ASSERT_TRUE(player::start_level(game(), level, error)) << error;
    play(1.2);
    expect_labels_fit_at_both_sizes("the start of level " + std::to_string(level));
  }
  // Afresh (the level starts above leave the game state as level 8's), through the menu,
  // whose ad manager has a rewarded video ready.
  start(o);
  game().prefs().set_int("FIRSTTIMEOPENING", 0);
  game().prefs().set_int("ConsentSet", 1);
  ASSERT_TRUE(game().load_scene_now(0));
  play(3);
  ASSERT_TRUE(player::start_level(game(), 1, error)) << error;
  play(0.5);
  ok();
  play(1);
  // The reward: the offer, the video to its end, the reward panel.
  GameManager::Instance().f_Munites = 0;
  GameManager::Instance().f_Seconds = 20;
  play(1.1);
  press("WatchVideoBtn");
  play(0.1);
  expect_labels_fit_at_both_sizes("the reward offer");
  press("WatchVideoYesBtn");
  play(2.1);
  game().services().ads.finish_video();
  play(0.1);
  close_ads();
  play(0.5);
  ASSERT_TRUE(object("youAreRewarded").active_in_hierarchy());
  expect_labels_fit_at_both_sizes("the reward panel");
  press("RewardedOkBtn");
  play(0.5);
  press("PauseBtn");
  play(1);
  expect_labels_fit_at_both_sizes("pause");
  press("ResumeBtn");
  play(0.5);
  stoponcolider::crashed = 1;
  game().require("GamePlay").require<GameController>().ShowGameOverDialog();
  play(1);
  close_ads();
  play(0.1);
  expect_labels_fit_at_both_sizes("a crash's game over");
  ASSERT_TRUE(player::start_level(game(), 2, error)) << error;
  play(0.5);
  ok();
  play(1);
  game().require("GamePlay").require<GameController>().ShowLevelCompleteDialog();
  play(1);
  expect_labels_fit_at_both_sizes("level 2's completion");
}

// The health bar: a caption with the hits so far, a frame of its full length, and a flash
// when a knock shrinks it, which ends by itself.
TEST_F(LayoutScreen, TheHealthBarIsCaptionedCountsTheHitsAndFlashesOnAKnock) {
  start(real_scenes(1));
  ok();
  play(1);
  GameObject& bar = object("healthbar");
  auto caption = [&] {
    for (const DrawCommand& c : look().commands()) {
      if (c.kind == DrawKind::Text && c.object && c.object->parent() == &bar) return c.text;
    }
    return std::string("(none)");
  };
  auto fills = [&] {
    std::vector<engine::Color> f;
    for (const DrawCommand& c : look().commands()) {
      if (c.object == &bar && c.kind == DrawKind::Polygon) f.push_back(c.fill);
    }
    return f;
  };
  EXPECT_EQ(caption(), "Health - hits 0 of 8");
  const engine::Color green = bar.require<engine::Sprite>().color;
  ASSERT_EQ(fills().size(), 2u) << "a frame and the bar";
  EXPECT_EQ(fills()[1], green);
  const float full = rect_of(look(), bar).w;

  // A knock, as the cart's hit component makes it: one more hit, the bar a step shorter.
  object("Horse Cart").require<stoponcolider>().a = 1;
  bar.set_local_scale({0.9f, 0.3f, 1});
  play(0.05);
  EXPECT_EQ(caption(), "Health - hits 1 of 8");
  EXPECT_NE(fills()[1], green) << "no flash on the knock";
  EXPECT_NEAR(rect_of(look(), bar).w, full, 0.5f) << "the frame keeps the bar's full length";
  play(screen::kGaugeFlash + 0.1);
  EXPECT_EQ(fills()[1], green) << "the flash goes on after the knock";
}

// The layout measures texts as the painter's font draws them (DejaVu Sans Bold), so a text
// the layout fits into its panel fits when painted.
TEST(TextMetrics, TheLayoutsWidthsMatchThePaintersFont) {
  const std::string path = player::find_font();
  if (path.find("DejaVuSans-Bold") == std::string::npos) GTEST_SKIP() << "not the painter's usual font: " << path;
  player::Canvas canvas(64, 64, path);
  ASSERT_TRUE(canvas.has_font());
  const char* samples[] = {"You are rewarded: 3 more minutes!", "Sounds level", "Mind the rock and the tractor,",
                           "Level Complete", "0:47", "WWW iii", "Health - hits 3 of 8"};
  for (float px : {14.0f, 24.0f, 40.0f}) {
    for (const char* s : samples) {
      const int w = canvas.drawn_width(s, px);
      ASSERT_GT(w, 0) << s;
      const float ours = screen::text_width(s, px);
      EXPECT_NEAR(static_cast<float>(w), ours, std::max(3.0f, ours * 0.05f)) << s << " at " << px << " px";
    }
  }
}

}  // namespace
