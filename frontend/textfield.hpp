#pragma once
// The player-name screen: the field starts with the stored name, the typed name is stored on
// confirmation, then two instruction images of four seconds each, a loading screen whose
// caption depends on the network, an interstitial two seconds in and the gameplay scene two
// seconds later. Over a level selection the sequence ends with the images: the player picks
// the level there.

#include "platform/component.hpp"
#include "platform/routine.hpp"

namespace engine {
class GameObject;
class InputField;
template <class T>
class Fields;
}  // namespace engine

class textfield final : public engine::Component {
 public:
  engine::InputField* name = nullptr;  // where the player types the name
  engine::GameObject* okbutton = nullptr;
  static constexpr const char* Uname = "USER_NAME";
  engine::GameObject* loading = nullptr;
  engine::GameObject* seeimage = nullptr;
  engine::GameObject* speedimage = nullptr;
  engine::GameObject* LoadingAdText = nullptr;  // shown when the device is online
  engine::GameObject* LoadingText = nullptr;    // shown when it is offline
  /// The level selection this name entry stands over, when the scene has one.
  engine::GameObject* levelSelection = nullptr;
  /// The entry's own way back to the menu; over a level selection it gives way to the
  /// selection's Back once the name is confirmed (two buttons for one thing otherwise).
  engine::GameObject* menuButton = nullptr;

  static void describe(engine::Fields<textfield>& f);
  engine::OperationTable operations() const override;

  void start() override;
  void update() override;

  void ButtonClick();
  /// The confirm button: stores the name and starts the sequence.
  void next();
  /// The menu button: back to the main menu.
  void menu();
  void wait();
  void wait1();
  void LoadingDelay();

 private:
  engine::Routine LoadingDelayRoutine();
  engine::GameObject* but = nullptr;  // "ok", shown only while the name is not empty
};
