// The player's sound: the mixer's output rendered into a buffer for a few frames, over small
// scenes made in code.

#include "app/player/audio/mixer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/player/audio/synth.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/services.hpp"

namespace {

using engine::GameObject;
using player::audio::kRate;

// The step of the engine, the step of the mixer and the length of the rendered buffer all stand
// for this same sixtieth of a second, so sound and scene keep the same time.
constexpr float kFrame = 1.0f / 60.0f;

class MixerTest : public ::testing::Test {
 protected:
  engine::AudioSource& source(const char* clip, bool loop) {
    GameObject& o = e.create_object(clip);
    auto& s = o.add_component<engine::AudioSource>();
    s.clip = clip;
    s.loop = loop;
    // Three seconds is longer than the short cues last, so a source still says it is playing after
    // its sound has ended. The mixer must not take that as a reason to start the sound again.
    s.length = loop ? 0 : 3;
    return s;
  }
  engine::AudioMixer& levels(float music_db, float sound_db) {
    GameObject& o = e.create_object("Mixer");
    auto& m = o.add_component<engine::AudioMixer>();
    // The levels are in decibels, with 0 as full level. The arguments come in the other order than
    // the entries: music first, then sounds.
    m.parameters = {{"BG_Sound", sound_db}, {"Music", music_db}};
    return m;
  }
  // Plays `frames` frames and returns the energy heard in each.
  std::vector<double> play(int frames, const GameObject* cart = nullptr) {
    std::vector<double> energy;
    std::vector<float> buffer(static_cast<std::size_t>(kRate / 60));
    for (int i = 0; i < frames; ++i) {
      // The order is that of a real frame: the scene moves, the mixer reads what changed, and then
      // the samples are made. Rendering before the update would put a new sound one frame late and
      // break the checks on the first frame.
      e.step(kFrame);
      mixer.update(e, cart, kFrame);
      mixer.render(buffer);
      double sum = 0;
      // The sum of squares is 0 just when all the samples are 0, which lets the tests ask for
      // exact silence.
      for (float s : buffer) sum += static_cast<double>(s * s);
      energy.push_back(sum);
    }
    return energy;
  }
  // Leaves out the frames before from, so a test can look at what remains after a sound should
  // have ended.
  static double total(const std::vector<double>& v, std::size_t from = 0) {
    double sum = 0;
    for (std::size_t i = from; i < v.size(); ++i) sum += v[i];
    return sum;
  }

  engine::Engine e;
  player::audio::Mixer mixer;
};

TEST(Synth, EveryClipOfTheScenesIsMadeAndStaysInRange) {
  // The last name belongs to no known clip. It must still give samples in range, so a scene that
  // names a new sound is heard and does not fail.
  for (const char* name : {"menu_theme", "farm_drive", "click", "play", "swish", "level_complete",
                           "level_fail", "pickup", "something new"}) {
    SCOPED_TRACE(name);
    const player::audio::Clip c = player::audio::synthesise(name);
    ASSERT_FALSE(c.samples.empty());
    float peak = 0;
    for (float s : c.samples) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.0f);
  }
  EXPECT_LT(player::audio::synthesise("click").seconds(), 0.2);
  EXPECT_GT(player::audio::synthesise("level_complete").seconds(), 1.0);
}

TEST_F(MixerTest, ACueIsHeardOnceThenSilence) {
  levels(0, 0);
  engine::AudioSource& click = source("click", false);
  click.play();
  const auto heard = play(30);  // half a second; the click lasts well under 0.1 s
  EXPECT_GT(heard[0], 0.01);
  // From frame 10, a sixth of a second in, the output must be exactly 0 and not merely faint.
  EXPECT_EQ(total(heard, 10), 0.0) << "the click played again";
  EXPECT_TRUE(click.is_playing()) << "the source's own length is longer than its sound";
  // The source never stopped playing in between, so the mixer has to notice the new request itself
  // and not a change of is_playing.
  click.play();  // asked again: heard again
  EXPECT_GT(total(play(5)), 0.01);
}

TEST_F(MixerTest, TheMusicLevelsLowestIsSilenceAndTheSoundsLevelIsItsOwn) {
  engine::AudioMixer& m = levels(-80, 0);
  engine::AudioSource& music = source("menu_theme", true);
  music.play();
  // By the decibel formula alone -80 would leave a ten-thousandth of the amplitude. The lowest
  // level is treated as off, hence exactly 0.
  EXPECT_EQ(total(play(20)), 0.0);
  m.set_float("Music", 0);
  const double full = total(play(20));
  EXPECT_GT(full, 0.01);
  m.set_float("Music", -20);
  const double quieter = total(play(20));
  EXPECT_GT(quieter, 0.0);
  // A tenth of the amplitude is a hundredth of the energy. The limit of a twentieth leaves room
  // for the two stretches of the tune not being equally loud.
  EXPECT_LT(quieter, full / 20) << "-20 dB is a tenth of the amplitude";
  // The sounds' level leaves the music alone.
  m.set_float("BG_Sound", -80);
  EXPECT_GT(total(play(5)), 0.0);
}

