// Analytics events: the wire form of the reporter's three operations, the log line before
// each event with a parameter, the flush after each event, ReportEvents' level number, and
// the service's JSON lines.

#include "monetisation/AnalyticsReporter.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "monetisation/ReportEvents.hpp"
#include "platform/analytics.hpp"
#include "platform/engine.hpp"
#include "platform/services.hpp"

namespace {

using engine::AnalyticsEvent;

// Sends events through the reporter and the ReportEvents component and compares what the analytics
// service recorded: name from the scene, key from the event and value from the parameter. Sent is
// the expected form of one event, and expect_events matches a list of them against all that the
// engine has recorded so far, in order. The last test uses the service without an engine and
// checks the file it writes.
struct Sent {
  std::string name, key, value;
};

void expect_events(engine::Engine& e, const std::vector<Sent>& want) {
  const auto& events = e.services().analytics.events();
  // The sizes must match before the loop indexes both lists. A failure here leaves only this
  // helper, and the calling test goes on.
  ASSERT_EQ(events.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(events[i].name, want[i].name) << i;
    EXPECT_EQ(events[i].key, want[i].key) << i;
    EXPECT_EQ(events[i].value, want[i].value) << i;
  }
}

std::vector<std::string> log_texts(engine::Engine& e) {
  std::vector<std::string> out;
  // Copies the texts, so the result stays valid when more lines are logged.
  for (const auto& l : e.log().lines()) out.emplace_back(l.text);
  return out;
}

TEST(AnalyticsReporter, MemberNamesAreTheWireNames) {
  engine::Engine e;
  AnalyticsReporter::EventReport(analyticsScenes::MiniGame, analyticsGameEvents::MovedToMainMenuFromLevelComplete, "x y");
  // Without a parameter the value is sent as "None", while an empty string, as in the next call,
  // is sent as it is.
  AnalyticsReporter::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::GamePlayStartWithLevel);
  AnalyticsReporter::EventReportAds(analyticsScenes::LevelsSelection, analyticsAdsEvents::RewardedAdShown, "");
  AnalyticsReporter::EventReportAds(analyticsScenes::MainMenu, analyticsAdsEvents::RewardGiven, "3");
  expect_events(e, {{"MiniGame", "MovedToMainMenuFromLevelComplete", "x y"},
                    {"GamePlay", "GamePlayStartWithLevel", "None"},
                    {"LevelsSelection", "RewardedAdShown", ""},
                    {"MainMenu", "RewardGiven", "3"}});

  const char* games[] = {"PlayButtonClicked", "LevelsSelected", "LevelFailed", "TimeOver", "LevelCompleted",
                         "PauseClicked", "ResumedFromPause", "ReturnToMenuFromPause", "LevelRestarted",
                         "NextLevelClicked", "MovedToMainMenuFromLevelFail", "MovedToMainMenuFromLevelComplete",
                         "QuitedGame", "GamePlayStartWithLevel"};
  // The position in the array is the enumerator's number, so an enumerator inserted in the middle
  // shifts the later names and fails here.
  for (int v = 0; v < 14; ++v) {
    EXPECT_STREQ(AnalyticsReporter::Name(static_cast<analyticsGameEvents>(v)), games[v]) << v;
  }
  const char* ads[] = {"Banner", "Interstitial", "RewardedAdShown", "RewardGiven"};
  for (int v = 0; v < 4; ++v) EXPECT_STREQ(AnalyticsReporter::Name(static_cast<analyticsAdsEvents>(v)), ads[v]);
  const char* scenes[] = {"MainMenu", "LevelsSelection", "GamePlay", "MiniGame"};
  for (int v = 0; v < 4; ++v) EXPECT_STREQ(AnalyticsReporter::Name(static_cast<analyticsScenes>(v)), scenes[v]);
}

