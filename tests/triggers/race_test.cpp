// The cart race (game1, game2, game3) on the real gameplay scene at level 3: racers are
// made to enter the scene's own volumes as the physics would report it, to every component
// of the racer, so each case reaches the outcome without driving the whole course.

#include <gtest/gtest.h>

#include <string>

#include "frontend/RateUs.hpp"
#include "gameplay/GameController.hpp"
#include "gameplay/GameManager.hpp"
#include "gameplay/gameplay_fixture.hpp"
#include "platform/animation.hpp"
#include "platform/button.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/vehicle.hpp"
#include "triggers/CapsuleManController1.hpp"
#include "triggers/game1.hpp"
#include "triggers/game2.hpp"
#include "triggers/game3.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;

constexpr const char* kPlayer = "Horse Cart1";
constexpr const char* kRival2 = "Racing Cart21";  // tag "2", game1
constexpr const char* kRival3 = "Racing Cart2";   // tag "3", game2

class RaceTest : public GameplaySceneTest {
 protected:
  void SetUp() override {
    GameplaySceneTest::SetUp();
    RateUs::RateUsCount = 0;
    start(3);
  }
  void TearDown() override {
    RateUs::RateUsCount = 0;
    game1::i = 0;
    game2::i = 0;
    game3::i = 0;
    GameplaySceneTest::TearDown();
  }

