// The runner's ads group on the real scenes: what its probe prints, and the lines it refuses
// before anything runs or fails while running.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/core/scenario.hpp"

namespace {

// Keeps the printed output beside the result, so that a failed status check can show what the
// script printed.
struct Played {
  app::ScenarioResult result;
  std::string out;
};

// Runs script text against the repository's scenes. The name passed in, t.scn, is what the
// expected messages below begin with, and the local stream gives each call its own output.
Played play(const std::string& text) {
  app::ScenarioOptions o;
  o.scenes_dir = std::string(FARMCART_SOURCE_DIR) + "/scenes";
  o.quiet = true;
  std::ostringstream out;
  Played r;
  r.result = app::run_scenario(text, "t.scn", o, out);
  r.out = out.str();
  return r;
}

// The consent preference is set before the scene loads, and the banner failure is set up before
// the wait, so the prints after it report the outcome of both.
TEST(ScenarioAds, ProbePrintsWhatTheSdkWasAskedAndDid) {
  Played r = play(
      "pref set int ConsentSet 0\n"
      "load 0\n"
      "ads fail banner \"Quota\"\n"
      "wait 3\n"
      "print ads inits\n"
      "print ads partner\n"
      "print ads requests\n"
      "print ads request 2\n"
      "print ads count banner failed\n"
      "print ads count interstitial loaded \"ca-app-pub-3940256099942544/1033173712\"\n"
      "print ads banner\n"
      "print ads showing interstitial\n");
  EXPECT_EQ(r.result.status, app::ScenarioStatus::Passed) << r.out;
  // The whole output is compared, so an extra or missing line fails too. The 12 commands are four
  // of setup and eight prints; prints do not count as assertions.
  EXPECT_EQ(r.out,
            "ads inits = 2\n"  // the consent panel and the menu
            "ads partner = \"false\"\n"
            "ads requests = 6\n"
            "ads request 2 = \"keywords: game; extras: npa=1\"\n"
            "ads count banner failed = 1\n"
            "ads count interstitial loaded \"ca-app-pub-3940256099942544/1033173712\" = 1\n"
            "ads banner visible = false\n"
            "ads showing interstitial = \"\"\n"
            "scenario t.scn: 12 commands, 0 assertions passed\n");
}

// A full-screen ad covers the game: the runner's finger reaches nothing under it until the ad
// is closed, as the window's does.
TEST(ScenarioAds, NoFingerReachesTheGameUnderAFullScreenAd) {
  // Both runs below share this script, so they reach the same state and differ only in how they
  // end.
  std::string text = "load \"MainMenu\"\nframe\n";
  for (int level = 1; level <= 4; ++level) {  // each lost to the clock; a game over shows an ad
    text += "set GameManager.i_CurrentLevel " + std::to_string(level) +
            "\nload \"Gameplay\"\nframe\ntimescale 1\n";
    text += level == 3 ? "wait 6\n" : "press \"MissionOk\"\nwait 1\n";  // the race starts itself
    // Leaves next to nothing on the clock, so the one-second wait is enough to lose the level.
    text += "set GameManager.f_Munites 0\nset GameManager.f_Seconds 0\nset GameManager.f_Miliseconds 0.5\nwait 1\n";
  }
  // A fifth level is loaded without pressing its button; that press is left to the two runs.
  text += "set GameManager.i_CurrentLevel 5\nload \"Gameplay\"\nframe\ntimescale 1\n";
  Played refused = play(text + "press \"MissionOk\"\n");
  EXPECT_EQ(refused.result.status, app::ScenarioStatus::Failed) << refused.out;
  // The searched text starts at the colon after the line number, so changing the length of the
  // script above does not break the check.
  EXPECT_NE(refused.out.find(": press \"MissionOk\": a full-screen ad is up: no finger reaches "
                             "\"MissionOk\" under it (close the ad first)\n"),
            std::string::npos)
      << refused.out;
  // The same press passes once the ad is closed, which shows that the ad, and not a missing
  // button, caused the refusal.
  Played closed = play(text + "ads close interstitial\npress \"MissionOk\"\n");
  EXPECT_EQ(closed.result.status, app::ScenarioStatus::Passed) << closed.out;
}

TEST(ScenarioAds, RefusedLines) {
  struct Case {
    const char* text;
    app::ScenarioStatus status;
    const char* last_line;
  };
  const Case cases[] = {
      {"ads close banner", app::ScenarioStatus::Malformed,
       "t.scn:1: ads close: a banner is not closed by the player"},
      {"ads loadtime rewarded soon", app::ScenarioStatus::Malformed,
       "t.scn:1: ads loadtime: expected real seconds or never, got \"soon\""},
      {"ads fill video", app::ScenarioStatus::Malformed,
       "t.scn:1: ads fill: expected banner, interstitial or rewarded, got \"video\""},
      {"print ads count rewarded earned", app::ScenarioStatus::Malformed,
       "t.scn:1: print ads: expected load, loaded, failed, shown, closed, reward, destroyed or "
       "showfailed, got \"earned\""},
      {"load 0\nads close interstitial", app::ScenarioStatus::Failed,
       "t.scn:2: ads close interstitial: no interstitial ad is showing"},
      {"load 0\nads earn", app::ScenarioStatus::Failed,
       "t.scn:2: ads earn: no rewarded ad is showing"},
      {"load 0\nprint ads request last", app::ScenarioStatus::Failed,
       "t.scn:2: print ads request last: no ad request has been built"},
  };
  for (const Case& c : cases) {
    // Names the script in any failure, since all cases share the same checks.
    SCOPED_TRACE(c.text);
    Played r = play(c.text);
    EXPECT_EQ(r.result.status, c.status) << r.out;
    // Cuts the final newline, then keeps what follows the last remaining one. With a single line
    // rfind returns npos, and adding 1 wraps to 0, so the line is kept whole.
    std::string last = r.out.substr(0, r.out.size() - 1);
    last = last.substr(last.rfind('\n') + 1);
    EXPECT_EQ(last, c.last_line);
  }
}

}  // namespace