TEST(AnalyticsReporter, OneLogLinePerEventWithAParameterAndNoneWithout) {
  engine::Engine e;
  engine::Analytics& a = e.services().analytics;
  AnalyticsReporter::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::LevelFailed, "2");
  EXPECT_EQ(log_texts(e), std::vector<std::string>{"Initialize on Startup"});
  EXPECT_EQ(a.flushes(), 1);
  AnalyticsReporter::EventReport(analyticsScenes::MainMenu, analyticsGameEvents::PlayButtonClicked);
  // Still the one line from the first event; this one has no parameter and logs nothing.
  EXPECT_EQ(log_texts(e).size(), 1u);
  EXPECT_EQ(a.flushes(), 2) << "flushed at once, without a parameter too";
  // The flag is read again at each event, so changing it between two events changes the next line.
  a.initialize_on_startup = false;
  AnalyticsReporter::EventReportAds(analyticsScenes::GamePlay, analyticsAdsEvents::Interstitial, "Level Failed");
  EXPECT_EQ(log_texts(e), (std::vector<std::string>{"Initialize on Startup", "Not Initialize on Startup"}));
  EXPECT_EQ(a.flushes(), 3);
  EXPECT_EQ(a.events().size(), 3u);
}

TEST(ReportEvents, LevelEventsCarryTheLevelLastClicked) {
  engine::Engine e;
  ReportEvents& r = e.create_object("Reports").add_component<ReportEvents>();
  ReportEvents& other = e.create_object("Other").add_component<ReportEvents>();
  // levelNo belongs to each component: `other` still reports 7 after `r` has been clicked to 5.
  other.levelNo = 7;  // as a scene may set it
  // Runs a frame so that the components' start hooks get their chance to send something.
  e.step(1.0f / 60);
  EXPECT_TRUE(e.services().analytics.events().empty()) << "nothing on creation";

  r.PauseClicked();  // never clicked: the starting 0
  r.LevelClicked(5);
  EXPECT_EQ(r.levelNo, 5);
  r.PauseClicked();
  r.ResumeClicked();
  r.Levelfailed();
  r.LevelCleared();
  r.GameplayStarted();
  r.GameQuited();
  // The one call here that carries no level number, hence "None" below.
  r.PlayClicked();
  other.PauseClicked();
  expect_events(e, {{"GamePlay", "PauseClicked", "0"},
                    {"LevelsSelection", "LevelsSelected", "5"},
                    {"GamePlay", "PauseClicked", "5"},
                    {"GamePlay", "ResumedFromPause", "5"},
                    {"GamePlay", "LevelFailed", "5"},
                    {"GamePlay", "LevelCompleted", "5"},
                    {"GamePlay", "GamePlayStartWithLevel", "5"},
                    {"GamePlay", "QuitedGame", "5"},
                    {"MainMenu", "PlayButtonClicked", "None"},
                    {"GamePlay", "PauseClicked", "7"}});
  // A level button's binding passes its number.
  e.call_operation(r.game_object(), "LevelClicked", "test", -12);
  // The argument given with the operation's name arrives as the level, and a negative number is
  // passed on unchanged.
  EXPECT_EQ(e.services().analytics.events().back().value, "-12");
}

TEST(AnalyticsService, AppendsEachEventAsAJsonLine) {
  const std::string path = ::testing::TempDir() + "analytics_events.jsonl";
  // The service appends, so a file left by an earlier run would add its lines to the comparison.
  std::remove(path.c_str());
  engine::Analytics a;
  a.send("before", "k", "v");  // no file yet
  a.set_file(path);
  a.send("MainMenu", "PlayButtonClicked", "None");
  a.send("Game\"Play", "Key\\", "line\nbreak\x01");
  // Read while the service is still alive, so each line must reach the file when it is sent and
  // not at destruction.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "{\"event\":\"MainMenu\",\"key\":\"PlayButtonClicked\",\"value\":\"None\"}\n"
            "{\"event\":\"Game\\\"Play\",\"key\":\"Key\\\\\",\"value\":\"line\\nbreak\\u0001\"}\n");
  // Three events in memory but two lines in the file: the one sent before set_file is not written
  // afterwards.
  EXPECT_EQ(a.events().size(), 3u);
  std::remove(path.c_str());
}

}  // namespace
