// Audio stand-ins: sources (play, pause, resume where stopped, stop, clip ends), the
// listener's volume and pause with each source's exemptions, the mixer's named
// parameters, and how scene files write them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/services.hpp"

namespace {

using engine::AudioMixer;
using engine::AudioSource;
using engine::Engine;
using engine::PlayState;

// Source positions grow by one frame length per step, so the expected values can be worked out by
// counting frames.
class AudioTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.25f;  // exact in binary, so positions compare exactly

  // A length of 0 means a clip without an end: such a source plays on until it is stopped.
  AudioSource& source(const char* name, float length = 0, bool loop = false) {
    auto& s = e.create_object(name).add_component<AudioSource>();
    s.length = length;
    s.loop = loop;
    return s;
  }
  void frames(int n) {
    for (int k = 0; k < n; ++k) e.step(kDt);
  }
  engine::AudioListener& listener() { return e.services().listener; }
  // Looks only at lines written after the mark and only at warnings, so earlier output or another
  // level cannot satisfy the check.
  bool warned(std::size_t mark, const std::string& part) {
    for (const auto& line : e.log().lines_since(mark))
      if (line.level == engine::LogLevel::Warning && line.text.find(part) != std::string::npos)
        return true;
    return false;
  }

  Engine e;
};

TEST_F(AudioTest, PauseKeepsThePlaceAndPlayResumesFromIt) {
  AudioSource& music = source("Music");
  EXPECT_EQ(music.state(), PlayState::Stopped);
  music.play();
  // Four frames of 0.25 make exactly 1.0.
  frames(4);
  EXPECT_TRUE(music.is_playing());
  EXPECT_DOUBLE_EQ(music.position(), 1.0);

  music.pause();
  // As many frames again, but the position must not move while paused.
  frames(4);
  EXPECT_EQ(music.state(), PlayState::Paused);
  EXPECT_FALSE(music.is_playing());
  EXPECT_DOUBLE_EQ(music.position(), 1.0);

  music.play();  // resumes rather than restarting
  frames(2);
  EXPECT_DOUBLE_EQ(music.position(), 1.5);
  // Resuming does not count as a new play; only starting from the beginning does.
  EXPECT_EQ(music.plays(), 1);

  music.pause();
  music.unpause();
  EXPECT_TRUE(music.is_playing());
  EXPECT_DOUBLE_EQ(music.position(), 1.5);

  // Unlike pause, stop gives up the place, so a later play starts from zero.
  music.stop();
  EXPECT_EQ(music.state(), PlayState::Stopped);
  EXPECT_DOUBLE_EQ(music.position(), 0.0);
  music.unpause();  // only a paused source resumes
  music.pause();    // only a playing source pauses
  EXPECT_EQ(music.state(), PlayState::Stopped);
}

// The same call that resumes a paused source restarts one that is already playing: the position
// falls from 0.5 to 0 and the play count rises to 2.
TEST_F(AudioTest, PlayOnAPlayingSourceStartsItAgain) {
  AudioSource& click = source("Click");
  click.play();
  frames(2);
  click.play();
  EXPECT_DOUBLE_EQ(click.position(), 0.0);
  EXPECT_EQ(click.plays(), 2);
}

TEST_F(AudioTest, ClipsEndOrLoopOnRealTime) {
  AudioSource& jingle = source("Jingle", 1.0f);
  AudioSource& theme = source("Theme", 1.0f, true);
  AudioSource& endless = source("Endless");
  e.time().time_scale = 0;  // a frozen game still hears its sounds
  jingle.play();
  theme.play();
  endless.play();
  // At 0.75 the one-second clip is still running. The fourth frame brings it to 1.0, where it ends
  // and its position returns to zero.
  frames(3);
  EXPECT_TRUE(jingle.is_playing());
  frames(1);
  EXPECT_EQ(jingle.state(), PlayState::Stopped);
  EXPECT_DOUBLE_EQ(jingle.position(), 0.0);
  frames(2);
  EXPECT_TRUE(theme.is_playing());
  // Six frames make 1.5 seconds, so the looping clip is half a second into its second round, while
  // the endless one simply reads 1.5.
  EXPECT_DOUBLE_EQ(theme.position(), 0.5);
  EXPECT_TRUE(endless.is_playing());
  EXPECT_DOUBLE_EQ(endless.position(), 1.5);
}

