/*
 * Tints the first material of each target's renderer once, at start, in the colour of the vehicle
 * number that the preferences or the game state give.
 */
#include "frontend/CartPaint.hpp"

#include "gameplay/GameManager.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/registry.hpp"
#include "platform/render.hpp"

void CartPaint::describe(engine::Fields<CartPaint>& f) {
  f.field("colors", &CartPaint::colors).field("targets", &CartPaint::targets).field("vehicleKey", &CartPaint::vehicleKey);
}

int CartPaint::vehicle() const {
  if (vehicleKey.empty()) return GameManager::Instance().bus_Number;
  return engine().prefs().get_int(vehicleKey, 0);
}

void CartPaint::start() {
  const int n = vehicle();
  // MainMenu's Play stores 0 for its first vehicle, which returns here; with four colours, 4 takes
  // colors[3] and 5 returns.
  if (n < 1 || static_cast<std::size_t>(n) > colors.size()) return;
  const engine::Color color = colors[static_cast<std::size_t>(n - 1)];
  for (engine::GameObject* target : targets) {
    engine::must(target, "targets entry").require<engine::Renderer>().material(0).color = color;
  }
}
