/*
 * Turns button operations into analytics reports: each handler passes a fixed scene and event to
 * the static AnalyticsReporter::EventReport, and all but PlayClicked add a level number as decimal
 * text. The handlers share levelNo, which LevelClicked writes and the gameplay reports read.
 * LevelClicked therefore has to run first on the same component for those reports to carry the
 * chosen level; otherwise they send the starting value.
 */
#include "monetisation/ReportEvents.hpp"

#include <string>

#include "monetisation/AnalyticsReporter.hpp"
#include "platform/registry.hpp"

void ReportEvents::describe(engine::Fields<ReportEvents>& f) { f.field("levelNo", &ReportEvents::levelNo); }

engine::OperationTable ReportEvents::operations() const {
  // Static storage keeps the array alive after the return, so a table that only refers to it stays
  // valid.
  static constexpr engine::Operation ops[] = {
      ENGINE_OP(ReportEvents, PlayClicked),   ENGINE_OP(ReportEvents, LevelClicked),
      ENGINE_OP(ReportEvents, PauseClicked),  ENGINE_OP(ReportEvents, ResumeClicked),
      ENGINE_OP(ReportEvents, Levelfailed),   ENGINE_OP(ReportEvents, LevelCleared),
      ENGINE_OP(ReportEvents, GameplayStarted), ENGINE_OP(ReportEvents, GameQuited),
  };
  return ops;
}

void ReportEvents::PlayClicked() {
  AnalyticsReporter::EventReport(analyticsScenes::MainMenu, analyticsGameEvents::PlayButtonClicked);
}

void ReportEvents::LevelClicked(int levelNoSelected) {
  // Kept for the later gameplay reports: LevelClicked(7) followed by Levelfailed() sends "7"
  // twice, first under LevelsSelection and then under GamePlay.
  levelNo = levelNoSelected;
  AnalyticsReporter::EventReport(analyticsScenes::LevelsSelection, analyticsGameEvents::LevelsSelected,
                                 std::to_string(levelNoSelected));
}

void ReportEvents::PauseClicked() {
  AnalyticsReporter::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::PauseClicked,
                                 std::to_string(levelNo));
}

void ReportEvents::ResumeClicked() {
  AnalyticsReporter::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::ResumedFromPause,
                                 std::to_string(levelNo));
}

void ReportEvents::Levelfailed() {
  AnalyticsReporter::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::LevelFailed,
                                 std::to_string(levelNo));
}

void ReportEvents::LevelCleared() {
  AnalyticsReporter::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::LevelCompleted,
                                 std::to_string(levelNo));
}

void ReportEvents::GameplayStarted() {
  AnalyticsReporter::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::GamePlayStartWithLevel,
                                 std::to_string(levelNo));
}

void ReportEvents::GameQuited() {
  AnalyticsReporter::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::QuitedGame,
                                 std::to_string(levelNo));
}
