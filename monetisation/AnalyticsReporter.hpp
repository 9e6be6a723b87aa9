#pragma once
// Reports what the player does as analytics custom events: the event name is a screen,
// the one parameter's key is a game or ad event.

#include <cstdint>
#include <string>

enum class analyticsScenes : std::int32_t { MainMenu = 0, LevelsSelection = 1, GamePlay = 2, MiniGame = 3 };

enum class analyticsGameEvents : std::int32_t {
  PlayButtonClicked = 0,
  LevelsSelected = 1,
  LevelFailed = 2,
  TimeOver = 3,
  LevelCompleted = 4,
  PauseClicked = 5,
  ResumedFromPause = 6,
  ReturnToMenuFromPause = 7,
  LevelRestarted = 8,
  NextLevelClicked = 9,
  MovedToMainMenuFromLevelFail = 10,
  MovedToMainMenuFromLevelComplete = 11,
  QuitedGame = 12,
  GamePlayStartWithLevel = 13,
};

enum class analyticsAdsEvents : std::int32_t { Banner = 0, Interstitial = 1, RewardedAdShown = 2, RewardGiven = 3 };

class AnalyticsReporter {
 public:
  static void EventReport(analyticsScenes scene, analyticsGameEvents eventType,
                          const std::string& parametersRequired);
  static void EventReport(analyticsScenes scene, analyticsGameEvents eventType);
  static void EventReportAds(analyticsScenes scene, analyticsAdsEvents eventType,
                             const std::string& parametersRequired);

  static const char* Name(analyticsScenes scene);
  static const char* Name(analyticsGameEvents event);
  static const char* Name(analyticsAdsEvents event);
};