TEST_F(AudioTest, PlayOnAwake) {
  engine::GameObject& o = e.create_object("Hidden");
  // Hidden before the component is added, so that waking is put off until play_on_awake has been
  // set.
  o.set_active(false);
  auto& s = o.add_component<AudioSource>();
  s.play_on_awake = true;
  EXPECT_FALSE(s.is_playing());  // wakes when first shown
  o.set_active(true);
  EXPECT_TRUE(s.is_playing());
}

// A listener pause is not a source pause: the source keeps its playing state but makes no sound
// and gets no further. When the pause ends it carries on without a call to play().
TEST_F(AudioTest, ListenerPauseHoldsAllButExemptSources) {
  AudioSource& music = source("Music");
  AudioSource& button = source("Button");
  button.ignore_listener_pause = true;
  music.play();
  button.play();
  listener().set_paused(true);
  frames(4);
  EXPECT_TRUE(music.is_playing());  // held, not paused
  EXPECT_FALSE(music.audible());
  EXPECT_DOUBLE_EQ(music.position(), 0.0);
  EXPECT_TRUE(button.audible());
  EXPECT_DOUBLE_EQ(button.position(), 1.0);

  // The exemption is read when asked for, not fixed when the listener pauses.
  button.ignore_listener_pause = false;  // losing the exemption holds it at once
  EXPECT_FALSE(button.audible());
  listener().set_paused(false);
  frames(1);
  EXPECT_TRUE(music.audible());
  // One frame's worth: the four frames spent under the pause are not made up.
  EXPECT_DOUBLE_EQ(music.position(), 0.25);
}

// The listener's volume scales each source's own volume unless the source is exempt. With the
// listener at 0, the exempt music keeps its 0.5 and the effect drops to 0.
TEST_F(AudioTest, ListenerVolumeSilencesAllButExemptSources) {
  AudioSource& music = source("Music");
  AudioSource& effect = source("Effect");
  music.ignore_listener_volume = true;
  music.volume = 0.5f;
  music.play();
  effect.play();
  listener().set_volume(0);
  EXPECT_FLOAT_EQ(music.effective_volume(), 0.5f);
  EXPECT_TRUE(music.audible());
  EXPECT_FLOAT_EQ(effect.effective_volume(), 0.0f);
  EXPECT_FALSE(effect.audible());
  // Silence does not stop a source; it plays on unheard and can be heard again once the volume
  // returns.
  EXPECT_TRUE(effect.is_playing());

  listener().set_volume(1);
  EXPECT_TRUE(effect.audible());
  // The source's own volume can silence it as well, even with the listener at full.
  effect.volume = 0;
  EXPECT_FALSE(effect.audible());
}

TEST_F(AudioTest, ListenerVolumeIsClampedToUnitRange) {
  struct Case {
    float in;
    float out;
  };
  // Values outside 0 to 1 go to the nearer end. Not-a-number needs its own care, because
  // comparisons with it are false and an ordinary clamp could let it through; here it becomes
  // silence.
  const Case cases[] = {{0.4f, 0.4f}, {-1.0f, 0.0f}, {2.0f, 1.0f},
                        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                        {std::numeric_limits<float>::infinity(), 1.0f}};
  for (const Case& c : cases) {
    listener().set_volume(c.in);
    EXPECT_FLOAT_EQ(listener().volume(), c.out) << c.in;
  }
}

