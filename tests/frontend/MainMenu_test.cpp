// The main menu on the real scene: the first opening's privacy panel, the slide-in, the
// music and the ad manager's calls, the held back key and its quit panel, play and the
// vehicle choice, the showcase, the links and the privacy panel's buttons.

#include "frontend/MainMenu.hpp"

#include <algorithm>

#include "front_end_fixture.hpp"
#include "platform/audio.hpp"
#include "platform/button.hpp"
#include "platform/easing.hpp"
#include "platform/prefs.hpp"
#include "platform/render.hpp"
#include "platform/tween.hpp"

namespace {

class MainMenuTest : public FrontEndTest {
 public:
  /// The menu as a player meets it after the first opening, the consent answered.
  void open_menu() {
    e->prefs().set_int("FIRSTTIMEOPENING", 0);
    e->prefs().set_int("ConsentSet", 1);
    load(0);
  }
  MainMenu& menu() { return *MainMenu::instance; }
  void click(const std::string& name) { obj(name).require<engine::Button>().click(); }
  bool playing(const std::string& source) { return any(source).require<engine::AudioSource>().is_playing(); }
  int sorting(const std::string& name) { return any(name).require<engine::Sprite>().sorting_order; }
  bool menu_shown() {
    return std::all_of(menu().menuPanel.begin(), menu().menuPanel.begin() + 5,
                       [](engine::GameObject* o) { return o->active_self(); });
  }
  bool menu_hidden() {
    return std::none_of(menu().menuPanel.begin(), menu().menuPanel.end(),
                        [](engine::GameObject* o) { return o->active_self(); });
  }
};

TEST_F(MainMenuTest, FirstOpeningShowsThePrivacyPanelWithTimeFrozen) {
  e->prefs().set_int("ConsentSet", 1);  // no consent question in the way
  load(0);
  ASSERT_EQ(MainMenu::instance, &obj("MainMenu").require<MainMenu>());
  EXPECT_EQ(logged("First Time Opening"), 1);
  EXPECT_TRUE(any("PolicyPanel").active_self());
  EXPECT_EQ(e->time().time_scale, 0.0f);
  EXPECT_FALSE(any("QuitYes").active_self());
  EXPECT_FALSE(any("QuitNo").active_self());
  EXPECT_TRUE(any("QuitTitle").active_self());
  EXPECT_EQ(e->prefs().get_int("FIRSTTIMEOPENING", -1), 0) << "written before the player answers";
  EXPECT_EQ(e->services().sleep_timeout, engine::Services::kNeverSleep);

  // Frozen: the buttons and the banner wait.
  seconds(3);
  EXPECT_FLOAT_EQ(obj("BtnPlay").position().x, 12.0f);
  EXPECT_EQ(MobAdsNetwork::instance->banner_requests(), 0);

  // The next visit (a restart without answering) does not ask again.
  load(0);
  EXPECT_EQ(logged("NOT First Time Opening"), 1);
  EXPECT_FALSE(any("PolicyPanel").active_self());

  // Only 1 (or no value) means a first opening; the panel stays shut for any other.
  reset();
  e->prefs().set_int("ConsentSet", 1);
  e->prefs().set_int("FIRSTTIMEOPENING", 2);
  load(0);
  EXPECT_EQ(logged("NOT First Time Opening"), 1);
  EXPECT_EQ(e->time().time_scale, 1.0f);
  EXPECT_EQ(e->prefs().get_int("FIRSTTIMEOPENING", -1), 2) << "nothing written";
}

// One panel at a time on the first screen: the privacy panel waits for the consent answer,
// whichever it is, and only then shows; time stays frozen until the privacy panel's answer.
TEST_F(MainMenuTest, FirstOpeningAsksForConsentBeforeThePrivacyPanel) {
  for (const char* answer : {"ConsentAccept", "ConsentDecline"}) {
    reset();
    load(0);
    EXPECT_TRUE(any("ConsentPanel").active_self()) << answer;
    EXPECT_FALSE(any("PolicyPanel").active_self()) << answer;
    EXPECT_EQ(e->time().time_scale, 0.0f) << answer;
    EXPECT_EQ(e->prefs().get_int("FIRSTTIMEOPENING", -1), 0) << answer;
    // Still waiting a while later, and the back key does nothing meanwhile.
    e->services().back_key = true;
    frames(4);
    e->services().back_key = false;
    EXPECT_EQ(logged("111"), 0) << answer;
    EXPECT_FALSE(any("PolicyPanel").active_self()) << answer;
    click(answer);
    EXPECT_FALSE(any("ConsentPanel").active_self()) << answer;
    frames(1);
    EXPECT_TRUE(any("PolicyPanel").active_self()) << answer;
    EXPECT_EQ(e->time().time_scale, 0.0f) << answer;
    // The privacy text of the consent panel comes on top of it, never beside the menu's.
    EXPECT_FALSE(any("PrivacyPanel").active_self()) << answer;
    click("PolicyAccept");
    EXPECT_EQ(e->time().time_scale, 1.0f) << answer;
    EXPECT_TRUE(menu_shown()) << answer;
  }
  // The privacy panel shows once: a later consent answer (a restart that did not answer)
  // brings no privacy panel after it.
  reset();
  e->prefs().set_int("FIRSTTIMEOPENING", 0);
  load(0);
  EXPECT_TRUE(any("ConsentPanel").active_self());
  click("ConsentDecline");
  frames(2);
  EXPECT_FALSE(any("PolicyPanel").active_self());
  EXPECT_EQ(e->time().time_scale, 1.0f);
}

TEST_F(MainMenuTest, AcceptAndVisitWebCloseThePanelAndResumeTime) {
  for (const char* button : {"PolicyAccept", "PolicyLink"}) {
    reset();
    e->prefs().set_int("ConsentSet", 0);
    load(0);
    click(button);
    EXPECT_FALSE(any("PolicyPanel").active_self()) << button;
    EXPECT_EQ(e->time().time_scale, 1.0f) << button;
    EXPECT_TRUE(any("QuitYes").active_self()) << button;
    EXPECT_TRUE(any("QuitNo").active_self()) << button;
    EXPECT_TRUE(menu_shown()) << button;
    EXPECT_TRUE(playing("ButtonClick")) << button;
    const auto& links = e->services().opened_links;
    if (std::string(button) == "PolicyLink") {
      ASSERT_EQ(links.size(), 1u);
      EXPECT_EQ(links[0], e->services().privacy_policy_address);
    } else {
      EXPECT_TRUE(links.empty());
    }
    // Time runs again: the slide-in and the banner follow.
    seconds(1.25);
    EXPECT_FLOAT_EQ(obj("BtnPlay").position().x, 2.7f) << button;
    EXPECT_EQ(MobAdsNetwork::instance->banner_requests(), 1) << button;
  }
}

TEST_F(MainMenuTest, StartUpSlidesTheButtonsInPlaysTheMusicAndCallsTheAdManager) {
  // Consent unanswered: the consent panel does not initialise the ads, so the menu's call is
  // the only one.
  e->prefs().set_int("FIRSTTIMEOPENING", 0);
  load(0);
  EXPECT_EQ(menu().truck_num, 1);
  EXPECT_EQ(menu().current_Screen, 1);
  EXPECT_EQ(GameManager::Instance().current_Color, 1);
  EXPECT_EQ(sorting("MenuBg"), 0);
  EXPECT_EQ(sorting("BtnPlay"), 1);
  EXPECT_EQ(sorting("BtnRate"), 1);
  EXPECT_EQ(sorting("BtnFun"), 1);
  EXPECT_TRUE(playing("MenuMusic"));
  EXPECT_EQ(MobAdsNetwork::instance->initialize_requests(), 1);
  EXPECT_EQ(MobAdsNetwork::instance->banner_requests(), 0);

  struct Row {
    const char* name;
    float from, x, delay;
  };
  const Row rows[] = {{"BtnPlay", 12, 2.7f, 0.25f},
                      {"BtnRate", -12, -3.2f, 0.5f},
                      {"BtnFun", -12, -3.2f, 0.75f},
                      {"BtnPolicy", -12, -1.8f, 0.75f},
                      {"BtnSetting", -12, -0.5f, 0.75f}};
  for (int step = 1; step <= 5; ++step) {
    frames(1);
    const float t = kDt * static_cast<float>(step);
    for (const Row& r : rows) {
      const float progress = std::clamp((t - r.delay) / 0.5f, 0.0f, 1.0f);
      const float want = r.from + (r.x - r.from) * engine::ease(engine::Ease::OutElastic, progress);
      EXPECT_NEAR(obj(r.name).position().x, want, 1e-3) << r.name << " at " << t << " s";
    }
    // The banner one second after the start, in scaled time.
    EXPECT_EQ(MobAdsNetwork::instance->banner_requests(), t >= 1.0f ? 1 : 0) << t;
  }

  // An ad manager that has initialised is not asked again.
  MobAdsNetwork::instance->initialized = true;
  load(0);
  EXPECT_EQ(MobAdsNetwork::instance->initialize_requests(), 1);
}

TEST_F(MainMenuTest, HeldBackKeyOpensTheQuitPanelOnEveryFrameOfTheHold) {
  open_menu();
  seconds(1.5);
  e->services().back_key = true;
  frames(1);
  EXPECT_EQ(logged("111"), 1);
  // Every entry, the title and the showcase included: the panel covers what it stands over.
  EXPECT_TRUE(menu_hidden());
  EXPECT_EQ(sorting("QuitBg"), 3);
  EXPECT_EQ(sorting("QuitTitle"), 4);
  EXPECT_EQ(sorting("QuitYes"), 3);
  EXPECT_EQ(sorting("QuitNo"), 3);
  frames(2);
  EXPECT_EQ(logged("111"), 3) << "the held state is checked every frame";
  e->services().back_key = false;
  seconds(0.5);
  EXPECT_EQ(logged("111"), 3);
  EXPECT_FLOAT_EQ(obj("Quitpanel").local_scale().x, 1.0f);
  EXPECT_FLOAT_EQ(obj("Quitpanel").local_scale().y, 1.0f);

  // No: the panel scales away and every entry comes back; the sorting orders stay.
  click("QuitNo");
  for (engine::GameObject* o : menu().menuPanel) EXPECT_TRUE(o->active_self()) << o->name();
  seconds(0.5);
  EXPECT_FLOAT_EQ(obj("Quitpanel").local_scale().x, 0.0f);
  EXPECT_EQ(sorting("QuitTitle"), 4);

  // Yes: the quit request, then the event.
  click("QuitYes");
  EXPECT_TRUE(e->services().quit_requested);
  ASSERT_EQ(events().size(), 1u);
  EXPECT_EQ(events()[0].name, "MainMenu");
  EXPECT_EQ(events()[0].key, "QuitedGame");
  EXPECT_EQ(events()[0].value, "None");
}

TEST_F(MainMenuTest, BackKeyDoesNothingWhileAPanelIsOpenOrAfterPlay) {
  struct Case {
    const char* what;
    void (*open)(MainMenuTest&);
  };
  // Lambdas without captures convert to the plain function pointer in Case, which is why the
  // fixture is passed in as an argument.
  const Case cases[] = {
      {"privacy panel", [](MainMenuTest& t) { t.click("BtnPolicy"); }},
      {"settings panel", [](MainMenuTest& t) { t.click("BtnSetting"); }},
      {"after play", [](MainMenuTest& t) { t.menu().PlayBtnUp(); }},
  };
  for (const Case& c : cases) {
    reset();
    open_menu();
    seconds(1.5);
    c.open(*this);
    e->services().back_key = true;
    frames(1);
    // The line is logged whenever the key opens the quit panel, so a count of 0 shows that the
    // press was ignored.
    EXPECT_EQ(logged("111"), 0) << c.what;
  }
}

TEST_F(MainMenuTest, PlayPlaysItsCueCountsTheScreenAndReportsAfterTheLoadRequest) {
  open_menu();
  seconds(1.5);
  // Taken after the start-up has logged its lines, so the comparison below covers only what the
  // click adds.
  const std::size_t lines = e->log().lines().size();
  click("BtnPlay");
  EXPECT_TRUE(playing("PlayClick"));
  EXPECT_EQ(menu().current_Screen, 2);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(menu().menuPanel[static_cast<std::size_t>(i)]->active_self()) << i;
  ASSERT_EQ(events().size(), 1u);
  EXPECT_EQ(events()[0].name, "MainMenu");
  EXPECT_EQ(events()[0].key, "PlayButtonClicked");
  EXPECT_EQ(events()[0].value, "None");
  EXPECT_EQ(e->log().lines().size(), lines) << "the form without a parameter logs nothing";
  // The click only requests the load. The scene changes during the next frame, so the menu could
  // still be examined above.
  frames(1);
  EXPECT_EQ(e->active_scene().name, "LevelsSelection");
}

TEST_F(MainMenuTest, EachVehicleButtonChoosesItsVehicleQuietly) {
  for (int bus = 1; bus <= 4; ++bus) {
    reset();
    open_menu();
    const int screen = menu().current_Screen;
    // Vehicle 3 is chosen by a direct call and the others by operation name (car1, car2, car4), so
    // both routes are covered.
    if (bus == 3) {
      menu().car3();
    } else {
      e->call_operation(obj("MainMenu"), "car" + std::to_string(bus), "test");
    }
    EXPECT_EQ(GameManager::Instance().bus_Number, bus);
    // Unlike the play button, a vehicle choice plays no cue, sends no event and leaves the screen
    // count as it was.
    EXPECT_FALSE(playing("PlayClick")) << bus;
    EXPECT_TRUE(events().empty()) << bus;
    EXPECT_EQ(menu().current_Screen, screen);
    frames(1);
    EXPECT_EQ(e->active_scene().name, "LevelsSelection") << bus;
  }
  // The showcase's vehicle in view is its button.
  reset();
  open_menu();
  click("Vehicle1");
  EXPECT_EQ(GameManager::Instance().bus_Number, 1);
}

TEST_F(MainMenuTest, ShowcaseSlidesOneVehicleAtATimeWithinItsBounds) {
  open_menu();
  engine::GameObject& row = obj("Experiment");
  menu().leftArrow();
  EXPECT_EQ(menu().truck_num, 1);
  EXPECT_EQ(engine::tween::count(row), 0u) << "no slide below the first vehicle";

  for (int n = 2; n <= 4; ++n) {
    click("RightArrow");
    EXPECT_EQ(menu().truck_num, n);
    seconds(0.25);
    // Each press moves the row by -14, so vehicles 2, 3 and 4 rest at -14, -28 and -42.
    EXPECT_NEAR(row.position().x, -14.0f * static_cast<float>(n - 1), 1e-4) << n;
  }
  menu().rightArrow();
  EXPECT_EQ(menu().truck_num, 4);
  EXPECT_EQ(engine::tween::count(row), 0u) << "no slide past the fourth vehicle";

  // The target is taken from where the row is at the press.
  click("LeftArrow");
  frames(1);  // part way
  const float mid = row.position().x;
  EXPECT_NE(mid, -42.0f);
  click("LeftArrow");
  seconds(0.5);
  EXPECT_EQ(menu().truck_num, 2);
  // The count drops by one for each press, but the distance depends on the moment of the second
  // press. Had the row been at -35 then, it would stop at -21.
  EXPECT_NEAR(row.position().x, mid + 14.0f, 1e-4);
}

TEST_F(MainMenuTest, StoreLinksAreSettings) {
  open_menu();
  // Set after the menu has started, so the address has to be put together at the press and not at
  // start-up.
  e->services().store_identifier = "org.example.cart";
  click("BtnRate");
  click("BtnFun");
  const auto& links = e->services().opened_links;
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0], "https://play.google.com/store/apps/details?id=org.example.cart");
  EXPECT_EQ(links[1], e->services().developer_page_address);
}

TEST_F(MainMenuTest, PrivacyButtonOpensThePanelOverAHiddenMenu) {
  open_menu();
  click("BtnPolicy");
  EXPECT_TRUE(any("PolicyPanel").active_self());
  // The quit buttons are switched off under the privacy panel here too, as on the first opening.
  EXPECT_FALSE(any("QuitYes").active_self());
  EXPECT_TRUE(menu_hidden());
  EXPECT_TRUE(playing("ButtonClick"));
  EXPECT_EQ(e->time().time_scale, 1.0f) << "only the first opening freezes time";
}

}  // namespace
