#include "triggers/ArrowHandler.hpp"

#include <array>

#include "gameplay/GameManager.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace {

// Arrow targets of levels 1 to 10.
struct ArrowTarget {
  bool firstStageOnly;  // aimed only while the stage counter is 1
  const char* log;      // nullptr for none
  const char* target;
};

constexpr std::array<ArrowTarget, 10> kTargets = {{
    {false, "inside the level1", "Collider1"},
    {false, nullptr, "Collider2"},
    {false, nullptr, "gamecolider"},  // the race's finish, the one place the player must reach
    {false, nullptr, "Level4"},
    {false, "First Position", "Level5"},
    {false, nullptr, "Level6"},
    {true, "First Position", "Level7"},
    {true, "First Position", "Level8"},
    {true, "First Position", "Collider13"},
    {false, "bbbb", "Collider17"},
}};

}  // namespace

void ArrowHandler::describe(engine::Fields<ArrowHandler>& f) { f.field("arrow", &ArrowHandler::arrow); }

void ArrowHandler::start() {}

void ArrowHandler::update() {
  GameManager& gm = GameManager::Instance();
  if (gm.i_GameMode != 1 || !arrow || arrow->destroyed() || !arrow->active_in_hierarchy()) return;
  engine::Log& log = engine().log();
  log.info("999");
  if (!gm.b_IsTimeEnable) return;
  log.info("888");
  const int level = gm.i_CurrentLevel;
  if (level < 1 || level > 10) return;
  const ArrowTarget& row = kTargets[static_cast<std::size_t>(level - 1)];
  if (row.firstStageOnly && gm.i != 1) return;
  if (row.log) log.info(row.log);
  engine::GameObject& pointer = find("Arrow");
  // The target is lost for good once its stage group is hidden (levels 3 to 8): that is
  // how the arrow stops, not a fault, so it costs no error line.
  engine::GameObject* target = try_find(row.target);
  if (!target) return;
  pointer.look_at(target->position(), engine::Vec3::up());
}
