// The alternate menu (MenuController): its defaults, the lock overlays, the level and vehicle
// choices by button name, and the real scene with "Track" and the way back.

#include "frontend/MenuController.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/services.hpp"
#include "support/game.hpp"

namespace {

using engine::Engine;
using engine::GameObject;

// One frame at 60 per second. The tests count frames rather than time, apart from the cart check,
// where 60 steps make one second.
constexpr float kDt = 1.0f / 60;

// Builds a small menu by hand in an empty engine. SetUp steps no frame, so a test can first write
// the preferences and then run the controller's start, either through e.step or by calling
// menu->start() itself. Choices go through click, and their effect is read back from the
// preferences, the overlay flags and the log lines written since a mark.
class MenuControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& root = e.create_object("Menu");
    menu = &root.add_component<MenuController>();
    menu->levelPanel = &e.create_object("LevelPanel");
    menu->levelPanel->set_active(false);
    menu->menupannel = &e.create_object("MenuPanel");
    // Index 0 holds the overlay of level 2, so level n sits at index n - 2 and the list has seven
    // entries. Level 1 has no overlay.
    for (int n = 2; n <= 8; ++n)
      menu->levellocked.push_back(&e.create_object("Lock" + std::to_string(n)));
  }
  /// A button named `name` bound to `op` on the controller, clicked.
  void click(const std::string& name, const std::string& op) {
    // The object's name is the input here: the controller takes the level or vehicle number from
    // the name of the clicked button. A new button is made per call, so a name can be used again
    // with another operation.
    GameObject& o = e.create_object(name);
    auto& b = o.add_component<engine::Button>();
    b.target = &menu->game_object();
    b.on_click.push_back({nullptr, op, {}});
    b.click();
  }
  // Reads the flag of the overlay itself, in list order, so the result lines up with a row of
  // expected values for levels 2 to 8.
  std::vector<bool> overlays() {
    std::vector<bool> out;
    for (GameObject* o : menu->levellocked) out.push_back(o->active_self());
    return out;
  }
  // Comparing the whole list with one expected line also proves that nothing else was logged since
  // the mark.
  std::vector<std::string> lines(std::size_t mark) {
    std::vector<std::string> out;
    for (const auto& l : e.log().lines_since(mark)) out.emplace_back(l.text);
    return out;
  }
  Engine e;
  MenuController* menu = nullptr;
};

TEST_F(MenuControllerTest, AFreshStoreGetsLevelOneAndVehicleOneAndEveryOverlay) {
  e.step(kDt);
  EXPECT_EQ(e.prefs().get_int("levelLocked"), 1);
  EXPECT_EQ(e.prefs().get_int("Metrobuss"), 1);
  EXPECT_FALSE(e.prefs().has_key("Currentlevel"));
  EXPECT_EQ(overlays(), std::vector<bool>(7, true));
}

