// The runner's ads group on the real scenes: what its probe prints, and the lines it refuses
// before anything runs or fails while running.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/core/scenario.hpp"

namespace {

struct Played {
  app::ScenarioResult result;
  std::string out;
};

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
    SCOPED_TRACE(c.text);
    Played r = play(c.text);
    EXPECT_EQ(r.result.status, c.status) << r.out;
    std::string last = r.out.substr(0, r.out.size() - 1);
    last = last.substr(last.rfind('\n') + 1);
    EXPECT_EQ(last, c.last_line);
  }
}

}  // namespace
