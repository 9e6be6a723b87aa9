#include "frontend/MainMenu.hpp"

#include "frontend/SoundsManager.hpp"
#include "monetisation/AnalyticsReporter.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

MainMenu* MainMenu::instance = nullptr;

namespace {

engine::GameObject& entry(const std::vector<engine::GameObject*>& list, std::size_t index,
                          const char* what) {
  return engine::must(index < list.size() ? list[index] : nullptr, what);
}

}  // namespace

void MainMenu::describe(engine::Fields<MainMenu>& f) {
  f.field("menuPanel", &MainMenu::menuPanel)
      .field("quit_Panel", &MainMenu::quit_Panel)
      .field("current_Screen", &MainMenu::current_Screen);
}

engine::OperationTable MainMenu::operations() const {
  static constexpr engine::Operation ops[] = {
      ENGINE_OP(MainMenu, setting),
      ENGINE_OP(MainMenu, PlayBtnUp),
  };
  return ops;
}

void MainMenu::start() {
  instance = this;
  if (SoundsManager::instance) SoundsManager::instance->Play_Sound(SoundsLocation::MainMenu);
}

void MainMenu::on_destroy() {
  if (instance == this) instance = nullptr;
}

void MainMenu::setting() {
  entry(quit_Panel, 2, "quit_Panel entry 2").set_active(false);
  entry(quit_Panel, 3, "quit_Panel entry 3").set_active(false);
  if (SoundsManager* sounds = SoundsManager::instance) {
    sounds->SettingsPanel();
    sounds->Play_Sound(SoundsLocation::ButtonSound);
  }
  for (std::size_t i = 0; i < menuPanel.size(); ++i) entry(menuPanel, i, "menuPanel entry").set_active(false);
}

void MainMenu::PlayBtnUp() {
  if (SoundsManager::instance) SoundsManager::instance->Play_Sound(SoundsLocation::PlayBtnSoun);
  ++current_Screen;
  for (std::size_t i = 0; i < 5; ++i) entry(menuPanel, i, "menuPanel entry").set_active(false);
  engine().load_scene(1);
  AnalyticsReporter::EventReport(analyticsScenes::MainMenu, analyticsGameEvents::PlayButtonClicked);
}