TEST_F(MenuControllerTest, TheOverlaysFollowTheStoredHighestLevel) {
  struct Case {
    int stored;
    std::vector<bool> shown;  // levels 2 to 8
  };
  // With 4 stored, levels 2, 3 and 4 lose their overlay and 5 to 8 keep theirs. A value above the
  // last level opens them all, and a stored 0 locks all seven without being replaced by the
  // default 1.
  const Case cases[] = {
      {4, {false, false, false, true, true, true, true}},
      {8, std::vector<bool>(7, false)},
      {12, std::vector<bool>(7, false)},
      {0, std::vector<bool>(7, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    e.prefs().set_int("levelLocked", c.stored);
    e.prefs().set_int("Metrobuss", 3);
    // The same menu is started again for each row. After the row with 12 has hidden the overlays,
    // the row with 0 needs them back, so start has to show overlays as well as hide them.
    menu->start();
    EXPECT_EQ(overlays(), c.shown);
    EXPECT_EQ(e.prefs().get_int("levelLocked"), c.stored);
    EXPECT_EQ(e.prefs().get_int("Metrobuss"), 3);
  }
}

TEST_F(MenuControllerTest, TooFewOverlaysStopTheStartAtTheMissingOne) {
  // Leaves the overlays of levels 2, 3 and 4, so the walk over the levels fails at level 5. The
  // vehicle default is already stored by then, which shows that the defaults are written before
  // the overlays are touched.
  menu->levellocked.resize(3);
  EXPECT_THROW(menu->start(), engine::MissingObject);
  EXPECT_EQ(overlays(), std::vector<bool>(3, true));
  EXPECT_EQ(e.prefs().get_int("Metrobuss"), 1);
}

TEST_F(MenuControllerTest, AnOpenLevelIsRecordedALockedOneOnlyLogged) {
  e.prefs().set_int("levelLocked", 4);
  e.step(kDt);
  std::size_t mark = e.log().mark();
  click("4", "levelMethod");
  EXPECT_EQ(lines(mark), std::vector<std::string>{"Current level >>4"});
  EXPECT_EQ(e.prefs().get_int("Currentlevel"), 4);
  mark = e.log().mark();
  click("5", "levelMethod");
  // The log line comes before the lock check, so a refused level is logged too. Level 5 is above
  // the stored 4, and the earlier choice stays.
  EXPECT_EQ(lines(mark), std::vector<std::string>{"Current level >>5"});
  EXPECT_EQ(e.prefs().get_int("Currentlevel"), 4);
  // No scene is loaded by a level choice.
  EXPECT_EQ(e.active_scene().name, "Untitled");
}

TEST_F(MenuControllerTest, AVehicleFromOneToFourIsStoredAndLoadsTrack) {
  e.step(kDt);
  std::size_t mark = e.log().mark();
  click("3", "busselection_Method");
  EXPECT_EQ(lines(mark), std::vector<std::string>{"Current Bus >>3"});
  EXPECT_EQ(e.prefs().get_int("Metrobuss"), 3);
  // The load is requested for the end of the frame; this engine has no build list, so it
  // is refused there with one line naming the scene.
  mark = e.log().mark();
  e.step(kDt);
  bool asked = false;
  // Looks for the quoted scene name alone, so the rest of the engine's message may change freely.
  for (const auto& l : e.log().lines_since(mark))
    asked = asked || l.text.find("\"Track\"") != std::string::npos;
  EXPECT_TRUE(asked);

  // These names parse as numbers and are therefore logged, but they lie outside 1 to 4, so the
  // stored 3 stays.
  for (const char* name : {"5", "0", "-1"}) {
    SCOPED_TRACE(name);
    mark = e.log().mark();
    click(name, "busselection_Method");
    EXPECT_EQ(lines(mark), std::vector<std::string>{std::string("Current Bus >>") + name});
    EXPECT_EQ(e.prefs().get_int("Metrobuss"), 3);
  }
}

TEST_F(MenuControllerTest, AButtonNameThatIsNotANumberDoesNothing) {
  e.step(kDt);
  // "3a" fails although it begins with a digit, and 99999999999 does not fit a 32-bit int. Not
  // even the "Current" line appears, so the name is parsed before anything is logged or stored.
  for (const char* name : {"Play", "3a", "", "99999999999"}) {
    SCOPED_TRACE(name);
    const std::size_t mark = e.log().mark();
    click(name, "levelMethod");
    click(name, "busselection_Method");
    EXPECT_TRUE(lines(mark).empty());
  }
  EXPECT_FALSE(e.prefs().has_key("Currentlevel"));
  EXPECT_EQ(e.prefs().get_int("Metrobuss"), 1);
  // Called by name, without a button, too.
  menu->levelMethod();
  EXPECT_FALSE(e.prefs().has_key("Currentlevel"));
}

TEST_F(MenuControllerTest, PanelsQuitAndLinks) {
  e.step(kDt);
  menu->palyMethod();
  EXPECT_TRUE(menu->levelPanel->active_self());
  EXPECT_FALSE(menu->menupannel->active_self());
  // backButton2 closes the level panel without bringing the menu back; that takes backButton, so
  // for a moment neither panel is active.
  menu->backButton2();
  EXPECT_FALSE(menu->levelPanel->active_self());
  EXPECT_FALSE(menu->menupannel->active_self());
  menu->backButton();
  EXPECT_TRUE(menu->menupannel->active_self());
  // Hidden by hand, so that the next check shows quitNo itself bringing the menu back.
  menu->menupannel->set_active(false);
  menu->quitNo();
  EXPECT_TRUE(menu->menupannel->active_self());
  EXPECT_FALSE(e.services().quit_requested);
  menu->rateUs();
  menu->moreGames();
  // The extra parentheses keep the macro from splitting the initialiser list at its comma. The
  // order of the links is the order of the two calls.
  EXPECT_EQ(e.services().opened_links,
            (std::vector<std::string>{menu->rateUsLink, menu->moreGamesLink}));
  menu->quitYes();
  EXPECT_TRUE(e.services().quit_requested);
}

// ---- the real scenes -----------------------------------------------------------------------

class AlternateMenuSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    e = test_support::make_test_game(error);
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs with a null
    // engine.
    ASSERT_TRUE(e) << error;
  }
  void frames(int n) {
    for (int k = 0; k < n; ++k) e->step(kDt);
  }
  // A failed ASSERT here returns from press alone; the calling test goes on and reports its own
  // failures after it.
  void press(const std::string& path) {
    GameObject* o = e->find_path(path);
    ASSERT_TRUE(o) << path;
    o->require<engine::Button>().click();
  }
  std::unique_ptr<Engine> e;
};

