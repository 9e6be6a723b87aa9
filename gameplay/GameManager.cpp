/*
 * Builds the single game state on the first request and offers two resets of different reach: one
 * nulls only the catalogue pointers, the other assigns a freshly constructed object over the
 * existing one.
 */
#include "gameplay/GameManager.hpp"

std::unique_ptr<GameManager> GameManager::instance;

GameManager& GameManager::Instance() {
  // The constructor is private and std::make_unique could not call it, hence the plain new.
  if (!instance) instance.reset(new GameManager());
  return *instance;
}

void GameManager::ClearCatalogue() {
  // The list holds the addresses of the members, so the loop writes the fields themselves and not
  // copies. A catalogue pointer added to the header must be added here too, or it would keep
  // pointing into the unloaded scene.
  engine::GameObject** slots[] = {
      &go_SpeedText,    &go_Level1,       &go_Level2,       &go_Level3,       &go_Level4,
      &go_Level41,      &go_Level42,      &go_Level5,       &go_Level51,      &go_Level52,
      &go_Level53,      &go_Level6,       &go_Level61,      &go_Level62,      &go_Level63,
      &go_Level64,      &go_Level65,      &go_Level7,       &go_Level71,      &go_Level72,
      &go_Level73,      &go_Level74,      &go_Level75,      &go_Level76,      &go_Level8,
      &go_Level81,      &go_Level82,      &go_Level83,      &go_Level84,      &go_Level85,
      &go_Level86,      &go_Level87,      &go_Level9,       &go_Level10,      &go_Mission,
      &go_MissionImage, &go_MainCamera,   &go_Timer,        &charCamera,      &go_Level1Camera,
      &go_Level2Camera, &go_Level3Camera, &go_Level4Camera, &go_Level5Camera, &go_Level6Camera,
      &go_Level7Camera, &go_Level8Camera, &go_Level9Camera, &go_Level10Camera, &go_FlatCamera};
  for (engine::GameObject** slot : slots) *slot = nullptr;
}

void GameManager::ResetForTests() {
  // In place, so that references to the fields (the runner's state table) stay valid.
  Instance() = GameManager();
}
