#pragma once
// The alternate menu: its own highest open level ("levelLocked") and vehicle ("Metrobuss"),
// lock overlays on the level buttons above that level, the level panel, and the vehicle
// choice that loads the scene "Track". Level and vehicle buttons are named by their number.

#include <string>
#include <vector>

#include "platform/component.hpp"

namespace engine {
class GameObject;
template <class T>
class Fields;
}  // namespace engine

class MenuController final : public engine::Component {
 public:
  engine::GameObject* levelPanel = nullptr;
  /// Lock overlays of levels 2 to 8 (level n at index n - 2).
  std::vector<engine::GameObject*> levellocked;
  engine::GameObject* menupannel = nullptr;
  /// Addresses of the store links (settings).
  std::string rateUsLink = "https://play.google.com/store/apps/details?id=com.farmcart.game";
  std::string moreGamesLink = "https://play.google.com/store/search?q=Farm%20Cart%20Games&c=apps";

  void start() override;

  void palyMethod();
  void levelMethod();
  void busselection_Method();
  void backButton();
  void backButton2();
  void quitYes();
  void quitNo();
  void rateUs();
  void moreGames();

  static void describe(engine::Fields<MenuController>& f);
  engine::OperationTable operations() const override;
};
