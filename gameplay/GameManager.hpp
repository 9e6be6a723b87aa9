#pragma once
// The one process-wide record of the game's state. A plain object, not a component:
// created on first use, never destroyed, never reset by a scene load.

#include <memory>

namespace engine {
class GameObject;
}

class GameManager {
 public:
  /// The single game state, created with its initial values on first use.
  static GameManager& Instance();

  // Flags.
  bool second = false;
  bool thrid = false;
  bool gamecomplete = false;
  bool hurryup = false;
  bool move = true;
  bool left = true;
  bool right = true;
  bool stop = true;
  bool b_IsFirstTime = false;
  bool b_HeadLightStatus = false;
  bool b_GearBoxFlag1 = false;
  bool b_GearBoxFlag2 = false;
  bool b_IsDialogOpened = false;
  bool b_IsMenuDialogOpened = false;
  bool b_IsTimeEnable = false;
  bool b_IsGameOver = false;
  bool b_IsDialogEnabled = false;
  bool firsttimetag = true;
  bool showtag = true;
  bool time = true;
  bool check = false;

  // Numbers and counters.
  int i_AcceleratorValue = 0;
  int i_CurrentLevel = 1;
  int i_GameMode = 1;
  bool ARROW = false;
  float f_Munites = 0.0f;
  float f_Seconds = 0.0f;
  float f_Miliseconds = 0.0f;
  float f_Second = 3.0f;
  float health = 1.0f;
  int i = 1;

  // The level catalogue of the gameplay scene loaded last. Non-owning; cleared when
  // that scene unloads, so a slot is either an object of the live scene or null.
  engine::GameObject* go_SpeedText = nullptr;
  engine::GameObject* go_Level1 = nullptr;
  engine::GameObject* go_Level2 = nullptr;
  engine::GameObject* go_Level3 = nullptr;
  engine::GameObject* go_Level4 = nullptr;
  engine::GameObject* go_Level41 = nullptr;
  engine::GameObject* go_Level42 = nullptr;
  engine::GameObject* go_Level5 = nullptr;
  engine::GameObject* go_Level51 = nullptr;
  engine::GameObject* go_Level52 = nullptr;
  engine::GameObject* go_Level53 = nullptr;
  engine::GameObject* go_Level6 = nullptr;
  engine::GameObject* go_Level61 = nullptr;
  engine::GameObject* go_Level62 = nullptr;
  engine::GameObject* go_Level63 = nullptr;
  engine::GameObject* go_Level64 = nullptr;
  engine::GameObject* go_Level65 = nullptr;
  engine::GameObject* go_Level7 = nullptr;
  engine::GameObject* go_Level71 = nullptr;
  engine::GameObject* go_Level72 = nullptr;
  engine::GameObject* go_Level73 = nullptr;
  engine::GameObject* go_Level74 = nullptr;
  engine::GameObject* go_Level75 = nullptr;
  engine::GameObject* go_Level76 = nullptr;
  engine::GameObject* go_Level8 = nullptr;
  engine::GameObject* go_Level81 = nullptr;
  engine::GameObject* go_Level82 = nullptr;
  engine::GameObject* go_Level83 = nullptr;
  engine::GameObject* go_Level84 = nullptr;
  engine::GameObject* go_Level85 = nullptr;
  engine::GameObject* go_Level86 = nullptr;
  engine::GameObject* go_Level87 = nullptr;
  engine::GameObject* go_Level9 = nullptr;
  engine::GameObject* go_Level10 = nullptr;
  engine::GameObject* go_Mission = nullptr;
  engine::GameObject* go_MissionImage = nullptr;
  engine::GameObject* go_MainCamera = nullptr;
  engine::GameObject* go_Timer = nullptr;
  engine::GameObject* charCamera = nullptr;
  engine::GameObject* go_Level1Camera = nullptr;
  engine::GameObject* go_Level2Camera = nullptr;
  engine::GameObject* go_Level3Camera = nullptr;
  engine::GameObject* go_Level4Camera = nullptr;
  engine::GameObject* go_Level5Camera = nullptr;
  engine::GameObject* go_Level6Camera = nullptr;
  engine::GameObject* go_Level7Camera = nullptr;
  engine::GameObject* go_Level8Camera = nullptr;
  engine::GameObject* go_Level9Camera = nullptr;
  engine::GameObject* go_Level10Camera = nullptr;
  engine::GameObject* go_FlatCamera = nullptr;

  // Vehicle and cart.
  int bus_Number = 0;
  int current_Color = 1;
  float f_Timer = 0.0f;
  float horseSpeed = 1.0f;
  bool stoptime = false;
  bool starttime = false;

  /// Empties every catalogue slot (the gameplay scene they point into is unloading).
  void ClearCatalogue();

  /// Puts every field back to its initial value, for tests that need a fresh process.
  static void ResetForTests();

 private:
  GameManager() = default;
  static std::unique_ptr<GameManager> instance;
};
