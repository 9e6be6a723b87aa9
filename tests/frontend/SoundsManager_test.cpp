// The sound manager (cues, settings, the music source by scene name, the single
// surviving instance, the settings panel) and the background-sound holder, in small
// scenes built in code the way the scene loader builds them.

#include "frontend/SoundsManager.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "frontend/BgSoundController.hpp"
#include "frontend/MainMenu.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/registry.hpp"
#include "platform/render.hpp"
#include "platform/services.hpp"
#include "platform/ui_controls.hpp"
#include "support/main_menu.hpp"

namespace {

using engine::AudioSource;
using engine::Binding;
using engine::Engine;
using engine::GameObject;
using engine::PlayState;
using engine::RuntimePlatform;

// What one build of the sound manager made.
struct Manager {
  // The engine owns all these objects; the pointers are plain handles that dangle once reset()
  // drops the engine.
  SoundsManager* sm = nullptr;
  GameObject* root = nullptr;
  AudioSource *menu = nullptr, *game = nullptr, *button = nullptr, *play = nullptr,
              *nextPrev = nullptr, *complete = nullptr, *fail = nullptr, *pickup = nullptr;
  engine::AudioMixer* mixer = nullptr;
  engine::Camera* canvas = nullptr;
  GameObject* settings = nullptr;
  // These point at the toggles built under the manager, even when foreignToggle wires
  // SoundsManager::MusicToggle to another object.
  engine::Toggle *music = nullptr, *sound = nullptr, *vibration = nullptr;
  engine::Slider *soundsSlider = nullptr, *musicSlider = nullptr;
};

// The defaults give a fully wired manager, so a test names just the part it wants left out or
// misdirected.
struct Options {
  bool sources = true;         // false: a manager the scene left without sources
  bool foreignToggle = false;  // MusicToggle points at an object outside the manager
};

// Tests put a scene name into with_manager, and a load of that scene then builds a manager and
// appends it to built. The manager reads its stored settings in the first frame after the load, so
// a test can still change toggles or fields between load_scene_now() and frames(1).
class SoundsTest : public ::testing::Test {
 protected:
  // Four steps make exactly one second, with no rounding since 0.25 is exact in binary. That is
  // longer than the 0.25 s and 0.5 s clicks but shorter than the 3 s jingles.
  static constexpr float kDt = 0.25f;

  void SetUp() override { reset(); }

  // A fresh engine, store and listener; table rows call it between cases.
  void reset() {
    // The records hold pointers into the old engine, so they go before it does. The static
    // instance pointers outlive an engine and must be cleared before the next build: a manager
    // that finds an instance already set destroys itself as a copy.
    built.clear();
    with_manager.clear();
    e.reset();
    SoundsManager::instance = nullptr;
    MainMenu::instance = nullptr;
    BgSoundController::instance = nullptr;
    MobAdsNetwork::instance = nullptr;
    e = std::make_unique<Engine>();
    e->prefs().set_int("FIRSTTIMEOPENING", 0);  // no privacy panel freezing time
    // Besides the menu and gameplay scenes, "Track" and "Splash" are listed so that the choice of
    // music can be tried on other names.
    e->set_build_list({{"MainMenu", ""}, {"LevelsSelection", ""}, {"Gameplay", ""}, {"Track", ""},
                      {"Splash", ""}});
    // The preparer returns the builder to be run later, so it copies the scene name instead of
    // holding on to entry, which is a reference. Membership in with_manager is looked up when the
    // builder runs; an entry stays in the map, so loading the same scene again builds another
    // manager.
    e->set_scene_preparer([this](const engine::SceneBuildEntry& entry, std::string&) {
      return std::function<void(Engine&)>([this, name = entry.name](Engine&) {
        if (with_manager.count(name)) built.push_back(buildManager(with_manager[name]));
        if (name == "MainMenu") buildMenu();
      });
    });
  }

