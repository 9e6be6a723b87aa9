// The sound settings as they are heard: the real scenes played through the mixer, with the
// settings a player leaves stored.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/player/audio/mixer.hpp"
#include "app/player/session.hpp"
#include "frontend/SoundsManager.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/ui_controls.hpp"

namespace {

using player::audio::kRate;

constexpr float kFrame = 1.0f / 60.0f;

struct Stored {
  int music = 1, sound = 1;
  std::optional<float> sounds_level;
};

// A player's start with these settings stored by an earlier run.
std::unique_ptr<player::Session> start(const Stored& stored) {
  player::StartOptions o;
  o.scenes_dir = std::string(FARMCART_SOURCE_DIR) + "/scenes";
  o.prefs_in_memory = true;
  std::string error;
  auto s = player::Session::start(o, error);
  EXPECT_TRUE(s) << error;
  if (!s) return s;
  engine::Prefs& prefs = s->engine().prefs();
  prefs.set_int("FirstTime", 1);
  prefs.set_int("Music", stored.music);
  prefs.set_int("Sound", stored.sound);
  if (stored.sounds_level) prefs.set_float("G_Sound", *stored.sounds_level);
  return s;
}

// Plays a frame and returns the energy heard in it.
double heard(player::Session& s, player::audio::Mixer& mixer) {
  std::vector<float> buffer(static_cast<std::size_t>(kRate / 60));
  s.frame(kFrame);
  mixer.update(s.engine(), nullptr, kFrame);
  mixer.render(buffer);
  double sum = 0;
  for (float v : buffer) sum += static_cast<double>(v * v);
  return sum;
}

TEST(SoundSettings, MusicOffSilencesTheMusicAndSoundOffTheSounds) {
  struct Case {
    int music, sound;
    std::size_t voices;  // the menu's tune and the farm's ambience
  };
  for (const Case& c : {Case{1, 1, 2}, Case{0, 1, 1}, Case{1, 0, 1}, Case{0, 0, 0}}) {
    SCOPED_TRACE("Music " + std::to_string(c.music) + ", Sound " + std::to_string(c.sound));
    auto s = start({c.music, c.sound, {}});
    ASSERT_TRUE(s);
    player::audio::Mixer mixer;
    double energy = 0;
    for (int i = 0; i < 60; ++i) energy += heard(*s, mixer);
    EXPECT_EQ(mixer.voices_heard(), c.voices);
    if (c.voices == 0) {
      EXPECT_EQ(energy, 0.0) << "a sound with music and sounds off";
    }
    // The music cues of a level, and a pause and resume, keep music off.
    ASSERT_TRUE(SoundsManager::instance);
    for (SoundsLocation cue : {SoundsLocation::MainMenu, SoundsLocation::GamePlayMusic,
                               SoundsLocation::Pause, SoundsLocation::Resume}) {
      SoundsManager::instance->Play_Sound(cue);
    }
    for (int i = 0; i < 10; ++i) heard(*s, mixer);
    EXPECT_EQ(mixer.voices_heard(), c.voices);
  }
}

// After a restart with the sounds' level stored at half, the slider dragged to the top
// reaches the farm's ambience, already playing, within a frame: the same start played twice,
// the second time with the drag.
TEST(SoundSettings, AStoredLevelMovedAfterARestartReachesWhatPlays) {
  const Stored stored{0, 1, -40.0f};  // music off: the ambience alone
  const auto play = [&](bool drag) {
    std::vector<double> energy;
    auto s = start(stored);
    if (!s) return energy;
    player::audio::Mixer mixer;
    for (int frame = 0; frame < 90; ++frame) {
      if (frame == 30 && drag) {
        engine::Slider* slider = SoundsManager::instance ? SoundsManager::instance->SoundsSlider : nullptr;
        EXPECT_TRUE(slider);
        if (!slider) return energy;
        EXPECT_EQ(slider->value, -40.0f) << "the stored level is restored";
        slider->set_value(0);  // as the player's drag does: the slider runs its binding
      }
      energy.push_back(heard(*s, mixer));
    }
    return energy;
  };
  const std::vector<double> still = play(false), dragged = play(true);
  ASSERT_EQ(still.size(), 90u);
  ASSERT_EQ(dragged.size(), 90u);
  ASSERT_GT(still[20], 0.0);
  for (std::size_t frame = 0; frame < 30; ++frame) ASSERT_EQ(still[frame], dragged[frame]) << frame;
  for (std::size_t frame = 32; frame < 90; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_NEAR(dragged[frame] / still[frame], 16.0, 0.2) << "half the slider is a quarter of the gain";
  }
}

}  // namespace
