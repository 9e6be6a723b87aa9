#pragma once
// A main menu built in code, the way the scene loader builds one: the menu entries, the
// background, the quit and privacy panels, the five sliding buttons, the showcase row and
// an ad manager. Tests that need the menu but not its art use it.

#include <string>
#include <vector>

#include "frontend/MainMenu.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"

namespace test_support {

struct MenuParts {
  MainMenu* menu = nullptr;
  std::vector<engine::GameObject*> entries;  // menuPanel
  std::vector<engine::GameObject*> quit;     // quit_Panel
  engine::GameObject* policy = nullptr;
  engine::GameObject* quitPanel = nullptr;
  engine::GameObject* showcase = nullptr;  // "Experiment"
  MobAdsNetwork* ads = nullptr;
};

/// Builds the menu into the scene being built. `entry_names` name the menuPanel entries;
/// with `ads` an ad manager is made too (it survives scene loads; one is enough).
inline MenuParts build_main_menu(engine::Engine& e,
                                 const std::vector<std::string>& entry_names = {"BtnPlay", "BtnRate", "BtnFun",
                                                                                "BtnPolicy", "BtnSetting"},
                                 bool ads = true) {
  MenuParts p;
  if (ads && !MobAdsNetwork::instance) p.ads = &e.create_object("AdsManager").add_component<MobAdsNetwork>();
  p.ads = MobAdsNetwork::instance ? MobAdsNetwork::instance : p.ads;
  engine::GameObject& root = e.create_object("MainMenu");
  p.menu = &root.add_component<MainMenu>();
  for (const std::string& n : entry_names) {
    engine::GameObject& o = e.create_object(n);
    o.add_component<engine::Sprite>();
    p.entries.push_back(&o);
  }
  // The sliding buttons the menu looks up by name, where the entries do not already hold them.
  for (const char* n : {"BtnPlay", "BtnRate", "BtnFun", "BtnPolicy", "BtnSetting"}) {
    if (!e.find(n)) e.create_object(n).set_local_position({-12, 0, 0});
  }
  engine::GameObject& bg = e.create_object("MenuBg");
  bg.add_component<engine::Sprite>();
  p.quitPanel = &e.create_object("Quitpanel");
  p.quitPanel->set_local_scale({0, 0, 1});
  for (const char* n : {"QuitBg", "QuitTitle", "QuitYes", "QuitNo"}) {
    engine::GameObject& o = e.create_object(n, p.quitPanel);
    o.add_component<engine::Sprite>();
    p.quit.push_back(&o);
  }
  p.policy = &e.create_object("PolicyPanel");
  p.policy->set_active(false);
  p.showcase = &e.create_object("Experiment");
  p.menu->menuPanel = p.entries;
  p.menu->bgs = {&bg};
  p.menu->quit_Panel = p.quit;
  p.menu->PolicyPanel = p.policy;
  return p;
}

}  // namespace test_support
