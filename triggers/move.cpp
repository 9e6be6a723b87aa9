/*
 * Turns one trigger entry into truck tweens. The current level picks a row of a constant table,
 * and each run in that row becomes one tween on a truck looked up by name. A level outside the
 * table, or one whose row is empty, gets the default run instead. The component keeps no state, so
 * a later entry by a tagged body starts tweens again.
 */
#include "triggers/move.hpp"

#include <array>

#include "gameplay/GameManager.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"

namespace {

// One truck tween: local x or z, quadratic ease-out.
struct Run {
  const char* truck;
  bool along_x;
  float target;
  float time;
};

// Levels 1 to 10; a level with no runs of its own takes the default run.
struct LevelRuns {
  std::array<Run, 2> runs;
  // Must not exceed the entries filled in runs: an unfilled entry has a null truck name, which
  // would be handed to find.
  int count;
};

constexpr Run kDefault{"Cement_Truck1", false, 345.4f, 4.0f};

// Indexed by level minus 1, so row order matters: level 7 reads kRuns[6] and sends two trucks.
constexpr std::array<LevelRuns, 10> kRuns = {{
    {{}, 0},
    {{}, 0},
    {{{{"Cement_Truck", true, -425.57f, 4.0f}}}, 1},
    {{}, 0},
    {{}, 0},
    {{{{"Cement_Truck2", true, 7.0f, 2.7f}}}, 1},
    {{{{"Cement_Truck4", false, 193.0f, 1.5f}, {"Cement_Truck1", false, 345.4f, 1.5f}}}, 2},
    {{{{"Cement_Truck6", false, -109.0f, 1.1f}, {"Cement_Truck5", false, 48.0f, 1.1f}}}, 2},
    {{}, 0},
    {{{{"Cement_Truck", true, -425.57f, 1.5f}}}, 1},
}};

}  // namespace

void move::on_trigger_enter(engine::Collider& other) {
  if (!other.game_object().compare_tag("velk1")) return;
  engine().log().info("velk");
  const int level = GameManager::Instance().i_CurrentLevel;
  const LevelRuns* row =
      level >= 1 && level <= 10 ? &kRuns[static_cast<std::size_t>(level - 1)] : nullptr;
  auto send = [&](const Run& run) {
    engine::tween::Args args{.time = run.time, .ease = engine::Ease::OutQuad, .local = true};
    (run.along_x ? args.x : args.z) = run.target;
    engine::tween::move_to(find(run.truck), args);
  };
  if (!row || row->count == 0) {
    engine().log().info("velk333");
    send(kDefault);
    return;
  }
  for (int k = 0; k < row->count; ++k) send(row->runs[static_cast<std::size_t>(k)]);
}