TEST_F(AudioTest, MixerSetsAndReadsExposedParametersOnly) {
  auto& mixer = e.create_object("Mixer").add_component<AudioMixer>();
  mixer.parameters = {{"BG_Sound", 0.0f}, {"Music", -10.0f}};
  EXPECT_TRUE(mixer.set_float("Music", -35.5f));
  EXPECT_EQ(mixer.get_float("Music"), -35.5f);
  EXPECT_EQ(mixer.get_float("BG_Sound"), 0.0f);

  // Taken before the refused call, so the warning found afterwards must come from it.
  const std::size_t mark = e.log().mark();
  EXPECT_FALSE(mixer.set_float("Master", 3.0f));
  EXPECT_TRUE(warned(mark, "exposes no parameter \"Master\""));
  // An unknown name reads as no value, which keeps it apart from a parameter that stands at 0.
  EXPECT_FALSE(mixer.get_float("Master").has_value());
  // The refused write has not added the name to the list.
  EXPECT_EQ(mixer.parameters.size(), 2u);
}

// ---- scene-file fields ----

class AudioFieldsTest : public ::testing::Test {
 protected:
  // The field names used below are known to the registry only after this registration.
  void SetUp() override { engine::register_platform_components(registry); }
  // Clears the old message first, so error always describes the latest call.
  bool set(engine::Component& c, const char* field, const char* text) {
    error.clear();
    return registry.set_field_text(c, field, text, error);
  }
  engine::ComponentRegistry registry;
  Engine e;
  std::string error;
};

TEST_F(AudioFieldsTest, MixerParametersRoundTrip) {
  auto& mixer = e.create_object("Mixer").add_component<AudioMixer>();
  // Written back in the same form it was read, which lets a saved scene load again unchanged.
  ASSERT_TRUE(set(mixer, "parameters", "[(\"BG_Sound\", 0), (\"Music\", -80.5)]")) << error;
  EXPECT_EQ(registry.get_field_text(mixer, "parameters"),
            "[(\"BG_Sound\", 0), (\"Music\", -80.5)]");
  // Setting the field replaces the whole list, so empty brackets remove what was there.
  ASSERT_TRUE(set(mixer, "parameters", "[]")) << error;
  EXPECT_TRUE(mixer.parameters.empty());
}

TEST_F(AudioFieldsTest, MixerParametersRefusals) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Items are counted from 1 in the messages. A duplicate is reported at its second appearance,
  // hence item 2 in the last row.
  const Case cases[] = {
      {"(\"Music\", 0)", "expected a list"},
      {"[\"Music\"]", "item 1: expected (\"name\", value)"},
      {"[(\"Music\", 0, 1)]", "item 1: expected (\"name\", value)"},
      {"[(\"Music\", loud)]", "item 1: expected a number"},
      {"[(3, 0)]", "item 1: expected text"},
      {"[(\"Music\", 0), (\"Music\", 1)]", "item 2: parameter \"Music\" is listed twice"},
  };
  auto& mixer = e.create_object("Mixer").add_component<AudioMixer>();
  // A known entry to start from, so a list that was cleared or half filled by a refused text would
  // be noticed.
  mixer.parameters = {{"Kept", 1.0f}};
  for (const Case& c : cases) {
    EXPECT_FALSE(set(mixer, "parameters", c.text)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    // Asserted rather than expected, because the next line reads the first element.
    ASSERT_EQ(mixer.parameters.size(), 1u) << c.text;  // a refused value changes nothing
    EXPECT_EQ(mixer.parameters[0].first, "Kept");
  }
}

TEST_F(AudioFieldsTest, SourceFields) {
  auto& s = e.create_object("Source").add_component<AudioSource>();
  // A plain text field takes its value without quotes, unlike the names inside a parameter list.
  ASSERT_TRUE(set(s, "clip", "menu theme")) << error;
  ASSERT_TRUE(set(s, "length", "12.5")) << error;
  ASSERT_TRUE(set(s, "ignore_listener_volume", "true")) << error;
  EXPECT_EQ(s.clip, "menu theme");
  EXPECT_FLOAT_EQ(s.length, 12.5f);
  EXPECT_TRUE(s.ignore_listener_volume);
  // Switches are written as words: "true" was accepted above, but a number is refused.
  EXPECT_FALSE(set(s, "loop", "1"));
}

}  // namespace
