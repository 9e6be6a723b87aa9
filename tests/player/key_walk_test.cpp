// Every button a player can press on every screen of the game is reached with keys alone:
// the walk looks for a way to focus it (arrows where they do not drive, and Tab), plays that
// way with the session's own keys, and presses it with Enter, which goes down the same finger
// path as the mouse. Buttons with a key of their own (Enter, Escape, P, digits...) are also
// pressed by that key. Played at 1280x720 and at a phone's 844x390.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/core/touch.hpp"
#include "app/player/focus_ring.hpp"
#include "app/player/input.hpp"
#include "app/player/keys.hpp"
#include "app/player/session.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/prefs.hpp"

namespace {

using engine::GameObject;
using player::Key;

struct Size {
  int w, h;
};

class KeyWalk : public ::testing::TestWithParam<Size> {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void start(int level = 0, const std::string& scene = {}) {
    player::StartOptions o;
    o.scenes_dir = std::string(FARMCART_SOURCE_DIR) + "/scenes";
    o.prefs_in_memory = true;
    o.level = level;
    o.scene = scene;
    std::string error;
    session = player::Session::start(o, error);
    ASSERT_TRUE(session) << error;
    look();
  }
  engine::Engine& game() { return session->engine(); }
  GameObject& object(const std::string& name) {
    GameObject* o = game().find_path(name);
    if (!o) {
      const auto& all = game().objects_named(name);
      EXPECT_FALSE(all.empty()) << "no object " << name;
      o = all.front();
    }
    return *o;
  }
  const player::DrawList& look() { return session->draw(GetParam().w, GetParam().h); }
  void play(double seconds) {
    session->play(seconds, kFrame);
    look();
  }
  void tap(Key k) {
    session->input().key(k, true, look());
    play(static_cast<double>(kFrame));
    session->input().key(k, false, look());
    play(static_cast<double>(kFrame));
  }
  void hold_escape() {
    session->input().key(Key::Escape, true, look());
    play(0.3);
    session->input().key(Key::Escape, false, look());
    play(0.6);
  }

  /// The buttons a finger could press now, bound to something.
  std::vector<engine::Button*> pressable() {
    std::vector<engine::Button*> out;
    for (const player::ButtonRegion& r : look().buttons()) {
      const engine::Button& b = *r.button;
      if (b.on_click.empty() && b.on_press.empty() && b.on_release.empty()) continue;
      if (app::finger_tap(look(), b)) out.push_back(r.button);
    }
    return out;
  }

