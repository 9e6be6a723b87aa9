#pragma once
// The main menu's controller, so far what the settings panel needs (the menu entries it
// hides and restores, the settings button) and the play button. The rest of the menu
// (privacy panel, showcase, quit panel, store links) comes with the main menu itself.

#include <vector>

#include "platform/component.hpp"

namespace engine {
class GameObject;
template <class T>
class Fields;
}  // namespace engine

class MainMenu : public engine::Component {
 public:
  /// The main menu of the current scene; set on its first frame.
  static MainMenu* instance;

  std::vector<engine::GameObject*> menuPanel;   // shown and hidden together
  std::vector<engine::GameObject*> quit_Panel;  // entries 2 and 3 hide while a panel is open
  int current_Screen = 1;                       // 1 while the menu itself is showing

  static void describe(engine::Fields<MainMenu>& f);
  engine::OperationTable operations() const override;

  void start() override;
  void on_destroy() override;

  /// The settings button: opens the sound manager's settings panel.
  void setting();
  /// The play button: on to the level selection.
  void PlayBtnUp();
};
