#pragma once
// Analytics reports for binding to the scenes' buttons: menu, level and pause events, the
// level ones carrying the level last chosen through LevelClicked.

#include <cstdint>

#include "platform/component.hpp"

namespace engine {
template <class T>
class Fields;
}  // namespace engine

class ReportEvents final : public engine::Component {
 public:
  std::int32_t levelNo = 0;  // the level last chosen; the scene may give a starting value

  static void describe(engine::Fields<ReportEvents>& f);
  engine::OperationTable operations() const override;

  void PlayClicked();
  void LevelClicked(int levelNoSelected);
  void PauseClicked();
  void ResumeClicked();
  void Levelfailed();
  void LevelCleared();
  void GameplayStarted();
  void GameQuited();
};
