// A level in play allocates nothing: from the first frame after the gameplay scene's load,
// 100,000 frames of a player driving (the accelerator held, steering now and then), the clock
// running out or the level won or lost meanwhile, the outcome dialogs and the interstitial ad
// coming up as they do. ctest runs each case in its own process, so each level starts from a
// fresh process, as a player's first level does.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/game_components.hpp"
#include "app/core/game_setup.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/ads.hpp"
#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/sanitizer.hpp"
#include "platform/services.hpp"
#include "support/alloc_counter.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrames = 100000;

// A steering button held from frame `from` (after that frame) for `frames` frames.
struct Steer {
  int from;
  const char* button;
  int frames;
};

struct PlayCase {
  const char* name;
  int level;
  bool free_drive;
  bool hold_speed;              // the accelerator held from the first frame it is there
  std::vector<Steer> steering;  // empty: left and right in turn, 30 frames every 400
  const char* ending;           // the "GamePlay" analytics key the level ends with, if any
  bool interstitial;            // the game-over interstitial is up at the end
};

// The button `name` where a player's finger could take it: active and enabled.
engine::Button* reachable_button(engine::Engine& game, std::string_view name) {
  engine::GameObject* o = game.find(name);
  auto* b = o ? o->get_component<engine::Button>() : nullptr;
  return b && b->enabled() ? b : nullptr;
}

bool sent(engine::Engine& game, std::string_view key) {
  for (const engine::AnalyticsEvent& e : game.services().analytics.events()) {
    if (e.name == "GamePlay" && e.key == key) return true;
  }
  return false;
}

class PlayAllocations : public testing::TestWithParam<PlayCase> {};

TEST_P(PlayAllocations, NoneInTheFramesOfPlay) {
  const PlayCase& c = GetParam();
  app::reset_game_state();
  app::GameOptions options;
  options.prefs_in_memory = true;
  std::string error;
  std::unique_ptr<engine::Engine> game = app::make_game(options, error);
  ASSERT_TRUE(game) << error;
  game->log().set_capacity(10000);  // as the player keeps it
  // The way in, as a player comes: the consent given, the first scene and its ads manager up,
  // the ads started and an interstitial loaded in the seconds before the level is picked.
  game->prefs().set_int("ConsentSet", 0);
  ASSERT_TRUE(game->load_scene_now(0));
  for (int k = 0; k < 600; ++k) game->step(kFrame);
  GameManager::Instance().i_CurrentLevel = c.level;
  if (c.free_drive) GameManager::Instance().i_GameMode = 2;
  ASSERT_TRUE(game->load_scene_now("Gameplay"));

  std::vector<Steer> steering = c.steering;
  if (steering.empty()) {
    for (int f = 400; f < kFrames; f += 400) steering.push_back({f, f % 800 ? "right" : "left", 30});
  }
  std::size_t allocations = 0;
  int first_allocating_frame = 0;
  bool dismissed = c.free_drive, holding_speed = false;
  engine::Button* held = nullptr;
  int release_at = 0;
  std::size_t next_steer = 0;
  for (int frame = 1; frame <= kFrames; ++frame) {
    test_support::AllocationScope scope;
    game->step(kFrame);
    // The player reads the mission and taps it away, then drives.
    if (!dismissed) {
      if (engine::Button* ok = reachable_button(*game, "MissionOk")) {
        ok->click();
        dismissed = true;
      }
    }
    if (c.hold_speed && !holding_speed) {
      if (engine::Button* speed = reachable_button(*game, "speed")) {
        speed->press();
        holding_speed = true;
      }
    }
    if (held && frame >= release_at) {
      held->release();
      held = nullptr;
    }
    if (next_steer < steering.size() && frame == steering[next_steer].from) {
      const Steer& s = steering[next_steer++];
      if (!held && (held = reachable_button(*game, s.button))) {
        held->press();
        release_at = frame + s.frames;
      }
    }
    if (scope.count() != 0 && first_allocating_frame == 0) first_allocating_frame = frame;
    allocations += scope.count();
  }
  EXPECT_EQ(game->services().ads.showing(engine::ads::AdFormat::Interstitial) != nullptr,
            c.interstitial);
  EXPECT_EQ(holding_speed, c.hold_speed) << "the accelerator never came up";
  if (c.ending) {
    EXPECT_TRUE(sent(*game, c.ending)) << "the level did not end with " << c.ending;
  }
  // The engine's pools hand memory back to the heap under AddressSanitizer.
  if (!engine::kAddressSanitizer) {
    EXPECT_EQ(allocations, 0u) << "the first in frame " << first_allocating_frame;
  }
}

// Held down and steered now and then, the missions run out of time and the race is lost (the
// game-over dialog and its interstitial come up).
const PlayCase kCases[] = {
    {"Level1", 1, false, true, {}, "LevelFailed", true},
    {"Level2", 2, false, true, {}, "LevelFailed", true},
    {"Level3", 3, false, true, {}, "LevelFailed", true},
    {"Level4", 4, false, true, {}, "LevelFailed", true},
    {"Level5", 5, false, true, {}, "LevelFailed", true},
    {"Level6", 6, false, true, {}, "LevelFailed", true},
    {"Level7", 7, false, true, {}, "LevelFailed", true},
    {"Level8", 8, false, true, {}, "LevelFailed", true},
    {"FreeDrive", 1, true, true, {}, nullptr, false},
    // Level 1 won on the cart's own drive, steered as tests/scenarios/mission_level1.scn does:
    // the completion dialog, no interstitial.
    {"Level1Won", 1, false, false, {{61, "right", 41}, {1572, "right", 1}}, "LevelCompleted", false},
};

INSTANTIATE_TEST_SUITE_P(Levels, PlayAllocations, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PlayCase>& i) { return i.param.name; });

}  // namespace