TEST_F(MixerTest, TheListenersPauseMutesWhatItHoldsAndItsVolumeScalesAll) {
  levels(0, 0);
  engine::AudioSource& music = source("farm_drive", true);
  engine::AudioSource& click = source("click", false);
  // Lets the click through while the listener is paused. The music has no such mark and stops.
  click.ignore_listener_pause = true;
  music.play();
  EXPECT_GT(total(play(5)), 0.0);

  e.services().listener.set_paused(true);
  EXPECT_EQ(total(play(10)), 0.0) << "music under the pause";
  click.play();  // a button on the pause panel still clicks
  // The music was just shown to be silent under this pause, so what is heard here is the click.
  EXPECT_GT(total(play(5)), 0.0);
  e.services().listener.set_paused(false);
  EXPECT_GT(total(play(5)), 0.0);

  // Comes after the pause is lifted, so the silence that follows is the work of the volume alone.
  e.services().listener.set_volume(0);
  EXPECT_EQ(total(play(10)), 0.0);
}

TEST_F(MixerTest, TheCartsHoovesFollowItsSpeed) {
  levels(0, 0);
  GameObject& cart = e.create_object("Cart");
  EXPECT_EQ(total(play(30, &cart)), 0.0) << "standing still";
  std::vector<double> heard;
  for (int i = 0; i < 60; ++i) {
    // Moves the cart 1.5 units a second, one frame's worth for each pass. The mixer gets no speed,
    // just the cart, so it has to work the speed out from how the position changes between
    // updates.
    cart.set_position({0, 0, static_cast<float>(i) * 1.5f * kFrame});
    heard.push_back(total(play(1, &cart)));
  }
  EXPECT_GT(total(heard, 20), 0.01);
  e.services().listener.set_paused(true);
  // A large move under the pause: the hooves are no AudioSource but must obey the listener all the
  // same.
  cart.set_position({0, 0, 10});
  EXPECT_EQ(total(play(10, &cart)), 0.0);
}

}  // namespace

#include "app/player/session.hpp"

namespace {

TEST(MixerOnTheGame, TheMainMenuPlaysItsTune) {
  player::StartOptions o;
  o.scenes_dir = std::string(FARMCART_SOURCE_DIR) + "/scenes";
  // Keeps the saved settings of whoever runs the test out of it: a music level turned down there
  // would make the menu silent.
  o.prefs_in_memory = true;
  std::string error;
  auto s = player::Session::start(o, error);
  ASSERT_TRUE(s) << error;
  player::audio::Mixer mixer;
  std::vector<float> buffer(static_cast<std::size_t>(kRate / 60));
  double heard = 0;
  for (int i = 0; i < 60; ++i) {
    s->frame(kFrame);
    // Drawn before the mixer runs, as in the player, because the followed object handed to the
    // mixer is asked from the screen.
    s->draw(1280, 720);
    mixer.update(s->engine(), s->screen().followed(), kFrame);
    mixer.render(buffer);
    for (float v : buffer) heard += static_cast<double>(v * v);
  }
  EXPECT_GE(mixer.voices_heard(), 1u) << "no menu music";
  EXPECT_GT(heard, 0.01);
}

}  // namespace

#include "platform/map.hpp"

namespace {

TEST_F(MixerTest, AHealthBarThatShrinksSoundsAHitOnce) {
  levels(0, 0);
  GameObject& bar = e.create_object("healthbar");
  GameObject& rule = e.create_object("Hit Sound");
  // There is no AudioSource here: the rule names the bar, and the mixer makes the hit sound when
  // that object gets smaller.
  rule.add_component<engine::CueOnShrink>().object = &bar;
  // The first frames let the bar's starting size be noted without taking it for a change.
  EXPECT_EQ(total(play(5)), 0.0);
  bar.set_local_scale({0.9f, 1, 1});
  const auto heard = play(30);
  EXPECT_GT(heard[0], 0.01);
  EXPECT_EQ(total(heard, 15), 0.0) << "the hit sounded again";
  bar.set_local_scale({1, 1, 1});  // growing back is no hit
  EXPECT_EQ(total(play(15)), 0.0);
  // A shrink spread over frames, as the game tweens it, is one hit.
  std::vector<double> tweened;
  // Thirty steps from 1 down to 0.9, each about 0.0033 smaller than the one before. Taken one by
  // one they would be thirty hits.
  for (int i = 1; i <= 30; ++i) {
    bar.set_local_scale({1.0f - 0.1f * static_cast<float>(i) / 30, 1, 1});
    tweened.push_back(total(play(1)));
  }
  int onsets = 0;
  // Counts the frames with sound that follow a silent one. The first frame has none before it, so
  // it is counted on its own below.
  for (std::size_t i = 1; i < tweened.size(); ++i) onsets += tweened[i] > 0 && tweened[i - 1] == 0;
  onsets += tweened[0] > 0;
  EXPECT_EQ(onsets, 1);
}

}  // namespace