  // The component is added before its fields are wired, so whatever it does on being added cannot
  // depend on them. Sources, mixer and settings canvas are all children of the root and therefore
  // survive a scene load together with it.
  Manager buildManager(const Options& options) {
    Manager m;
    m.root = &e->create_object("SoundManager");
    m.sm = &m.root->add_component<SoundsManager>();
    auto source = [&](const char* name, float length, bool loop) {
      auto& s = e->create_object(name, m.root).add_component<AudioSource>();
      s.length = length;
      s.loop = loop;
      return &s;
    };
    m.menu = source("MenuMusic", 90, true);
    m.game = source("GameMusic", 120, true);
    m.button = source("ButtonClick", 0.25f, false);
    m.play = source("PlayClick", 0.5f, false);
    m.nextPrev = source("NextPrevClick", 0.5f, false);
    m.complete = source("Complete", 3, false);
    m.fail = source("Fail", 3, false);
    m.pickup = source("Pickup", 0.5f, false);
    m.mixer = &e->create_object("Mixer", m.root).add_component<engine::AudioMixer>();
    // Both parameters start at 0, the top of the slider range. A restore test without stored
    // values expects to find this 0 again.
    m.mixer->parameters = {{"BG_Sound", 0.0f}, {"Music", 0.0f}};
    GameObject& canvas = e->create_object("SettingsCanvas", m.root);
    m.canvas = &canvas.add_component<engine::Camera>();
    // Canvas camera and panel both start switched off, so a test that opens the panel can see each
    // of them being turned on.
    m.canvas->set_enabled(false);
    m.settings = &e->create_object("Settings", &canvas);
    m.settings->set_active(false);
    // The root is the target and the operation is given by name, so set_is_on() on a toggle ends
    // up in the manager's method, as a tap in the real panel would.
    auto toggle = [&](const char* name, const char* op) {
      auto& t = e->create_object(name, m.settings).add_component<engine::Toggle>();
      t.target = m.root;
      t.on_value_changed = {Binding{nullptr, op}};
      return &t;
    };
    m.music = toggle("MusicToggle", "MusicController");
    m.sound = toggle("SoundToggle", "SoundController");
    m.vibration = toggle("VibrationToggle", "VibrationController");
    auto slider = [&](const char* name, const char* op) {
      auto& s = e->create_object(name, m.settings).add_component<engine::Slider>();
      // A stored level is brought into this range on restore: -500 becomes -80 and 12 becomes 0.
      s.min_value = -80;
      s.max_value = 0;
      s.target = m.root;
      s.on_value_changed = {Binding{nullptr, op}};
      return &s;
    };
    m.soundsSlider = slider("SoundsSlider", "SetSoundsLevel");
    m.musicSlider = slider("MusicSlider", "SetMusicLevel");

    SoundsManager& sm = *m.sm;
    sm.Settings = m.settings;
    sm.SoundsSlider = m.soundsSlider;
    sm.MusicSlider = m.musicSlider;
    sm.Audio_Mixer = m.mixer;
    sm.MusicToggle = m.music;
    sm.SoundToggle = m.sound;
    sm.VibrationToggle = m.vibration;
    // The stray toggle has no parent, so it belongs to the loaded scene and dies with it, while
    // the manager moves on to the persistent scene.
    if (options.foreignToggle) {
      sm.MusicToggle = &e->create_object("StrayToggle").add_component<engine::Toggle>();
    }
    // Without this block the source objects still exist under the root and m still points at them,
    // but the manager's own fields are left as constructed.
    if (options.sources) {
      sm.MainMenuMusic = m.menu;
      sm.GamePlayMusic = m.game;
      sm.MusicSource = m.game;  // as authored; the scene name decides at the first frame
      sm.ButtonSound = m.button;
      sm.PlayButtonSound = m.play;
      sm.N_P_ButtonSound = m.nextPrev;
      sm.LevelComplete_DS = m.complete;
      sm.LevelFail_DS = m.fail;
      sm.PickupSound = m.pickup;
    }
    return m;
  }

  void buildMenu() {
    test_support::MenuParts parts = test_support::build_main_menu(*e, {"Title", "Play", "BtnSetting"});
    menu = parts.menu;
    menuEntries = parts.entries;
    quitEntries = parts.quit;
  }

