/*
 * Counts chances in a static counter, so the count carries over from one scene's prompt to the
 * next. Showing the popup scales the win dialog to zero, and both popup buttons scale it back to
 * one and close the popup. The store button also sets a stored flag, which CheckForRateUs tests
 * before it counts.
 */
#include "frontend/RateUs.hpp"

#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/registry.hpp"
#include "platform/services.hpp"

std::int32_t RateUs::RateUsCount = 0;
RateUs* RateUs::instance = nullptr;

namespace {
constexpr const char* kRateUsDone = "RateUsDone";
}  // namespace

void RateUs::describe(engine::Fields<RateUs>& f) {
  f.field("RateUsPopup", &RateUs::RateUsPopup)
      .field("RateUsLink", &RateUs::RateUsLink)
      .field("LevelWin", &RateUs::LevelWin);
}

engine::OperationTable RateUs::operations() const {
  static constexpr engine::Operation ops[] = {ENGINE_OP(RateUs, CheckForRateUs),
                                              ENGINE_OP(RateUs, GoToStoreLink),
                                              ENGINE_OP(RateUs, NotNow)};
  return ops;
}

void RateUs::start() { instance = this; }

// The scene's prompt goes with its scene; a later win must not reach it.
void RateUs::on_destroy() {
  // Another prompt may have taken the pointer by now, so only its current owner clears it.
  if (instance == this) instance = nullptr;
}

void RateUs::CheckForRateUs() {
  instance = this;
  if (engine().prefs().get_int(kRateUsDone, 0) != 0) return;
  engine().log().info("Rate Us Called");
  RateUsCount += 1;
  // Chances 1 and 2 end here; the third shows the popup and sets the count back to 0.
  if (RateUsCount < 3) return;
  engine::must(LevelWin, "LevelWin").set_local_scale({0, 0, 0});
  engine::must(RateUsPopup, "RateUsPopup").set_active(true);
  RateUsCount = 0;
}

void RateUs::GoToStoreLink() {
  engine::must(LevelWin, "LevelWin").set_local_scale({1, 1, 1});
  engine().services().open_url(RateUsLink);
  engine().prefs().set_int(kRateUsDone, 1);
  engine::must(RateUsPopup, "RateUsPopup").set_active(false);
}

void RateUs::NotNow() {
  engine::must(LevelWin, "LevelWin").set_local_scale({1, 1, 1});
  RateUsCount = 0;
  engine().log().info("Rate Us Count On " + std::to_string(RateUsCount));
  engine().prefs().set_int(kRateUsDone, 0);
  engine::must(RateUsPopup, "RateUsPopup").set_active(false);
}
