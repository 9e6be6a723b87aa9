// The level's analytics in the real gameplay scene: start, win, failure, pause and resume,
// each sent once per occurrence with the level in play.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/GameController.hpp"
#include "gameplay/GameManager.hpp"
#include "gameplay/TimeHandler.hpp"
#include "gameplay_fixture.hpp"
#include "platform/analytics.hpp"
#include "platform/button.hpp"
#include "platform/services.hpp"

namespace {

class LevelReportsTest : public GameplaySceneTest {
 protected:
  /// "KEY=VALUE" of every "GamePlay" game event sent so far, in order (the ad reports left out).
  std::vector<std::string> sent() const {
    std::vector<std::string> out;
    for (const auto& ev : e->services().analytics.events()) {
      if (ev.name == "GamePlay" && ev.key != "Interstitial") out.push_back(std::string(ev.key) + "=" + std::string(ev.value));
    }
    return out;
  }
  void click(const char* name) { e->require(name).require<engine::Button>().click(); }
};

using Events = std::vector<std::string>;

TEST_F(LevelReportsTest, EachOutcomeIsReportedOnceForTheLevelInPlay) {
  struct Case {
    const char* what;
    int level;
    void (*end)(GameController&);
    Events expected;
  };
  const Case cases[] = {
      {"mission won", 4,
       [](GameController& gc) {
         gc.ShowLevelCompleteDialog();
         gc.ShowLevelCompleteDialog();
       },
       {"GamePlayStartWithLevel=4", "LevelCompleted=4"}},
      {"mission failed", 2,
       [](GameController& gc) {
         gc.ShowGameOverDialog();
         gc.ShowGameOverDialog();
       },
       {"GamePlayStartWithLevel=2", "LevelFailed=2"}},
      {"race won", 3,
       [](GameController& gc) {
         GameManager::Instance().gamecomplete = true;
         gc.ShowGameOverDialog();
         gc.ShowGameOverDialog();
       },
       {"GamePlayStartWithLevel=3", "LevelCompleted=3"}},
      {"won, then a crash", 6,
       [](GameController& gc) {
         gc.ShowLevelCompleteDialog();
         gc.ShowGameOverDialog();
       },
       {"GamePlayStartWithLevel=6", "LevelCompleted=6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    GameController& gc = start(c.level);
    if (c.level == 3) TimeHandler::time = 0;  // the race starts at its countdown's 0
    gc.DisableDialog();
    gc.DisableDialog();  // a second hand-over in the same scene is no new start
    c.end(gc);  // a second request is no new outcome
    frames(60);
    EXPECT_EQ(sent(), c.expected);
  }
}

TEST_F(LevelReportsTest, ThePauseButtonsReportTheLevelInPlay) {
  GameController& gc = start(7);
  gc.DisableDialog();
  click("PauseBtn");
  frames(40);
  click("ResumeBtn");
  frames(5);
  EXPECT_EQ(sent(), (Events{"GamePlayStartWithLevel=7", "PauseClicked=7", "ResumedFromPause=7"}));
}

TEST_F(LevelReportsTest, NothingIsReportedBeforeTheLevelStarts) {
  start(1);
  frames(120);
  EXPECT_TRUE(sent().empty());
}

}  // namespace