  // Loads `scene` with a sound manager in it and runs its first frame.
  Manager& start(const std::string& scene = "MainMenu", Options options = {}) {
    // The options stay registered for later loads of this scene. The result is the first manager
    // built since reset(), so call this once per reset; a later copy is reached through built. The
    // load is checked with EXPECT_TRUE because gtest's ASSERT macros need a function returning
    // void.
    with_manager[scene] = options;
    EXPECT_TRUE(e->load_scene_now(scene));
    frames(1);
    return built.front();
  }
  void frames(int n) {
    for (int k = 0; k < n; ++k) e->step(kDt);
  }
  engine::Prefs& prefs() { return e->prefs(); }
  engine::AudioListener& listener() { return e->services().listener; }
  // A first start leaves "FirstTime" at 1, so setting it here presents a game that has been
  // started before, with the three given settings already chosen.
  void store(int music, int sound, int vibration) {
    prefs().set_int("FirstTime", 1);
    prefs().set_int("Music", music);
    prefs().set_int("Sound", sound);
    prefs().set_int("Vibration", vibration);
  }
  // Counts log lines that contain the text anywhere, so "Start Function" alone counts starts in
  // whatever scene they happened.
  int logged(const std::string& text) {
    int n = 0;
    for (const auto& line : e->log().lines())
      if (line.text.find(text) != std::string::npos) ++n;
    return n;
  }

