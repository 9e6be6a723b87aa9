// The name entry on the real scene: the confirm button follows the typed text, and the
// sequence after confirming runs at 0, 4, 8, 10 and 12 seconds, online and offline, with
// and without an ad manager; the menu button ends it.

#include "frontend/textfield.hpp"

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

TEST_F(NameEntryTest, TimelineOfflineAndOnline) {
  for (bool online : {false, true}) {
    reset();
    e->services().network = online ? engine::NetworkReachability::ViaCarrier : engine::NetworkReachability::NotReachable;
    open();
    field().type("Anna");
    frames(1);
    obj("ok").require<engine::Button>().click();
    const char* net = online ? "online" : "offline";
    // 0 s: the name stored, the confirm panel gone, the first image.
    EXPECT_EQ(e->prefs().get_string("USER_NAME"), "Anna") << net;
    EXPECT_FALSE(shown("NamePanel")) << net;
    EXPECT_TRUE(shown("SeeImage")) << net;
    EXPECT_FALSE(shown("SpeedImage")) << net;

    seconds(3.75);
    EXPECT_TRUE(shown("SeeImage")) << net;
    frames(1);  // 4 s
    EXPECT_FALSE(shown("SeeImage")) << net;
    EXPECT_TRUE(shown("SpeedImage")) << net;

    seconds(3.75);
    EXPECT_FALSE(shown("NameLoading")) << net;
    frames(1);  // 8 s
    EXPECT_FALSE(shown("SpeedImage")) << net;
    EXPECT_TRUE(shown("NameLoading")) << net;
    EXPECT_EQ(shown("LoadingAdText"), online) << net;
    EXPECT_EQ(shown("LoadingText"), !online) << net;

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

TEST_F(NameEntryTest, WithoutAnAdManagerTheSceneStillLoads) {
  open(false);
  ASSERT_EQ(MobAdsNetwork::instance, nullptr);
  field().type("Anna");
  frames(1);
  obj("ok").require<engine::Button>().click();
  seconds(11.75);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(e->active_scene().name, "LevelsSelection");
  frames(1);
  EXPECT_EQ(e->active_scene().name, "Gameplay");
}

TEST_F(NameEntryTest, MenuDuringTheSequenceEndsIt) {
  e->prefs().set_int("FIRSTTIMEOPENING", 0);  // time keeps running in the menu
  open();
  field().type("Anna");
  frames(1);
  obj("ok").require<engine::Button>().click();
  seconds(9);
  obj("NameMenu").require<engine::Button>().click();
  frames(1);
  EXPECT_EQ(e->active_scene().name, "MainMenu");
  seconds(5);
  EXPECT_EQ(interstitials(), 0);
  EXPECT_EQ(e->active_scene().name, "MainMenu");
}

}  // namespace
