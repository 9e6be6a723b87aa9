#pragma once
// The main menu: the first opening's privacy panel, the slide-in of the menu buttons, the
// vehicle showcase and choice, the quit panel on the held back key, the store and privacy
// links and the settings button; play leads to the level selection.

#include <vector>

#include "platform/component.hpp"

namespace engine {
class GameObject;
template <class T>
class Fields;
}  // namespace engine

class MainMenu final : public engine::Component {
 public:
  /// The main menu of the current scene; set on its first frame.
  static MainMenu* instance;

  std::vector<engine::GameObject*> menuPanel;   // shown and hidden together
  std::vector<engine::GameObject*> bgs;         // background sprites
  std::vector<engine::GameObject*> quit_Panel;  // entries 2 and 3 hide while a panel is open
  int truck_num = 1;                            // the showcased vehicle, 1 to 4
  int current_Screen = 1;                       // 1 while the menu itself is showing
  engine::GameObject* PolicyPanel = nullptr;    // the privacy panel
  /// The consent question of the first screen, when the scene has one: the first opening's
  /// privacy panel waits until it is answered, so one panel shows at a time.
  engine::GameObject* consentPanel = nullptr;

  static void describe(engine::Fields<MainMenu>& f);
  engine::OperationTable operations() const override;

  void start() override;
  /// The held back key opens the quit panel.
  void update() override;
  void on_destroy() override;

  void buttonClick();
  void CustumDisplayBanner();
  /// The play button: on to the level selection.
  void PlayBtnUp();
  void RateBtnUp();
  void FunBtnUp();
  void car1();
  void car2();
  void car3();
  void car4();
  void rightArrow();
  void leftArrow();
  void quit_Yes();
  void quit_No();
  void policy();
  void accept();
  void visitweb();
  /// The settings button: opens the sound manager's settings panel.
  void setting();

 private:
  void open_quit_panel();
  void choose_vehicle(int bus);
  void set_menu_panel(bool shown, std::size_t count);
  bool consent_open() const;
  bool policyWaiting = false;  // the first opening's privacy panel waits for the consent answer
};