  std::unique_ptr<Engine> e;
  std::map<std::string, Options> with_manager;
  std::deque<Manager> built;  // references stay valid as later loads add to it
  // Filled by buildMenu(), so these are valid only after a "MainMenu" load in the current engine.
  MainMenu* menu = nullptr;
  std::vector<GameObject*> menuEntries, quitEntries;
};

// ---- first frame and settings --------------------------------------------------------------

TEST_F(SoundsTest, FirstStartOnAFreshStoreTurnsEverythingOn) {
  Manager& m = start();
  EXPECT_EQ(logged("Start Function   MainMenu"), 1);
  // The fallback of -1 tells a key that was never written from one stored as 0.
  for (const char* key : {"FirstTime", "Music", "Sound", "Vibration"}) {
    EXPECT_EQ(prefs().get_int(key, -1), 1) << key;
  }
  EXPECT_EQ(m.sm->MusicSource, m.menu);
  EXPECT_TRUE(m.menu->audible());
  // The "Sound" setting works by turning the listener volume to 0 or 1. Ignoring that volume is
  // what keeps the music audible when only the effects are switched off.
  EXPECT_TRUE(m.menu->ignore_listener_volume);
  EXPECT_FALSE(m.button->ignore_listener_pause);
  EXPECT_TRUE(m.music->is_on);
  EXPECT_TRUE(m.sound->is_on);
  EXPECT_TRUE(m.vibration->is_on);
  EXPECT_FLOAT_EQ(listener().volume(), 1);
  EXPECT_EQ(e->services().vibrations, 0);  // showing the stored state is no feedback
}

TEST_F(SoundsTest, StoredSettingsApplyOnlyWhenOneOrZero) {
  struct Case {
    int stored;
    PlayState music;   // menu music after the first frame
    bool toggleOn;     // each toggle, authored on
    float volume;      // listener volume, 0.5 before
  };
  // A value other than 1 or 0 applies nothing: with 2 or -1 the music does not start, the toggles
  // keep their authored state and the volume stays at 0.5.
  const Case cases[] = {
      {1, PlayState::Playing, true, 1.0f},
      {0, PlayState::Stopped, false, 0.0f},  // paused before it ever played: still stopped
      {2, PlayState::Stopped, true, 0.5f},
      {-1, PlayState::Stopped, true, 0.5f},
  };
  for (const Case& c : cases) {
    reset();
    store(c.stored, c.stored, c.stored);
    // Half volume is neither of the two values a setting can apply, so an untouched listener can
    // be told from one set to 0 or 1.
    listener().set_volume(0.5f);
    with_manager["MainMenu"] = {};
    ASSERT_TRUE(e->load_scene_now("MainMenu"));
    Manager& m = built.back();
    // The field is written directly, not through set_is_on(), so no toggle operation runs and the
    // stored values are still intact when the first frame reads them.
    for (engine::Toggle* t : {m.music, m.sound, m.vibration}) t->is_on = true;
    frames(1);
    EXPECT_EQ(m.menu->state(), c.music) << c.stored;
    EXPECT_EQ(m.music->is_on, c.toggleOn) << c.stored;
    EXPECT_EQ(m.sound->is_on, c.toggleOn) << c.stored;
    EXPECT_EQ(m.vibration->is_on, c.toggleOn) << c.stored;
    EXPECT_FLOAT_EQ(listener().volume(), c.volume) << c.stored;
    EXPECT_EQ(prefs().get_int("Music"), c.stored);  // the first frame writes nothing back
  }
}

TEST_F(SoundsTest, MusicOffStaysPausedThroughMusicCues) {
  store(0, 1, 1);
  Manager& m = start();
  for (SoundsLocation cue : {SoundsLocation::MainMenu, SoundsLocation::GamePlayMusic,
                             SoundsLocation::Resume}) {
    // Each of these cues would start or continue the music if "Music" were 1; the stored 0 has to
    // win over all three.
    m.sm->Play_Sound(cue);
    EXPECT_FALSE(m.menu->is_playing()) << static_cast<int>(cue);
  }
}

TEST_F(SoundsTest, SoundOffSilencesEffectsButNotTheMusic) {
  store(1, 0, 1);
  Manager& m = start();
  m.sm->Play_Sound(SoundsLocation::ButtonSound);
  m.sm->Play_Sound(SoundsLocation::pickup);
  // A silenced effect still plays; it is just not heard, because the listener volume is 0. That is
  // why playing and audible are checked separately.
  EXPECT_TRUE(m.button->is_playing());
  EXPECT_FALSE(m.button->audible());
  EXPECT_FALSE(m.pickup->audible());
  EXPECT_TRUE(m.menu->audible());
}

TEST_F(SoundsTest, PauseThenResume) {
  Manager& m = start();
  // One second of play moves the position off 0, so continuing from the same place can be told
  // from starting over.
  frames(4);
  const double at = m.menu->position();
  // Resuming must continue the paused source. A fresh play would raise this count even if the
  // music sounded the same.
  const int plays = m.menu->plays();
  m.sm->Play_Sound(SoundsLocation::Pause);
  EXPECT_TRUE(listener().paused());
  EXPECT_EQ(m.menu->state(), PlayState::Paused);
  m.sm->Play_Sound(SoundsLocation::ButtonSound);
  EXPECT_TRUE(m.button->audible());  // buttons click on the pause dialog
  EXPECT_FALSE(m.pickup->ignore_listener_pause);
  frames(4);
  EXPECT_DOUBLE_EQ(m.menu->position(), at);

  m.sm->Play_Sound(SoundsLocation::Resume);
  EXPECT_FALSE(listener().paused());
  EXPECT_FALSE(m.button->ignore_listener_pause);
  EXPECT_TRUE(m.menu->audible());
  EXPECT_DOUBLE_EQ(m.menu->position(), at);  // where it stopped
  EXPECT_EQ(m.menu->plays(), plays);
}

TEST_F(SoundsTest, OutcomeCuesPlayTheirJingleAndVibrateOnlyOnAndroid) {
  struct Case {
    SoundsLocation cue;
    RuntimePlatform platform;
    int setting;
    int vibrations;
  };
  // The expected vibration needs both Android and a stored "Vibration" of 1: the desktop and
  // iPhone rows fail on the platform, the last row on the setting.
  const Case cases[] = {
      {SoundsLocation::LevelComplete, RuntimePlatform::Android, 1, 1},
      {SoundsLocation::LevelFail, RuntimePlatform::Android, 1, 1},
      {SoundsLocation::LevelComplete, RuntimePlatform::Desktop, 1, 0},
      {SoundsLocation::LevelFail, RuntimePlatform::IPhone, 1, 0},
      {SoundsLocation::LevelComplete, RuntimePlatform::Android, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.cue));
    reset();
    store(1, 1, c.setting);
    Manager& m = start();
    // Resume takes away the button's exemption from the listener pause, so finding it set further
    // down proves that the outcome cue set it.
    m.sm->Play_Sound(SoundsLocation::Resume);
    // The counter is cleared after the start, so what is compared below comes from the outcome cue
    // alone.
    e->services().vibrations = 0;
    e->services().platform = c.platform;
    m.sm->Play_Sound(c.cue);
    AudioSource* jingle = c.cue == SoundsLocation::LevelComplete ? m.complete : m.fail;
    AudioSource* other = c.cue == SoundsLocation::LevelComplete ? m.fail : m.complete;
    EXPECT_TRUE(jingle->audible());
    EXPECT_FALSE(other->is_playing());
    EXPECT_EQ(m.menu->state(), PlayState::Paused);
    EXPECT_TRUE(m.button->ignore_listener_pause);
    EXPECT_FALSE(listener().paused());  // only the music pauses
    EXPECT_EQ(e->services().vibrations, c.vibrations);
  }
}