TEST_F(AlternateMenuSceneTest, FromTheMainMenuToTheTrackAndBack) {
  e->prefs().set_int("FIRSTTIMEOPENING", 0);  // no privacy panel over the menu
  ASSERT_TRUE(e->load_scene_now("MainMenu"));
  frames(1);
  press("GarageBtn");
  frames(1);
  ASSERT_EQ(e->active_scene().name, "AlternateMenu");
  // The previous frame ended with the scene change, so the new controller's start runs in this
  // one. Checking the defaults earlier would find them unwritten.
  frames(1);
  EXPECT_EQ(e->prefs().get_int("levelLocked"), 1);
  for (int n = 2; n <= 8; ++n)
    EXPECT_TRUE(e->objects_named("Lock" + std::to_string(n)).front()->active_self());

  press("MenuCanvas/MenuPanel/Play");
  EXPECT_TRUE(e->find("LevelPanel"));
  // find passes over inactive objects, so a null result means hidden. The overlays are looked up
  // with objects_named instead, which also returns inactive ones.
  EXPECT_FALSE(e->find("MenuPanel"));
  press("MenuCanvas/LevelPanel/Levels/1");
  EXPECT_EQ(e->prefs().get_int("Currentlevel"), 1);
  press("MenuCanvas/LevelPanel/Vehicles/2");
  frames(1);
  ASSERT_EQ(e->active_scene().name, "Track");
  EXPECT_EQ(e->prefs().get_int("Metrobuss"), 2);
  // The cart laps the track.
  const engine::Vec3 before = e->require("TrackCart").position();
  // Sixty frames are one second. The distance is the straight line between the two positions, not
  // the length of the path driven.
  frames(60);
  EXPECT_GT((e->require("TrackCart").position() - before).length(), 4.0f);

  press("TrackUi/Back");
  frames(1);
  EXPECT_EQ(e->active_scene().name, "AlternateMenu");
  press("MenuCanvas/MenuPanel/ToMainMenu");
  frames(1);
  EXPECT_EQ(e->active_scene().name, "MainMenu");
}

TEST_F(AlternateMenuSceneTest, TheQuitPanelOpensOverTheHiddenMenuAndCloses) {
  ASSERT_TRUE(e->load_scene_now("AlternateMenu"));
  frames(1);
  press("MenuCanvas/MenuPanel/Quit");
  EXPECT_TRUE(e->find("QuitPanel"));
  EXPECT_FALSE(e->find("MenuPanel"));
  press("MenuCanvas/QuitPanel/QuitNo");
  EXPECT_FALSE(e->find("QuitPanel"));
  EXPECT_TRUE(e->find("MenuPanel"));
  EXPECT_FALSE(e->services().quit_requested);
  press("MenuCanvas/MenuPanel/Quit");
  press("MenuCanvas/QuitPanel/QuitYes");
  EXPECT_TRUE(e->services().quit_requested);
}

TEST_F(AlternateMenuSceneTest,
       ALevelOpenedElsewhereShowsWithoutItsOverlayAndTheCracksAreReachable) {
  // Set before the load, because the overlays are worked out when the scene starts. Level 3 equals
  // the stored value and is open; level 4 is the first locked one.
  e->prefs().set_int("levelLocked", 3);
  ASSERT_TRUE(e->load_scene_now("AlternateMenu"));
  frames(1);
  EXPECT_FALSE(e->objects_named("Lock3").front()->active_self());
  EXPECT_TRUE(e->objects_named("Lock4").front()->active_self());
  press("MenuCanvas/MenuPanel/Cracks");
  frames(1);
  EXPECT_EQ(e->active_scene().name, "Cracks");
  press("CrackCamera/Back");
  frames(1);
  EXPECT_EQ(e->active_scene().name, "AlternateMenu");
}

}  // namespace