  GameObject& object(const std::string& path) {
    GameObject* o = e->find_path(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? *o : e->require("GamePlay");
  }
  /// `racer` enters `volume`: every component of the racer hears of it, as from the physics.
  void enter(const char* racer, const std::string& volume) {
    auto& collider = object(volume).require<engine::Collider>();
    GameObject& r = object(racer);
    for (const auto& c : r.components()) {
      e->guard(c.get(), "on_trigger_enter", [&] { c->on_trigger_enter(collider); });
    }
  }
  /// Dialog requests ("Completed Level --> 3") since `mark`.
  int dialogs(std::size_t mark) const { return lines(mark, "Completed Level --> 3"); }
  int lines(std::size_t mark, const std::string& text) const {
    int n = 0;
    for (const auto& line : e->log().lines_since(mark)) n += line.text == text ? 1 : 0;
    return n;
  }
  /// The first object called `name`, hidden or not.
  GameObject& any(const std::string& name) {
    const auto& all = e->objects_named(name);
    EXPECT_FALSE(all.empty()) << name;
    return all.empty() ? e->require("GamePlay") : *all.front();
  }
  Vec3 at(const std::string& name) { return object(name).local_position(); }
  bool hasFollower(const char* rival) {
    return object(rival).get_component<engine::PathFollower>() != nullptr;
  }
  bool rendererOn(const std::string& name) {
    return object(name).require<engine::Renderer>().enabled();
  }
  GameManager& gm = GameManager::Instance();
};

void expectAt(Vec3 got, float y) {
  EXPECT_FLOAT_EQ(got.x, -1.0f);
  EXPECT_FLOAT_EQ(got.y, y);
  EXPECT_FLOAT_EQ(got.z, 1.0f);
}

TEST_F(RaceTest, PlayerFirstWinsRivalsVanishAndLaterEntriesDoNothing) {
  e->prefs().set_int("LEVEL_4_LOCKED", 1);
  e->prefs().set_int("LEVEL_5_LOCKED", 1);
  e->prefs().set_int("levelLocked", 3);
  const std::size_t mark = e->log().mark();
  enter(kPlayer, "Level3/gamecolider");
  // The won race opens the next level, and only that one.
  EXPECT_EQ(e->prefs().get_int("LEVEL_4_LOCKED", -1), 0);
  EXPECT_EQ(e->prefs().get_int("LEVEL_5_LOCKED", -1), 1);
  EXPECT_EQ(e->prefs().get_int("levelLocked", -1), 4);
  EXPECT_EQ(game3::i, 0);
  EXPECT_TRUE(gm.gamecomplete);
  EXPECT_FALSE(gm.second);
  EXPECT_FALSE(gm.thrid);
  EXPECT_FALSE(object(kPlayer).require<CapsuleManController1>().enabled());
  EXPECT_FALSE(object(kPlayer).require<engine::Animation>().enabled());
  EXPECT_FALSE(object("Level3/StopColider").require<engine::BoxCollider>().enabled());
  expectAt(at("1"), 0.06f);
  expectAt(at("playerbg"), 0.05f);
  expectAt(at("2"), -0.4f);
  expectAt(at("3"), -0.87f);
  EXPECT_EQ(RateUs::RateUsCount, 1);
  EXPECT_EQ(lines(mark, "Rate Us Called"), 1);
  EXPECT_EQ(dialogs(mark), 1);
  EXPECT_FALSE(rendererOn("GameOverBg"));
  EXPECT_FALSE(any("GameOverTitle").active_self());
  EXPECT_TRUE(GameController::gameend);

  frames(1);
  EXPECT_EQ(e->find("Racing Cart2"), nullptr);
  EXPECT_EQ(e->find("Racing Cart21"), nullptr);
  EXPECT_EQ(e->find("gamecolider"), nullptr);

  // The count is back to 0 and the finish is gone: another volume changes nothing.
  const std::size_t later = e->log().mark();
  enter(kPlayer, "Level3/colider1");
  EXPECT_EQ(game3::i, 0);
  EXPECT_EQ(dialogs(later), 0);
  expectAt(at("1"), 0.06f);
  expectAt(at("2"), -0.4f);
}

// The player's finish decides the race for the player: second, the rival still racing is
// placed third and stopped at once, and the loss comes without waiting for it.
TEST_F(RaceTest, RivalTwoFirstPlayerSecondRivalThreeThirdIsALoss) {
  const std::size_t mark = e->log().mark();
  enter(kRival2, "Level3/gamecolider");
  EXPECT_EQ(game3::i, 1);
  EXPECT_TRUE(gm.second);
  EXPECT_FALSE(gm.thrid);
  expectAt(at("2"), 0.05f);
  EXPECT_FALSE(object(kRival2).require<engine::Animation>().enabled());
  frames(1);
  EXPECT_FALSE(hasFollower(kRival2));
  EXPECT_TRUE(hasFollower(kRival3));

  enter(kPlayer, "Level3/gamecolider");
  EXPECT_EQ(game3::i, 2);
  expectAt(at("1"), -0.4f);
  expectAt(at("playerbg"), -0.4f);
  EXPECT_FALSE(object(kPlayer).require<CapsuleManController1>().enabled());
  EXPECT_FALSE(object(kPlayer).require<engine::Animation>().enabled());
  EXPECT_EQ(lines(mark, "Ads Calling"), 1);
  EXPECT_EQ(game3::place, 2);
  EXPECT_EQ(dialogs(mark), 1);
  expectAt(at("3"), -0.87f);
  EXPECT_FALSE(object(kRival3).require<engine::Animation>().enabled());
  EXPECT_EQ(GameController::failure, static_cast<int>(GameController::Failure::Race));

  // Stopped, the last rival never gets there; if it did, nothing would change.
  enter(kRival3, "Level3/gamecolider");
  EXPECT_EQ(game3::i, 3);
  expectAt(at("3"), -0.87f);
  // "2" won: its later places are not shown.
  expectAt(at("2"), 0.05f);
  EXPECT_EQ(dialogs(mark), 1);
  EXPECT_FALSE(gm.gamecomplete);
  EXPECT_FALSE(rendererOn("LevelCompB"));
  EXPECT_TRUE(rendererOn("GameOverBg"));
  EXPECT_EQ(object("NextLevel").local_scale(), (Vec3{0, 0, 0}));
  const Vec3 menu = object("BtnMenu1").position(), next = object("NextLevel").position();
  EXPECT_FLOAT_EQ(menu.x, next.x);
  EXPECT_FLOAT_EQ(menu.y, next.y);
  EXPECT_EQ(RateUs::RateUsCount, 0);
  EXPECT_FALSE(e->prefs().has_key("levelLocked"));  // a lost race opens nothing
  frames(1);
  EXPECT_FALSE(hasFollower(kRival3));

  // Decided: every further "Mission" entry of a counted racer runs the loss step again (the
  // level has failed once, so the dialog does not come again); another tag does nothing.
  for (const auto& [racer, volume] : {std::pair{kRival3, "Level3/colider22"}, std::pair{kPlayer, "Level3/colider1"}}) {
    SCOPED_TRACE(volume);
    object("LevelCompB").require<engine::Renderer>().set_enabled(true);
    object("NextLevel").set_local_scale({1, 1, 1});
    enter(racer, volume);
    EXPECT_FALSE(rendererOn("LevelCompB"));
    EXPECT_EQ(object("NextLevel").local_scale(), (Vec3{0, 0, 0}));
  }
  object("NextLevel").set_local_scale({1, 1, 1});
  enter(kPlayer, "Level3/Collider3");
  EXPECT_EQ(object("NextLevel").local_scale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(dialogs(mark), 1);
  EXPECT_EQ(game3::i, 3);
}

TEST_F(RaceTest, ARacerIsCountedOnceAndACountedRacerRepeatsItsPlace) {
  enter(kRival3, "Level3/gamecolider");
  enter(kRival2, "Level3/gamecolider");
  enter(kRival2, "Level3/gamecolider");
  EXPECT_EQ(game3::i, 2);
  EXPECT_TRUE(gm.thrid);
  expectAt(at("3"), 0.05f);
  expectAt(at("2"), -0.4f);
  object("2").set_local_position({0, 0, 0});
  enter(kRival2, "Level3/colider2");
  expectAt(at("2"), -0.4f);
}

// A racer still on the course is not placed by another racer's count: a rival passing its
// checkpoint after the other one won keeps going, and the player does not win by it.
TEST_F(RaceTest, RacersStillOnTheCourseKeepRacing) {
  frames(6 * 60);  // past "Go": the rivals run
  enter(kRival2, "Level3/gamecolider");
  ASSERT_EQ(game3::i, 1);
  const Vec3 label3 = at("3");
  enter(kRival3, "Level3/colider22");
  EXPECT_FALSE(gm.thrid);
  EXPECT_TRUE(object(kRival3).require<engine::Animation>().enabled());
  frames(1);
  EXPECT_TRUE(hasFollower(kRival3));
  EXPECT_EQ(at("3"), label3);

  const std::size_t mark = e->log().mark();
  enter(kPlayer, "Level3/colider1");
  EXPECT_FALSE(gm.gamecomplete);
  EXPECT_TRUE(object(kPlayer).require<CapsuleManController1>().enabled());
  EXPECT_EQ(dialogs(mark), 0);
  EXPECT_EQ(game3::i, 1);
}

TEST_F(RaceTest, ARivalCompletingItsCourseFailsThePlayerAtOnce) {
  const std::size_t mark = e->log().mark();
  enter(kRival2, "Level3/colider1");
  enter(kRival2, "Level3/colider1");
  EXPECT_EQ(game1::i, 1);
  EXPECT_EQ(lines(mark, "b"), 2);
  EXPECT_EQ(lines(mark, "bb"), 2);
  enter(kRival2, "Level3/colider2");
  EXPECT_EQ(game1::i, 2);
  EXPECT_EQ(dialogs(mark), 0);
  enter(kRival2, "Level3/colider3");
  EXPECT_EQ(game1::i, 3);
  EXPECT_EQ(lines(mark, "3"), 1);
  EXPECT_EQ(dialogs(mark), 1);
  EXPECT_EQ(game2::i, 0);
  frames(1);
  EXPECT_FALSE(hasFollower(kRival2));
  EXPECT_FALSE(hasFollower(kRival3));

  // At 3 any entry, of any volume, asks again: the level has failed once, so nothing comes
  // in again, and the followers already gone are no error.
  const std::size_t later = e->log().mark();
  enter(kRival2, "Level3/RaceCrossing");
  EXPECT_EQ(dialogs(later), 0);
  EXPECT_EQ(game1::i, 3);
  for (const auto& line : e->log().lines_since(later)) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST_F(RaceTest, SecondRivalCountsItsFirstCheckpointOnlyWithTheTrailingSpace) {
  GameObject& wrong = e->create_object("colider11", &object("Level3"));
  wrong.set_tag("Mission");
  wrong.add_component<engine::BoxCollider>().is_trigger = true;

  struct Case {
    const char* volume;
    int count;
    int firstLogs;
  };
  const Case cases[] = {{"Level3/colider11", 0, 0}, {"Level3/colider11 ", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    game2::i = 0;
    object(kRival3).require<game2>().check = false;
    const std::size_t mark = e->log().mark();
    enter(kRival3, c.volume);
    EXPECT_EQ(game2::i, c.count);
    EXPECT_EQ(lines(mark, "a"), 1);
    EXPECT_EQ(lines(mark, "aa"), c.firstLogs);
  }
  // game1 does not know the other course's volumes.
  enter(kRival3, "Level3/colider1");
  EXPECT_EQ(game1::i, 0);
}

// Only a race lost on time: a race decided at the finish keeps its places, whatever the clock.
TEST_F(RaceTest, TimeOverReshapesALostRaceButNotAWonOne) {
  struct Case {
    const char* what;
    bool won;
    bool reshaped;
  };
  for (const Case c : {Case{"lost on time", false, true}, Case{"won on a whole minute", true, false},
                       Case{"lost at the finish on a whole minute", false, false}}) {
    SCOPED_TRACE(c.what);
    reset();
    start(3);
    gm.gamecomplete = c.won;
    const bool onTime = std::string(c.what) == "lost on time";
    GameController::failure = static_cast<int>(onTime ? GameController::Failure::Clock
                                                      : c.won ? GameController::Failure::None
                                                              : GameController::Failure::Race);
    GameController::gameend = true;
    gm.f_Munites = c.won ? 1.0f : 0.0f;
    gm.f_Seconds = 0;
    frames(1);
    EXPECT_EQ(GameController::gameend, !c.reshaped);
    const Vec3 zero{0, 0, 0}, one{1, 1, 1};
    for (const char* name : {"PauseBtn", "TimerBg", "GameOverBg", "1", "2", "3", "playerbg", "NextLevel"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(object(name).local_scale() == zero, c.reshaped);
    }
    EXPECT_EQ(object("LevelFailed").local_scale() == one, c.reshaped);
    EXPECT_EQ(rendererOn("LevelCompB"), !c.reshaped);
  }
}

TEST_F(RaceTest, TheThirdWinOfARunShowsTheRatePromptOverTheBoard) {
  RateUs::RateUsCount = 2;
  enter(kPlayer, "Level3/gamecolider");
  EXPECT_EQ(RateUs::RateUsCount, 0);
  EXPECT_TRUE(any("RateUs").active_self());
  EXPECT_EQ(object("GameOverDialog").local_scale(), (Vec3{0, 0, 0}));
  object("DialogCamera/RateUs/NotNowBtn").require<engine::Button>().click();
  EXPECT_FALSE(any("RateUs").active_self());
  EXPECT_EQ(object("GameOverDialog").local_scale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(e->prefs().get_int("RateUsDone", -1), 0);
}

}  // namespace