TEST_F(SoundsTest, OneShotCuesPlayTheirOwnSource) {
  Manager& m = start();
  struct Case {
    SoundsLocation cue;
    // A pointer to member names the expected source without needing a built manager; it is applied
    // to m inside the loop.
    AudioSource* Manager::*source;
  };
  const Case cases[] = {{SoundsLocation::pickup, &Manager::pickup},
                        {SoundsLocation::ButtonSound, &Manager::button},
                        {SoundsLocation::PlayBtnSoun, &Manager::play},
                        {SoundsLocation::N_P_BtnSoun, &Manager::nextPrev}};
  for (const Case& c : cases) {
    m.sm->Play_Sound(c.cue);
    EXPECT_TRUE((m.*c.source)->is_playing()) << static_cast<int>(c.cue);
    frames(4);  // every one-shot here is shorter than a second
    EXPECT_FALSE((m.*c.source)->is_playing());
  }
}

TEST_F(SoundsTest, CuesWithoutAnEffectChangeNothing) {
  Manager& m = start();
  const int plays = m.menu->plays();
  const std::size_t mark = e->log().mark();
  // 11 and -1 lie outside the values 0 to 10 that the next test plays, and GamePlayMusic_1 is a
  // named cue that has no effect. All three must fall through without touching sources, listener
  // or log.
  for (auto cue : {SoundsLocation::GamePlayMusic_1, static_cast<SoundsLocation>(11),
                   static_cast<SoundsLocation>(-1)}) {
    m.sm->Play_Sound(cue);
  }
  EXPECT_TRUE(m.menu->audible());
  // The play count catches a restart, which the audible check above would miss.
  EXPECT_EQ(m.menu->plays(), plays);
  for (AudioSource* s : {m.button, m.play, m.nextPrev, m.complete, m.fail, m.pickup}) {
    EXPECT_FALSE(s->is_playing());
  }
  EXPECT_FALSE(listener().paused());
  EXPECT_TRUE(e->log().lines_since(mark).empty());
}

TEST_F(SoundsTest, CuesNeverFailWhenTheSceneLeftSourcesOut) {
  Manager& m = start("MainMenu", {.sources = false});
  // The mark is taken after the first frame, so only lines logged by the cues are judged, not
  // those of the start itself.
  const std::size_t mark = e->log().mark();
  for (int cue = 0; cue <= 10; ++cue) m.sm->Play_Sound(static_cast<SoundsLocation>(cue));
  EXPECT_TRUE(e->log().lines_since(mark).empty());
}

// ---- the settings controls -----------------------------------------------------------------

TEST_F(SoundsTest, MusicAndSoundTogglesStoreAndApply) {
  Manager& m = start();
  m.music->set_is_on(false);
  EXPECT_EQ(prefs().get_int("Music"), 0);
  // Paused here, unlike the Stopped state after a start with "Music" 0, because this source had
  // already been playing.
  EXPECT_EQ(m.menu->state(), PlayState::Paused);
  m.music->set_is_on(true);
  EXPECT_EQ(prefs().get_int("Music"), 1);
  EXPECT_TRUE(m.menu->audible());

  m.sound->set_is_on(false);
  EXPECT_EQ(prefs().get_int("Sound"), 0);
  EXPECT_FLOAT_EQ(listener().volume(), 0);
  EXPECT_TRUE(m.menu->audible());
  m.sound->set_is_on(true);
  EXPECT_EQ(prefs().get_int("Sound"), 1);
  EXPECT_FLOAT_EQ(listener().volume(), 1);
}

TEST_F(SoundsTest, VibrationToggleGivesFeedbackOnAnyPlatform) {
  Manager& m = start();
  // Outcome cues do not vibrate on the desktop, so running there shows that the toggle's feedback
  // does not look at the platform. Switching on vibrates once, switching off not at all.
  ASSERT_EQ(e->services().platform, RuntimePlatform::Desktop);
  m.vibration->set_is_on(false);
  EXPECT_EQ(prefs().get_int("Vibration"), 0);
  EXPECT_EQ(e->services().vibrations, 0);
  m.vibration->set_is_on(true);
  EXPECT_EQ(prefs().get_int("Vibration"), 1);
  EXPECT_EQ(e->services().vibrations, 1);
}

