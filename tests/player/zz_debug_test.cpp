/*
 * Plays levels 1 and 2 with scripted keys and asks after each half second whether a finger could
 * tap CamBtn on the screen just drawn. At the first refusal it prints the reason, the button's
 * state and the notable log lines, then goes on to the next level. It has no expectations of its
 * own: the printout is the result.
 */
#include "support/real_screen.hpp"
#include "platform/game_object.hpp"
#include "platform/button.hpp"
#include <cstdio>
#include "app/core/touch.hpp"
namespace {
class Dbg : public test_support::RealScreen {};
TEST_F(Dbg, Dump) {
  for (int level : {1, 2}) {
  start(real_scenes(level));
  // Up is pressed at 1.5 and has no release, so it stays held while the other keys come and go.
  player::KeyReplay k({{0.5, player::Key::Return, true}, {0.6, player::Key::Return, false},
                       {1.5, player::Key::Up, true}, {3, player::Key::Left, true}, {3.5, player::Key::Left, false}, {6, player::Key::Right, true}, {7, player::Key::Right, false}, {8, player::Key::C, true}, {8.1, player::Key::C, false}, {10, player::Key::C, true}, {10.1, player::Key::C, false}});
  engine::GameObject* cam = &object("CamBtn");
  for (int i = 0; i < 40; ++i) {
    session->play(0.5, kFrame, &k);
    // The screen size alternates, 844 by 390 on even rounds and 800 by 600 on odd ones, so both
    // shapes are tried as play goes on.
    const auto tap = app::finger_tap(session->draw(i % 2 ? 800 : 844, i % 2 ? 600 : 390), *cam->get_component<engine::Button>());
    const bool drawn = static_cast<bool>(tap);
    if (!drawn) std::printf("%s\n", tap.refusal.c_str());
    if (!drawn) { std::printf("level %d t=%.1f CamBtn active %d drawn %d scale %.2f\n", level, 0.5 * (i + 1), cam->active_in_hierarchy(), drawn, double(cam->local_scale().x));
      for (const auto& l : game().log().lines()) if (l.level != engine::LogLevel::Info || l.text.find("rror") != std::string_view::npos) std::printf("  %lld %.*s\n", static_cast<long long>(l.frame), static_cast<int>(l.text.size()), l.text.data());
      break; }
  }
  }
}
}