  /// The shortest key sequence from the session's focus now that focuses `wanted`: arrows
  /// where they do not drive, and Tab. Empty optional when no sequence does.
  std::optional<std::vector<Key>> way_to(const engine::Button* wanted) {
    const player::DrawList& screen = look();
    std::vector<Key> moves = {Key::Tab};
    for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right}) {
      if (!player::key_target(player::action_of(k), screen)) moves.push_back(k);
    }
    using Node = std::pair<player::FocusRing, std::vector<Key>>;
    std::deque<Node> queue = {{session->input().focus(), {}}};
    std::set<const void*> seen;
    while (!queue.empty()) {
      Node node = std::move(queue.front());
      queue.pop_front();
      const auto f = node.first.current(screen);
      if (f && f->button == wanted) return node.second;
      const void* id = f ? f->identity() : nullptr;
      if (!seen.insert(id).second) continue;
      for (Key k : moves) {
        player::FocusRing next = node.first;
        if (k == Key::Tab) {
          next.next(screen);
        } else {
          // An arrow on a focused toggle or slider changes it sideways instead of moving.
          if (f && (f->toggle || f->slider) && (k == Key::Left || k == Key::Right)) continue;
          next.move(player::arrow_direction(player::action_of(k)), screen,
                    player::key_target(player::Action::Ok, screen));
        }
        std::vector<Key> way = node.second;
        way.push_back(k);
        queue.emplace_back(next, std::move(way));
      }
    }
    return std::nullopt;
  }

  /// Presses `name`'s button with keys only: the way to focus it, then Enter.
  void choose(const std::string& name) {
    engine::Button* b = &object(name).require<engine::Button>();
    const auto way = way_to(b);
    ASSERT_TRUE(way) << name << " cannot be focused with keys";
    for (Key k : *way) tap(k);
    ASSERT_EQ(session->input().target(player::Action::Ok, look()), b) << name;
    tap(Key::Return);
  }

  /// The key tags leave every label readable and cover no other button.
  void tags_clear(const std::string& where) {
    const player::DrawList& screen = look();
    const std::vector<player::KeyTag> tags = player::last_key_tags();
    auto overlap = [](const player::Rect& a, const player::Rect& b) {
      return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    for (const player::KeyTag& tag : tags) {
      const auto& r = tag.rect;
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= static_cast<float>(screen.width()) &&
                  r.y + r.h <= static_cast<float>(screen.height()))
          << where << ": a tag leaves the screen";
      for (const player::DrawCommand& c : screen.commands()) {
        if (c.kind != player::DrawKind::Text || !c.object || c.text.empty()) continue;
        // A tag's own caption sits at its centre.
        if (std::any_of(tags.begin(), tags.end(), [&](const player::KeyTag& t) {
              return t.rect.centre().x == c.centre.x && t.rect.centre().y == c.centre.y;
            })) {
          continue;
        }
        const float w = 0.6f * c.text_height * static_cast<float>(c.text.size());
        const player::Rect label{c.centre.x - w / 2, c.centre.y - c.text_height / 2, w, c.text_height};
        EXPECT_FALSE(overlap(r, label)) << where << ": a tag covers \"" << c.text << "\"";
      }
      for (engine::Button* b : pressable()) {
        if (b == tag.button) continue;
        EXPECT_FALSE(overlap(r, look().region_of(b)->rect)) << where << ": a tag covers " << b->game_object().path();
      }
    }
  }

  /// Walks every pressable button of the screen now; `where` names the screen in failures.
  void walk(const std::string& where) {
    tags_clear(where);
    const std::vector<engine::Button*> buttons = pressable();
    EXPECT_FALSE(buttons.empty()) << where << ": nothing to press";
    for (engine::Button* b : buttons) {
      const std::string name = where + ": " + b->game_object().path();
      const auto way = way_to(b);
      ASSERT_TRUE(way) << name << " cannot be focused with keys";
      for (Key k : *way) {
        session->input().key(k, true, look());
        session->input().key(k, false, look());
      }
      const auto f = session->input().focus().current(look());
      ASSERT_TRUE(f && f->button == b) << name << " is not focused after its keys";
      EXPECT_EQ(session->input().target(player::Action::Ok, look()), b) << name;
      tags_clear(name + " focused");
      session->input().key(Key::Return, true, look());
      EXPECT_TRUE(b->held()) << name << " is not pressed by Enter";
      session->input().release_all();  // no click: the walk goes on on this screen
      ++walked;
    }
    // The keys of their own press their buttons the same way.
    for (std::size_t a = 0; a < static_cast<std::size_t>(player::Action::Count); ++a) {
      const auto action = static_cast<player::Action>(a);
      if (action == player::Action::Ok || action == player::Action::NextFocus) continue;
      engine::Button* b = player::key_target(action, look());
      if (!b) continue;
      Key key = Key::Count;
      for (std::size_t k = 0; k < static_cast<std::size_t>(Key::Count) && key == Key::Count; ++k) {
        if (player::action_of(static_cast<Key>(k)) == action) key = static_cast<Key>(k);
      }
      ASSERT_NE(key, Key::Count);
      if (player::types_character(key) && session->input().typing()) continue;  // it types
      session->input().key(key, true, look());
      EXPECT_TRUE(b->held()) << where << ": " << player::key_name(key) << " does not press "
                             << b->game_object().path();
      session->input().release_all();  // no click: the key never comes up
    }
  }

  std::unique_ptr<player::Session> session;
  int walked = 0;
};

