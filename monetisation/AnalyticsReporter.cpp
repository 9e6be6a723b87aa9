/*
 * Turns a screen, a game or ad event and an optional detail into one custom analytics event. The
 * public report methods look up a text name for each enum value and hand the names to a shared
 * helper, which sends the event through the services of the current engine. There is no state of
 * its own here, so reports can be made in any order.
 */
#include "monetisation/AnalyticsReporter.hpp"

#include "platform/engine.hpp"
#include "platform/services.hpp"

namespace {

// Sends one custom event and flushes it at once: events are few and must not wait.
void send(const char* name, const char* key, const std::string& value, bool with_parameter) {
  engine::Engine* e = engine::Engine::current();
  // With no current engine the event is dropped without an error.
  if (!e) return;
  engine::Analytics& analytics = e->services().analytics;
  // The flag decides only whether this line is logged; a key and a value are sent either way.
  if (with_parameter) {
    e->log().info(analytics.initialize_on_startup ? "Initialize on Startup" : "Not Initialize on Startup");
  }
  analytics.send(name, key, value);
  analytics.flush();
}

}  // namespace

const char* AnalyticsReporter::Name(analyticsScenes scene) {
  // With no default label, a compiler can warn about an enumerator left without a case. A value
  // outside the enum falls through to "Unknown".
  switch (scene) {
    case analyticsScenes::MainMenu: return "MainMenu";
    case analyticsScenes::LevelsSelection: return "LevelsSelection";
    case analyticsScenes::GamePlay: return "GamePlay";
    case analyticsScenes::MiniGame: return "MiniGame";
  }
  return "Unknown";
}

const char* AnalyticsReporter::Name(analyticsGameEvents event) {
  // The position in the table is the enumerator's number, so the order must follow the enum:
  // LevelFailed is 2 and picks the third entry.
  static const char* const names[] = {"PlayButtonClicked",
                                      "LevelsSelected",
                                      "LevelFailed",
                                      "TimeOver",
                                      "LevelCompleted",
                                      "PauseClicked",
                                      "ResumedFromPause",
                                      "ReturnToMenuFromPause",
                                      "LevelRestarted",
                                      "NextLevelClicked",
                                      "MovedToMainMenuFromLevelFail",
                                      "MovedToMainMenuFromLevelComplete",
                                      "QuitedGame",
                                      "GamePlayStartWithLevel"};
  // A negative value becomes a very large unsigned number, so the one upper-bound check catches it
  // as well.
  auto index = static_cast<std::size_t>(event);
  return index < std::size(names) ? names[index] : "Unknown";
}

const char* AnalyticsReporter::Name(analyticsAdsEvents event) {
  // Indexed by enumerator number like the game events: RewardGiven is 3 and picks the last entry.
  static const char* const names[] = {"Banner", "Interstitial", "RewardedAdShown", "RewardGiven"};
  auto index = static_cast<std::size_t>(event);
  return index < std::size(names) ? names[index] : "Unknown";
}

void AnalyticsReporter::EventReport(analyticsScenes scene, analyticsGameEvents eventType,
                                    const std::string& parametersRequired) {
  // For example, GamePlay, LevelFailed and "4" send the event "GamePlay" with the key
  // "LevelFailed" and the value "4".
  send(Name(scene), Name(eventType), parametersRequired, true);
}

void AnalyticsReporter::EventReport(analyticsScenes scene, analyticsGameEvents eventType) {
  // A report without a detail still carries a value, the text "None".
  send(Name(scene), Name(eventType), "None", false);
}

void AnalyticsReporter::EventReportAds(analyticsScenes scene, analyticsAdsEvents eventType,
                                       const std::string& parametersRequired) {
  send(Name(scene), Name(eventType), parametersRequired, true);
}