TEST_F(SoundsTest, SlidersSetTheMixerAndStoreTheirValue) {
  Manager& m = start();
  // Moving a slider calls its operation, which sets the mixer and the store. The names differ
  // between the two: "BG_Sound" in the mixer goes with "G_Sound" in the store, "Music" with
  // "G_Music".
  m.soundsSlider->set_value(-20);
  m.musicSlider->set_value(-35.5f);
  EXPECT_EQ(m.mixer->get_float("BG_Sound"), -20.0f);
  EXPECT_EQ(m.mixer->get_float("Music"), -35.5f);
  EXPECT_FLOAT_EQ(prefs().get_float("G_Sound"), -20);
  EXPECT_FLOAT_EQ(prefs().get_float("G_Music"), -35.5f);

  // Called directly, the mixer takes the argument and the store the slider's value.
  m.sm->SetSoundsLevel(-60);
  EXPECT_EQ(m.mixer->get_float("BG_Sound"), -60.0f);
  EXPECT_FLOAT_EQ(prefs().get_float("G_Sound"), -20);
}

// The stored slider values come back on the next start, sliders and mixer alike; a value
// outside the slider's range is brought into it, and an absent one leaves the scene's.
TEST_F(SoundsTest, SlidersAndMixerAreRestoredFromTheStore) {
  struct Case {
    const char* name;
    bool stored;
    float value;
    float expected;
  };
  // The stored value is used for both sliders. In the absent row nothing is stored, and 0 is
  // simply what the slider and the mixer were built with.
  const Case cases[] = {{"in range", true, -50, -50},
                        {"below the range", true, -500, -80},
                        {"above the range", true, 12, 0},
                        {"absent", false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    if (c.stored) {
      prefs().set_float("G_Sound", c.value);
      prefs().set_float("G_Music", c.value);
    }
    Manager& m = start();
    EXPECT_FLOAT_EQ(m.soundsSlider->value, c.expected);
    EXPECT_FLOAT_EQ(m.musicSlider->value, c.expected);
    EXPECT_EQ(m.mixer->get_float("BG_Sound"), c.expected);
    EXPECT_EQ(m.mixer->get_float("Music"), c.expected);
    EXPECT_EQ(prefs().has_key("G_Sound"), c.stored) << "restoring writes nothing back";
  }
}

// ---- music source by scene -----------------------------------------------------------------

TEST_F(SoundsTest, FirstFrameChoosesTheMusicByScene) {
  struct Case {
    const char* scene;
    AudioSource* Manager::*music;
  };
  // The manager is authored with the game music, so the first two rows show a real switch to the
  // menu music. "Gameplay" and "Track" both end with the game source.
  const Case cases[] = {{"MainMenu", &Manager::menu},
                        {"Splash", &Manager::menu},
                        {"Gameplay", &Manager::game},
                        {"Track", &Manager::game}};  // keeps the authored source
  for (const Case& c : cases) {
    reset();
    Manager& m = start(c.scene);
    EXPECT_EQ(m.sm->MusicSource, m.*c.music) << c.scene;
    // The parentheses are needed: -> binds tighter than .*, so without them the arrow would be
    // applied to c.music.
    EXPECT_TRUE((m.*c.music)->audible()) << c.scene;
    EXPECT_TRUE((m.*c.music)->ignore_listener_volume) << c.scene;
    EXPECT_EQ(logged(std::string("Start Function   ") + c.scene), 1) << c.scene;
  }
}

TEST_F(SoundsTest, SceneLoadsSwitchTheMusicSourceWithoutStartingIt) {
  Manager& m = start();
  m.sm->Play_Sound(SoundsLocation::Pause);  // leaves the button exempt
  // "Gameplay" has no entry in with_manager, so the manager from the menu is the only one. No
  // frame is stepped before the checks, so the switch has to happen during the load itself.
  ASSERT_TRUE(e->load_scene_now("Gameplay"));
  EXPECT_EQ(m.sm->MusicSource, m.game);
  EXPECT_EQ(m.menu->state(), PlayState::Stopped);
  EXPECT_FALSE(m.game->is_playing());
  EXPECT_TRUE(m.game->ignore_listener_volume);
  EXPECT_FALSE(m.button->ignore_listener_pause);
  // The earlier Pause cue also paused the listener and a scene load is not expected to lift that,
  // so Resume comes before the cue that starts the game music.
  m.sm->Play_Sound(SoundsLocation::Resume);
  m.sm->Play_Sound(SoundsLocation::GamePlayMusic);
  EXPECT_TRUE(m.game->audible());

  ASSERT_TRUE(e->load_scene_now("LevelsSelection"));  // neither name: nothing changes
  EXPECT_EQ(m.sm->MusicSource, m.game);
  EXPECT_TRUE(m.game->is_playing());

  ASSERT_TRUE(e->load_scene_now("MainMenu"));
  EXPECT_EQ(m.sm->MusicSource, m.menu);
  EXPECT_EQ(m.game->state(), PlayState::Stopped);
  frames(1);
  EXPECT_TRUE(m.menu->audible());  // the menu's own cue starts it
}

// ---- one instance --------------------------------------------------------------------------

TEST_F(SoundsTest, ACopyInALaterSceneDestroysItselfAtOnce) {
  Manager& first = start();
  // Music is switched off to leave a trace: a copy that started or reset the settings would show
  // up in the stored value or the toggle checked at the end.
  first.music->set_is_on(false);
  ASSERT_TRUE(e->load_scene_now("Gameplay"));
  frames(1);
  ASSERT_TRUE(e->load_scene_now("MainMenu"));  // builds a second manager
  ASSERT_EQ(built.size(), 2u);
  EXPECT_EQ(SoundsManager::instance, first.sm);
  // No frame has run since the load, so the copy must have gone while the scene was being built.
  // The lookup by name then finds the first manager's source, not the copy's of the same name.
  EXPECT_TRUE(built[1].root->destroyed());
  EXPECT_EQ(e->find("MenuMusic"), &first.menu->game_object());
  frames(1);
  EXPECT_EQ(logged("Start Function"), 1);  // the copy never started
  EXPECT_EQ(first.sm->MusicSource, first.menu);
  EXPECT_EQ(prefs().get_int("Music"), 0);
  EXPECT_FALSE(first.music->is_on);
  EXPECT_EQ(first.root->scene(), &e->persistent_scene());
}

TEST_F(SoundsTest, AReferenceIntoTheFirstSceneIsClearedByTheEngineWhenItUnloads) {
  // The registry tells the engine about the component types. It is a local while the fixture's
  // engine lives on after the test body, so the engine is given null again at the end.
  engine::ComponentRegistry registry;
  engine::register_platform_components(registry);
  registry.add<SoundsManager>("SoundsManager");
  e->set_registry(&registry);
  Manager& m = start("MainMenu", {.foreignToggle = true});
  GameObject* stray = e->find("StrayToggle");
  ASSERT_NE(stray, nullptr);
  EXPECT_EQ(m.sm->MusicToggle, stray->get_component<engine::Toggle>());  // kept while it lives
  ASSERT_TRUE(e->load_scene_now("Gameplay"));
  // Clearing matters because the manager outlives the stray toggle and would otherwise keep a
  // pointer to a destroyed object.
  EXPECT_EQ(m.sm->MusicToggle, nullptr);
  EXPECT_EQ(m.sm->SoundToggle, m.sound);  // under the manager: survives with it
  m.sm->Play_Sound(SoundsLocation::GamePlayMusic);
  EXPECT_TRUE(m.game->audible());
  e->set_registry(nullptr);
}

TEST_F(SoundsTest, AMissingToggleDoesNotStopTheOtherSettingsFromApplying) {
  // The scene is loaded by hand instead of through start(), since the toggle has to be taken away
  // before the first frame applies the settings.
  store(0, 0, 1);
  with_manager["MainMenu"] = {};
  ASSERT_TRUE(e->load_scene_now("MainMenu"));
  Manager& m = built.front();
  m.sm->MusicToggle = nullptr;
  // With notification the toggle would still call the manager's operation and overwrite the stored
  // "Music" 0 that this test relies on.
  m.music->set_is_on_without_notify(true);
  frames(1);
  EXPECT_FALSE(m.menu->is_playing());
  EXPECT_EQ(listener().volume(), 0.0f);  // "Sound" 0 still honoured
  EXPECT_FALSE(m.sound->is_on);
  EXPECT_TRUE(m.vibration->is_on);
  EXPECT_TRUE(m.music->is_on);  // no longer the manager's: left alone
}

TEST_F(SoundsTest, BackgroundSoundHolderKeepsOneInstance) {
  // No frame is stepped here: the first holder moves to the persistent scene, and the second
  // destroys its object, as soon as each component is added.
  GameObject& a = e->create_object("BgSound");
  auto& first = a.add_component<BgSoundController>();
  GameObject& b = e->create_object("BgSound");
  b.add_component<BgSoundController>();
  EXPECT_EQ(BgSoundController::Instance(), &first);
  EXPECT_EQ(a.scene(), &e->persistent_scene());
  EXPECT_TRUE(b.destroyed());
  ASSERT_TRUE(e->load_scene_now("Gameplay"));
  EXPECT_FALSE(a.destroyed());
  EXPECT_EQ(BgSoundController::Instance(), &first);
}

// ---- the settings panel --------------------------------------------------------------------

TEST_F(SoundsTest, SettingsPanelOpensFromTheMenuAndRestoresIt) {
  Manager& m = start();
  ASSERT_EQ(MainMenu::instance, menu);
  menu->setting();
  EXPECT_TRUE(m.canvas->enabled());
  EXPECT_TRUE(m.settings->active_self());
  EXPECT_TRUE(m.button->is_playing());
  EXPECT_TRUE(m.button->ignore_listener_pause);
  // Opening the panel hides entries 2 and 3 but leaves entry 1 shown; OK must bring the same two
  // back along with the menu entries.
  EXPECT_FALSE(quitEntries[2]->active_self());
  EXPECT_FALSE(quitEntries[3]->active_self());
  EXPECT_TRUE(quitEntries[1]->active_self());
  for (GameObject* o : menuEntries) EXPECT_FALSE(o->active_self()) << o->name();

  frames(4);  // the click has ended
  // The listener is paused by hand so that OK has something to lift. As the first click has run
  // out by now, a playing button source below means a second click.
  listener().set_paused(true);
  m.sm->SettingsPanelOk();
  EXPECT_FALSE(m.button->ignore_listener_pause);
  EXPECT_TRUE(m.button->is_playing());
  EXPECT_FALSE(m.settings->active_self());
  EXPECT_TRUE(quitEntries[2]->active_self());
  EXPECT_TRUE(quitEntries[3]->active_self());
  EXPECT_FALSE(listener().paused());
  for (GameObject* o : menuEntries) EXPECT_TRUE(o->active_self()) << o->name();
}

// The panel lives on across a scene load (opened while a tapped vehicle's load was under
// way): its OK then closes it and lets the sound go on, with no menu to restore, no error.
TEST_F(SoundsTest, SettingsPanelOkWithoutAMenuJustClosesIt) {
  // A menu is built only for "MainMenu", so MainMenu::instance is still null from reset() when OK
  // is pressed.
  Manager& m = start("Gameplay");
  m.sm->SettingsPanel();
  listener().set_paused(true);
  const std::size_t mark = e->log().mark();
  // Called by operation name, as a control in the scene would do, so a failure on that path would
  // appear in the log lines checked below.
  e->call_operation(*m.root, "SettingsPanelOk", "test");
  EXPECT_FALSE(m.settings->active_self());
  EXPECT_FALSE(listener().paused());
  EXPECT_TRUE(e->log().lines_since(mark).empty());
}

// No panel to open: the menu stays as it is rather than going blank.
TEST_F(SoundsTest, MenuSettingsButtonWithoutASoundManagerHidesNothing) {
  // with_manager is empty here, so the menu is built alone and SoundsManager::instance stays null.
  ASSERT_TRUE(e->load_scene_now("MainMenu"));
  frames(1);
  // The state before the press is recorded instead of assumed, so the test asks only that pressing
  // changes nothing.
  const bool quit_shown = quitEntries[2]->active_self();
  menu->setting();
  EXPECT_EQ(quitEntries[2]->active_self(), quit_shown);
  EXPECT_EQ(quitEntries[3]->active_self(), quit_shown);
  for (GameObject* o : menuEntries) EXPECT_TRUE(o->active_self()) << o->name();
}

}  // namespace
