// The player's sound: the mixer's output rendered into a buffer for a few frames, over small
// scenes made in code.

#include "app/player/audio/mixer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/player/audio/limiter.hpp"
#include "app/player/audio/synth.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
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
    s.length = loop ? 0 : 3;
    if (loop) s.mixer_group = "Music";
    return s;
  }
  engine::AudioMixer& levels(float music, float sounds) {
    GameObject& o = e.create_object("Mixer");
    auto& m = o.add_component<engine::AudioMixer>();
    m.parameters = {{"BG_Sound", sounds}, {"Music", music}};
    return m;
  }
  // Plays `frames` frames and returns the energy heard in each.
  std::vector<double> play(int frames, const GameObject* cart = nullptr) {
    std::vector<double> energy;
    std::vector<float> buffer(static_cast<std::size_t>(kRate / 60));
    for (int i = 0; i < frames; ++i) {
      e.step(kFrame);
      mixer.update(e, cart, kFrame);
      mixer.render(buffer);
      double sum = 0;
      for (float s : buffer) sum += static_cast<double>(s * s);
      energy.push_back(sum);
    }
    return energy;
  }
  static double total(const std::vector<double>& v, std::size_t from = 0) {
    double sum = 0;
    for (std::size_t i = from; i < v.size(); ++i) sum += v[i];
    return sum;
  }

  engine::Engine e;
  player::audio::Mixer mixer;
};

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

TEST_F(MixerTest, EachSourceFollowsTheLevelOfItsGroup) {
  engine::AudioMixer& m = levels(-80, 0);
  engine::AudioSource& music = source("menu_theme", true);
  engine::AudioSource& ambience = source("farm_ambience", true);
  ambience.mixer_group = "BG_Sound";  // a loop, but a sound: the sounds' slider has it
  music.play();
  ambience.play();
  play(2);  // the level's ramp and the limiter's few milliseconds
  EXPECT_EQ(mixer.voices_heard(), 1u) << "the music at its lowest level";
  m.set_float("BG_Sound", -80);
  play(2);
  EXPECT_EQ(total(play(20)), 0.0) << "both levels at their lowest";
  m.set_float("Music", 0);
  play(2);
  EXPECT_EQ(mixer.voices_heard(), 1u) << "the ambience stays with the sounds' level";
  EXPECT_GT(total(play(5)), 0.0);
}

// Where the slider stands, and how much quieter than its top it is heard (the same stretch of
// sound at each level).
TEST_F(MixerTest, ASliderFollowsLoudnessAsItIsHeard) {
  engine::AudioMixer& m = levels(0, 0);
  engine::AudioSource& music = source("menu_theme", true);
  const auto heard_at = [&](float level) {
    m.set_float("Music", level);
    music.stop();
    play(3);  // the limiter's delay empties
    music.play();
    return total(play(60));
  };
  const double full = heard_at(0);
  ASSERT_GT(full, 0.0);
  struct Case {
    float level;  // -80 (off) to 0 (full), as the slider gives it
    double db;    // heard, against the top of the slider
  };
  for (const Case& c : {Case{-20, -5.0}, Case{-40, -12.0}, Case{-60, -24.1}, Case{-70, -36.1}}) {
    SCOPED_TRACE(c.level);
    EXPECT_NEAR(10 * std::log10(heard_at(c.level) / full), c.db, 0.2);
  }
  EXPECT_EQ(heard_at(-80), 0.0);
  EXPECT_EQ(heard_at(-200), 0.0);
  EXPECT_NEAR(heard_at(12), full, full * 1e-6) << "above the top is the top";
}

