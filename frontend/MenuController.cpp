/*
 * Runs a menu whose state lives in the prefs: the first frame fills in missing values and sets the
 * lock overlays, and the button operations then work on the same keys. Level and vehicle presses
 * share one path, which turns the clicked button's object name into a number and drops the press
 * when that fails. Choosing a level only stores it, while choosing a vehicle stores it and loads
 * the scene.
 */
#include "frontend/MenuController.hpp"

#include <charconv>
#include <optional>
#include <string_view>

#include "frontend/LevelProgress.hpp"
#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/services.hpp"

namespace {

constexpr std::string_view kVehicle = "Metrobuss";
constexpr std::string_view kCurrentLevel = "Currentlevel";

/// The stored value, or 1 when absent; written back either way.
int keep_or_default(engine::Prefs& prefs, std::string_view key) {
  const int value = prefs.has_key(key) ? prefs.get_int(key) : 1;
  prefs.set_int(key, value);
  return value;
}

/// The number the clicked button's name spells, or nothing (the press then does nothing).
std::optional<int> clicked_number() {
  const engine::Button* button = engine::Button::current();
  if (!button) return std::nullopt;
  const std::string& name = button->game_object().name();
  int value = 0;
  const char* end = name.data() + name.size();
  auto [at, ec] = std::from_chars(name.data(), end, value);
  // The whole name has to be a number: "3" gives 3, while "3a" stops before the end and "Level3"
  // fails at its first letter, so both give nothing.
  if (ec != std::errc{} || at != end || name.empty()) return std::nullopt;
  return value;
}

}  // namespace

void MenuController::describe(engine::Fields<MenuController>& f) {
  f.field("levelPanel", &MenuController::levelPanel)
      .field("levellocked", &MenuController::levellocked)
      .field("menupannel", &MenuController::menupannel)
      .field("rateUsLink", &MenuController::rateUsLink)
      .field("moreGamesLink", &MenuController::moreGamesLink);
}

engine::OperationTable MenuController::operations() const {
  static constexpr engine::Operation ops[] = {
      ENGINE_OP(MenuController, palyMethod),
      ENGINE_OP(MenuController, levelMethod),
      ENGINE_OP(MenuController, busselection_Method),
      ENGINE_OP(MenuController, backButton),
      ENGINE_OP(MenuController, backButton2),
      ENGINE_OP(MenuController, quitYes),
      ENGINE_OP(MenuController, quitNo),
      ENGINE_OP(MenuController, rateUs),
      ENGINE_OP(MenuController, moreGames),
  };
  return ops;
}

void MenuController::start() {
  engine::Prefs& prefs = engine().prefs();
  const int open = keep_or_default(prefs, LevelProgress::kLevelLocked);
  keep_or_default(prefs, kVehicle);
  for (int n = 2; n <= 8; ++n) {
    // With a stored value of 3, the overlays of levels 2 and 3 (indexes 0 and 1) are hidden and
    // those of 4 to 8 are shown.
    const auto index = static_cast<std::size_t>(n - 2);
    engine::must(index < levellocked.size() ? levellocked[index] : nullptr, "levellocked entry")
        .set_active(open < n);
  }
}

void MenuController::palyMethod() {
  engine::must(levelPanel, "levelPanel").set_active(true);
  engine::must(menupannel, "menupannel").set_active(false);
}

void MenuController::levelMethod() {
  const std::optional<int> level = clicked_number();
  if (!level) return;
  engine().log().info("Current level >>" + std::to_string(*level));
  engine::Prefs& prefs = engine().prefs();
  // A level above the stored highest one is ignored and the earlier choice stays.
  if (prefs.get_int(LevelProgress::kLevelLocked) >= *level) prefs.set_int(kCurrentLevel, *level);
}

void MenuController::busselection_Method() {
  const std::optional<int> vehicle = clicked_number();
  if (!vehicle) return;
  engine().log().info("Current Bus >>" + std::to_string(*vehicle));
  // Numbers outside 1 to 4 are logged, but neither stored nor followed by a load.
  if (*vehicle < 1 || *vehicle > 4) return;
  engine().prefs().set_int(kVehicle, *vehicle);
  engine().load_scene("Track");
}

// Shows the menu and leaves the level panel as it is; backButton2 is the one that hides that
// panel.
void MenuController::backButton() { engine::must(menupannel, "menupannel").set_active(true); }

void MenuController::backButton2() { engine::must(levelPanel, "levelPanel").set_active(false); }

void MenuController::quitYes() { engine().services().quit(); }

void MenuController::quitNo() { engine::must(menupannel, "menupannel").set_active(true); }

void MenuController::rateUs() { engine().services().open_url(rateUsLink); }

void MenuController::moreGames() { engine().services().open_url(moreGamesLink); }