TEST_P(KeyWalk, TheMainMenuItsPanelsAndTheLevelSelection) {
  start();
  play(0.5);
  walk("the consent panel");
  choose("ConsentAccept");
  play(0.5);
  if (object("PolicyPanel").active_self()) {
    walk("the privacy panel");
    choose("PolicyAccept");
  }
  play(1.5);
  walk("the main menu");
  hold_escape();
  ASSERT_FALSE(object("BtnPlay").active_self()) << "Escape did not open the quit panel";
  walk("the quit panel");
  tap(Key::Escape);  // No
  play(0.6);
  ASSERT_TRUE(object("BtnPlay").active_self()) << "Escape did not answer the quit panel";
  // The settings panel by its keys, then back out with Escape.
  choose("BtnSetting");
  play(0.6);
  walk("the settings panel");
  tap(Key::Escape);
  play(0.6);
  ASSERT_TRUE(object("BtnPlay").active_self()) << "Escape did not close the settings";

  game().prefs().set_string("USER_NAME", "Anna");
  choose("BtnPlay");
  play(0.2);
  ASSERT_EQ(game().active_scene().name, "LevelsSelection");
  walk("the name entry");
  session->input().text("Anna");
  play(0.1);
  choose("ok");
  play(1);
  ASSERT_EQ(game().active_scene().name, "LevelsSelection");
  // Every level open: the digits pick them.
  for (int n = 2; n <= 8; ++n) game().prefs().set_int("LEVEL_" + std::to_string(n) + "_LOCKED", 0);
  walk("the level selection");
  int picked = 0;
  for (int n = 1; n <= 8; ++n) {
    const auto& level = object("Level" + std::to_string(n)).require<engine::Button>();
    const auto digit = player::action_of(static_cast<Key>(static_cast<int>(Key::Digit1) + n - 1));
    // A digit presses its level where a finger could (the instructions may cover some).
    const bool open = static_cast<bool>(app::finger_tap(look(), level));
    EXPECT_EQ(player::key_target(digit, look()), open ? &level : nullptr) << "digit " << n;
    picked += open ? 1 : 0;
  }
  EXPECT_GE(picked, 4);
  tap(Key::Digit4);
  play(0.2);
  EXPECT_EQ(game().active_scene().name, "Gameplay");
  EXPECT_EQ(GameManager::Instance().i_CurrentLevel, 4);
  EXPECT_GT(walked, 20);
}

TEST_P(KeyWalk, ALevelItsPanelsAndDialogs) {
  start(1);
  play(0.5);
  walk("level 1's start panel");
  tap(Key::Return);
  play(1);
  walk("driving");
  tap(Key::P);
  play(1);
  walk("the pause panel");
  tap(Key::Escape);  // resumes
  play(1);
  ASSERT_GT(game().time().time_scale, 0.0f) << "Escape did not resume";
  for (const char* panel : {"PermissionForAd", "CheckInternet", "youAreRewarded"}) {
    object(panel).set_active(true);
    play(0.1);
    walk(panel);
    tap(Key::Escape);
    play(0.1);
    EXPECT_FALSE(object(panel).active_self()) << "Escape did not close " << panel;
  }
  game().call_operation(object("GamePlay"), "ShowGameOverDialog", "test");
  play(1.5);
  walk("the game-over dialog");
}

TEST_P(KeyWalk, TheCompletionDialogTheRaceAndTheGarage) {
  start(1);
  play(0.5);
  tap(Key::Return);
  play(0.5);
  game().call_operation(object("GamePlay"), "ShowLevelCompleteDialog", "test");
  play(1.5);
  walk("the completion dialog");

  start(3);
  play(0.5);
  walk("the race's start panel");

  start(0, "AlternateMenu");
  play(1);
  walk("the garage");
  choose("Play");  // the level panel
  play(1);
  walk("the garage's level panel");
  start(0, "Track");
  play(1);
  walk("the track");
}

TEST_P(KeyWalk, TheCrackGameTakesTheHammerByKeys) {
  start(0, "Cracks");
  play(1);
  walk("the crack game");
  GameObject& hammer = object("Hammer");
  const engine::Vec3 was = hammer.position();
  // Focus the hammer, take it with Enter, carry it right with the arrow held, let go.
  for (int i = 0; i < 12; ++i) {
    const auto f = session->input().focus().current(look());
    if (f && f->draggable == &hammer) break;
    tap(Key::Tab);
  }
  const auto f = session->input().focus().current(look());
  ASSERT_TRUE(f && f->draggable == &hammer) << "the hammer cannot be focused";
  tap(Key::Return);
  EXPECT_TRUE(session->input().key_grab());
  session->input().key(Key::Right, true, look());
  play(0.5);
  session->input().key(Key::Right, false, look());
  tap(Key::Return);
  EXPECT_FALSE(session->input().key_grab());
  EXPECT_GT(hammer.position().x, was.x + 1) << "the hammer did not follow the arrow";
}

INSTANTIATE_TEST_SUITE_P(Sizes, KeyWalk, ::testing::Values(Size{1280, 720}, Size{844, 390}),
                         [](const ::testing::TestParamInfo<Size>& s) {
                           return std::to_string(s.param.w) + "x" + std::to_string(s.param.h);
                         });

}  // namespace