// A level moved while a loop plays reaches it within a frame: two mixers over two engines in
// step, one of them moved.
TEST(MixerLevels, AMovedLevelReachesAPlayingSoundAtOnce) {
  struct Side {
    engine::Engine e;
    player::audio::Mixer mixer;
    engine::AudioMixer* levels = nullptr;
    std::vector<double> heard;
  };
  Side still, moved;
  for (Side* side : {&still, &moved}) {
    auto& m = side->e.create_object("Mixer").add_component<engine::AudioMixer>();
    m.parameters = {{"BG_Sound", -40}, {"Music", 0}};
    side->levels = &m;
    auto& s = side->e.create_object("BgSound").add_component<engine::AudioSource>();
    s.clip = "farm_ambience";
    s.loop = true;
    s.length = 60;
    s.play();
  }
  std::vector<float> buffer(static_cast<std::size_t>(kRate / 60));
  for (int frame = 0; frame < 90; ++frame) {
    if (frame == 30) moved.levels->set_float("BG_Sound", 0);
    for (Side* side : {&still, &moved}) {
      side->e.step(kFrame);
      side->mixer.update(side->e, nullptr, kFrame);
      side->mixer.render(buffer);
      double sum = 0;
      for (float v : buffer) sum += static_cast<double>(v * v);
      side->heard.push_back(sum);
    }
  }
  for (std::size_t frame = 0; frame < 30; ++frame) ASSERT_EQ(moved.heard[frame], still.heard[frame]);
  // The frame of the move ramps up; from the next on, the whole step: (1 / 0.25)^2 in energy.
  EXPECT_GT(moved.heard[30], still.heard[30] * 2);
  for (std::size_t frame = 32; frame < 90; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_NEAR(moved.heard[frame] / still.heard[frame], 16.0, 0.1);
  }
}

TEST_F(MixerTest, EveryCueAtOnceAtFullLevelStaysUnderFullScale) {
  levels(0, 0);
  std::vector<engine::AudioSource*> all;
  for (const char* clip : {"level_complete", "level_fail", "pickup", "click", "play", "swish", "hit"})
    all.push_back(&source(clip, false));
  for (const char* clip : {"menu_theme", "farm_drive", "farm_ambience"}) all.push_back(&source(clip, true));
  std::vector<float> buffer(static_cast<std::size_t>(kRate / 60));
  float top = 0;
  double energy = 0;
  for (int frame = 0; frame < 240; ++frame) {
    if (frame % 20 == 0) {
      for (engine::AudioSource* s : all) s->play();
    }
    e.step(kFrame);
    mixer.update(e, nullptr, kFrame);
    mixer.render(buffer);
    for (float v : buffer) {
      top = std::max(top, std::fabs(v));
      energy += static_cast<double>(v * v);
    }
  }
  EXPECT_LE(top, player::audio::Limiter::kCeiling + 1e-6f) << "a clipped peak";
  EXPECT_GT(top, 0.5f) << "the limiter holds peaks, it does not silence the mix";
  EXPECT_GT(energy, 1.0);
}

TEST_F(MixerTest, AClipWithoutASoundIsSilentAndLoggedOnce) {
  levels(0, 0);
  const std::size_t mark = e.log().mark();
  engine::AudioSource& a = source("no_such_sound", true);
  engine::AudioSource& b = source("no_such_sound", false);
  a.play();
  b.play();
  EXPECT_EQ(total(play(30)), 0.0);
  b.play();
  EXPECT_EQ(total(play(5)), 0.0);
  std::vector<std::string> lines;
  for (const engine::LogLine& l : e.log().lines_since(mark)) lines.emplace_back(l.text);
  EXPECT_EQ(lines, std::vector<std::string>{"audio: no sound for the clip \"no_such_sound\""});
}

TEST_F(MixerTest, TheListenersPauseMutesWhatItHoldsAndItsVolumeScalesAll) {
  levels(0, 0);
  engine::AudioSource& music = source("farm_drive", true);
  engine::AudioSource& click = source("click", false);
  click.ignore_listener_pause = true;
  music.play();
  EXPECT_GT(total(play(5)), 0.0);

  e.services().listener.set_paused(true);
  play(1);  // the limiter's few milliseconds still to come out
  EXPECT_EQ(total(play(10)), 0.0) << "music under the pause";
  click.play();  // a button on the pause panel still clicks
  EXPECT_GT(total(play(5)), 0.0);
  e.services().listener.set_paused(false);
  EXPECT_GT(total(play(5)), 0.0);

  e.services().listener.set_volume(0);
  play(2);  // ramps down
  EXPECT_EQ(total(play(10)), 0.0);
}

TEST_F(MixerTest, TheCartsHoovesFollowItsSpeed) {
  levels(0, 0);
  GameObject& cart = e.create_object("Cart");
  EXPECT_EQ(total(play(30, &cart)), 0.0) << "standing still";
  std::vector<double> heard;
  for (int i = 0; i < 60; ++i) {
    cart.set_position({0, 0, static_cast<float>(i) * 1.5f * kFrame});
    heard.push_back(total(play(1, &cart)));
  }
  EXPECT_GT(total(heard, 20), 0.01);
  e.services().listener.set_paused(true);
  cart.set_position({0, 0, 10});
  play(1, &cart);  // the limiter's few milliseconds still to come out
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
