// The rate prompt (RateUs) on a small fixture: the prompt, its popup and the win dialog it
// hides, with preferences in memory. A "restart" is a new engine with the counter back to 0,
// as at a new start of the process.

#include "frontend/RateUs.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/services.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;

// Runs the prompt in a small scene and drives it through win_race, which calls the registered
// instance. The win counter and the instance pointer are static and outlive an engine, so SetUp
// and TearDown reset them to keep one test from affecting the next. The stored answer is the one
// thing that restart carries over, by copying it into a new in-memory store before build replaces
// the engine.
class RateUsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RateUs::RateUsCount = 0;
    build();
  }
  void TearDown() override {
    RateUs::RateUsCount = 0;
    RateUs::instance = nullptr;
  }

  // A scene with the prompt; the stored preferences carry over.
  void build() {
    // Moving prefs leaves the member null, as it also is at the first build. The old engine is
    // destroyed by this assignment, before the new prompt exists, so the old prompt's cleanup
    // cannot clear the new registration.
    e = std::make_unique<engine::Engine>(engine::EngineConfig{}, std::move(prefs));
    popup = &e->create_object("RateUs");
    popup->set_active(false);
    win = &e->create_object("GameOverDialog");
    prompt = &e->create_object("RatePrompt").add_component<RateUs>();
    prompt->RateUsPopup = popup;
    prompt->LevelWin = win;
    prompt->RateUsLink = "market://details?id=com.farmcart.game";
    // The prompt registers itself in its first frame, and win_race dereferences RateUs::instance,
    // so build has to end with a step.
    e->step(1.0f / 60);
  }
  void restart() {
    prefs = std::make_unique<engine::Prefs>(engine::Prefs::MemoryOnly{});
    for (const char* key : {"RateUsDone"}) {
      // An absent key stays absent instead of becoming 0. The old engine must still be alive here,
      // since its store is being read.
      if (e->prefs().has_key(key)) prefs->set_int(key, e->prefs().get_int(key));
    }
    RateUs::RateUsCount = 0;
    build();
  }
  // A race win; true when the popup is up afterwards.
  bool win_race() {
    RateUs::instance->CheckForRateUs();
    return popup->active_self();
  }
  // Counts lines equal to the whole text, not lines that merely contain it.
  int said(std::size_t mark, const std::string& text) const {
    int n = 0;
    for (const auto& line : e->log().lines_since(mark)) n += line.text == text ? 1 : 0;
    return n;
  }

  std::unique_ptr<engine::Prefs> prefs;
  std::unique_ptr<engine::Engine> e;
  GameObject* popup = nullptr;
  GameObject* win = nullptr;
  RateUs* prompt = nullptr;
};

TEST_F(RateUsTest, TheFirstFrameRegistersThePromptAndItsDestructionClearsIt) {
  EXPECT_EQ(RateUs::instance, prompt);
  e->destroy(prompt->game_object());
  e->step(1.0f / 60);
  EXPECT_EQ(RateUs::instance, nullptr);
}

TEST_F(RateUsTest, TheThirdWinShowsThePopupOverTheHiddenWinDialog) {
  const std::size_t mark = e->log().mark();
  EXPECT_FALSE(win_race());
  EXPECT_FALSE(win_race());
  EXPECT_EQ(RateUs::RateUsCount, 2);
  EXPECT_TRUE(win_race());
  // The win dialog is hidden by scaling it to zero, not by deactivating it.
  EXPECT_EQ(win->local_scale(), (Vec3{0, 0, 0}));
  // Showing the popup puts the counter back to 0, so the next one needs three more wins. The log
  // line, by contrast, is written on the wins that show nothing too.
  EXPECT_EQ(RateUs::RateUsCount, 0);
  EXPECT_EQ(said(mark, "Rate Us Called"), 3);
  EXPECT_FALSE(e->prefs().has_key("RateUsDone"));
}

TEST_F(RateUsTest, TheCountIsPerRun) {
  win_race();
  win_race();
  restart();
  EXPECT_FALSE(win_race());
  EXPECT_EQ(RateUs::RateUsCount, 1);
}

TEST_F(RateUsTest, NotNowClosesUntilTheNextThirdWin) {
  win_race();
  win_race();
  win_race();
  const std::size_t mark = e->log().mark();
  prompt->NotNow();
  EXPECT_FALSE(popup->active_self());
  EXPECT_EQ(win->local_scale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(said(mark, "Rate Us Count On 0"), 1);
  // The default of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(e->prefs().get_int("RateUsDone", -1), 0);
  EXPECT_FALSE(win_race());
  EXPECT_FALSE(win_race());
  EXPECT_TRUE(win_race());
}

// "RateUsDone" 0, as NotNow leaves it, counts exactly like an absent key.
TEST_F(RateUsTest, AStoredZeroIsLikeNoAnswer) {
  for (bool stored : {false, true}) {
    SCOPED_TRACE(stored);
    e->prefs().delete_key("RateUsDone");
    if (stored) e->prefs().set_int("RateUsDone", 0);
    restart();
    EXPECT_FALSE(win_race());
    EXPECT_FALSE(win_race());
    EXPECT_TRUE(win_race());
  }
}

TEST_F(RateUsTest, AfterTheStoreItNeverAsksAgainEvenAfterARestart) {
  win_race();
  win_race();
  win_race();
  prompt->GoToStoreLink();
  EXPECT_FALSE(popup->active_self());
  EXPECT_EQ(win->local_scale(), (Vec3{1, 1, 1}));
  ASSERT_EQ(e->services().opened_links.size(), 1u);
  EXPECT_EQ(e->services().opened_links[0], "market://details?id=com.farmcart.game");
  EXPECT_EQ(e->prefs().get_int("RateUsDone"), 1);
  for (int run = 0; run < 2; ++run) {
    const std::size_t mark = e->log().mark();
    // Four wins go past the threshold of three. The counter stays 0 and nothing is logged, so the
    // stored answer is checked before the counting starts. The first pass runs in the same engine,
    // the second after a restart.
    for (int n = 0; n < 4; ++n) EXPECT_FALSE(win_race());
    EXPECT_EQ(RateUs::RateUsCount, 0);
    EXPECT_EQ(said(mark, "Rate Us Called"), 0);
    restart();
  }
}

}  // namespace
