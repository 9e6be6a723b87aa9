#pragma once
// Helpers shared by the files of GameController, which is split by job: fields and
// operations (GameController.cpp), level start, controls and cameras, outcome dialogs, and
// pause and navigation.

#include "gameplay/GameController.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/errors.hpp"
#include "platform/game_object.hpp"
#include "platform/render.hpp"

namespace gamecontroller {

inline bool drivesCart1(int level) {
  return level == 3 || level == 5 || level == 6 || level == 7 || level == 8;
}

inline void show(engine::GameObject* o, const char* what, bool visible = true) {
  engine::must(o, what).set_active(visible);
}

inline void setRenderer(engine::GameObject& o, bool enabled) {
  o.require<engine::Renderer>().set_enabled(enabled);
}

inline void setCamera(engine::GameObject* o, const char* what, bool enabled) {
  engine::must(o, what).require<engine::Camera>().set_enabled(enabled);
}

inline engine::GameObject* cutSceneCamera(int number) {
  GameManager& gm = GameManager::Instance();
  engine::GameObject* const slots[] = {gm.go_Level1Camera, gm.go_Level2Camera,
                                       gm.go_Level3Camera, gm.go_Level4Camera,
                                       gm.go_Level5Camera, gm.go_Level6Camera,
                                       gm.go_Level7Camera};
  if (number < 1 || number > 7) return nullptr;
  return slots[number - 1];
}

/// The state that outlives the scene goes back to a level's start before leaving it.
void resetOnLeaving(GameController& self);

}  // namespace gamecontroller
