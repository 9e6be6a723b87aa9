// The name entry on the real scene: the field starts with the stored name, the confirm
// button follows the typed text; over the level selection the sequence ends with its two
// images, and a name entry of its own runs at 0, 4, 8, 10 and 12 seconds, online and
// offline, with and without an ad manager; the menu button ends it.

#include "frontend/textfield.hpp"

#include <string>

#include "front_end_fixture.hpp"
#include "platform/button.hpp"
#include "platform/input_field.hpp"
#include "platform/prefs.hpp"

namespace {

class NameEntryTest : public FrontEndTest {
 protected:
  MobAdsNetwork* ads = nullptr;

  void open(bool with_ads = true) {
    if (with_ads) ads = &e->create_object("Ads").add_component<MobAdsNetwork>();
    load(1);
  }
  engine::InputField& field() { return obj("NameField").require<engine::InputField>(); }
  bool shown(const char* name) { return any(name).active_self(); }
  int interstitials() { return ads ? ads->interstitial_requests() : 0; }
};

TEST_F(NameEntryTest, ConfirmShowsOnlyWhileTheNameIsNotEmpty) {
  open();
  EXPECT_FALSE(shown("ok"));
  EXPECT_EQ(logged(""), 1) << "the empty text is logged as it is";
  field().type("Zoë");
  frames(1);
  EXPECT_TRUE(shown("ok"));
  EXPECT_EQ(logged("Zoë"), 1);
  field().backspace();
  field().backspace();
  field().backspace();
  frames(1);
  EXPECT_FALSE(shown("ok"));

  // Confirmed empty (the button pressed by code), the empty text is stored.
  e->prefs().set_string("USER_NAME", "old");
  obj("NameEntry").require<textfield>().next();
  EXPECT_TRUE(e->prefs().has_key("USER_NAME"));
  EXPECT_EQ(e->prefs().get_string("USER_NAME", "x"), "");
}

// Over the level selection the sequence ends with the two images: the player picks the
// level, and nothing loads one by itself.
TEST_F(NameEntryTest, OverTheLevelSelectionTheSequenceEndsWithTheImages) {
  open();
  field().type("Anna");
  frames(1);
  obj("ok").require<engine::Button>().click();
  // 0 s: the name stored, the confirm panel gone, the first image.
  EXPECT_EQ(e->prefs().get_string("USER_NAME"), "Anna");
  EXPECT_FALSE(shown("NamePanel"));
  EXPECT_TRUE(shown("SeeImage"));
  EXPECT_FALSE(shown("SpeedImage"));
  seconds(3.75);
  EXPECT_TRUE(shown("SeeImage"));
  frames(1);  // 4 s
  EXPECT_FALSE(shown("SeeImage"));
  EXPECT_TRUE(shown("SpeedImage"));
  seconds(3.75);
  EXPECT_TRUE(shown("SpeedImage"));
  frames(1);  // 8 s
  EXPECT_FALSE(shown("SpeedImage"));
  EXPECT_FALSE(shown("Loading"));
  seconds(20);
  EXPECT_EQ(interstitials(), 0);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(e->active_scene().name, "LevelsSelection");
  EXPECT_TRUE(obj("Level1").active_self()) << "the level selection is still there to pick from";
}

// A name entry of its own (no level selection in its scene) runs the whole sequence:
// loading screen at 8 s, interstitial at 10 s, the gameplay scene at 12 s.
class StandaloneNameEntryTest : public NameEntryTest {
 protected:
  void open_alone(bool with_ads) {
    open(with_ads);
    textfield& entry = obj("NameEntry").require<textfield>();
    entry.levelSelection = nullptr;
    entry.loading = &e->create_object("Loading screen");
    entry.LoadingAdText = &e->create_object("Ad caption", entry.loading);
    entry.LoadingText = &e->create_object("Caption", entry.loading);
    entry.loading->set_active(false);
    field().type("Anna");
    frames(1);
    obj("ok").require<engine::Button>().click();
  }
};

TEST_F(StandaloneNameEntryTest, TimelineOfflineAndOnline) {
  for (bool online : {false, true}) {
    reset();
    e->services().network = online ? engine::NetworkReachability::ViaCarrier : engine::NetworkReachability::NotReachable;
    open_alone(true);
    const char* net = online ? "online" : "offline";
    seconds(7.75);
    EXPECT_FALSE(shown("Loading screen")) << net;
    frames(1);  // 8 s
    EXPECT_FALSE(shown("SpeedImage")) << net;
    EXPECT_TRUE(shown("Loading screen")) << net;
    EXPECT_EQ(shown("Ad caption"), online) << net;
    EXPECT_EQ(shown("Caption"), !online) << net;

    seconds(1.75);
    EXPECT_EQ(interstitials(), 0) << net;
    EXPECT_TRUE(events().empty()) << net;
    frames(1);  // 10 s: asked whether or not the device is online
    EXPECT_EQ(interstitials(), 1) << net;
    ASSERT_EQ(events().size(), 1u) << net;
    EXPECT_EQ(events()[0].name, "LevelsSelection");
    EXPECT_EQ(events()[0].key, "Interstitial");
    EXPECT_EQ(events()[0].value, "Loading");

    seconds(1.75);
    EXPECT_EQ(e->active_scene().name, "LevelsSelection") << net;
    frames(1);  // 12 s
    EXPECT_EQ(e->active_scene().name, "Gameplay") << net;
  }
}

TEST_F(StandaloneNameEntryTest, WithoutAnAdManagerTheSceneStillLoads) {
  open_alone(false);
  ASSERT_EQ(MobAdsNetwork::instance, nullptr);
  seconds(11.75);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(e->active_scene().name, "LevelsSelection");
  frames(1);
  EXPECT_EQ(e->active_scene().name, "Gameplay");
}

// The field starts with the stored name, as the field would take it typed; typing that came
// before the first frame is kept.
TEST_F(NameEntryTest, TheFieldStartsWithTheStoredName) {
  struct Case {
    const char* what;
    const char* stored;  // null: no stored name
    const char* typed_first;
    const char* field;
  };
  const Case cases[] = {
      {"no name stored", nullptr, "", ""},
      {"a stored name", "Zoë", "", "Zoë"},
      {"a stored empty name", "", "", ""},
      {"control characters refused", "An\nna\t", "", "Anna"},
      {"typed before the first frame", "Zoë", "Bob", "Bob"},
  };
  for (const Case& c : cases) {
    reset();
    if (c.stored) e->prefs().set_string("USER_NAME", c.stored);
    ASSERT_TRUE(e->load_scene_now(1));
    field().type(c.typed_first);
    frames(1);
    EXPECT_EQ(field().text, c.field) << c.what;
    EXPECT_EQ(shown("ok"), !std::string(c.field).empty()) << c.what;
    EXPECT_EQ(e->prefs().has_key("USER_NAME"), c.stored != nullptr) << c.what << ": nothing written at start";
  }
  // One press confirms the stored name.
  reset();
  e->prefs().set_string("USER_NAME", "Anna");
  open();
  obj("ok").require<engine::Button>().click();
  EXPECT_EQ(e->prefs().get_string("USER_NAME"), "Anna");
  EXPECT_FALSE(shown("NamePanel"));
}

TEST_F(NameEntryTest, MenuDuringTheSequenceEndsIt) {
  e->prefs().set_int("FIRSTTIMEOPENING", 0);  // time keeps running in the menu
  open();
  field().type("Anna");
  frames(1);
  obj("ok").require<engine::Button>().click();
  seconds(9);
  // The name confirmed, the entry's Menu has given way to the level selection's Back.
  EXPECT_FALSE(shown("NameMenu"));
  obj("BackBtn").require<engine::Button>().click();
  frames(1);
  EXPECT_EQ(e->active_scene().name, "MainMenu");
  seconds(5);
  EXPECT_EQ(interstitials(), 0);
  EXPECT_EQ(e->active_scene().name, "MainMenu");
}

}  // namespace
