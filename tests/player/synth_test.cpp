// The synthesised sounds: every recipe makes a clip in range, a name without one is silence,
// and every clip and mixer level the scene files name exists.

#include "app/player/audio/synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/core/game_setup.hpp"
#include "platform/audio.hpp"
#include "platform/map.hpp"
#include "platform/scene_file.hpp"

namespace {

using player::audio::Clip;
using player::audio::kRate;
using player::audio::synthesise;

// The largest absolute sample, or 0 for an empty clip. A NaN sample is passed over, since
// comparing top with NaN is false and std::max then keeps top, so callers must check for finite
// samples separately.
float peak(const Clip& c) {
  float top = 0;
  for (float s : c.samples) top = std::max(top, std::fabs(s));
  return top;
}

// Walks the recipe list itself, so a newly listed recipe is held to the same limits without a
// change here. The second loop adds lengths in seconds, both ends included, for a few sounds.
TEST(Synth, EveryRecipeMakesAClipInRange) {
  const std::vector<std::string_view> names = player::audio::recipe_names();
  ASSERT_FALSE(names.empty());
  for (std::string_view name : names) {
    SCOPED_TRACE(std::string(name));
    EXPECT_TRUE(player::audio::has_recipe(name));
    const Clip c = synthesise(name);
    ASSERT_FALSE(c.samples.empty());
    EXPECT_GT(peak(c), 0.1f);
    EXPECT_LE(peak(c), 0.7f) << "recipes leave headroom for the mix";
    // Needed beside the peak checks, which a clip with some NaN samples could still pass.
    EXPECT_TRUE(std::all_of(c.samples.begin(), c.samples.end(), [](float s) { return std::isfinite(s); }));
  }
  struct Length {
    const char* name;
    double at_least, at_most;
  };
  for (const Length& l : {Length{"click", 0.01, 0.2}, Length{"level_complete", 1.0, 3.0},
                          Length{"level_fail", 1.0, 3.0}, Length{"farm_ambience", 10, 30}}) {
    SCOPED_TRACE(l.name);
    EXPECT_GE(synthesise(l.name).seconds(), l.at_least);
    EXPECT_LE(synthesise(l.name).seconds(), l.at_most);
  }
}

// The last name differs from farm_ambience only in its capitals, so the lookup must be case
// sensitive. A miss gives an empty clip, which makes a misspelt name silent.
TEST(Synth, ANameWithoutARecipeIsSilenceNotATone) {
  for (const char* name : {"something new", "", "Farm_Ambience"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(player::audio::has_recipe(name));
    EXPECT_TRUE(synthesise(name).samples.empty());
  }
}

TEST(Synth, TheAmbienceLoopsWithoutAClickAtTheSeam) {
  const Clip c = synthesise("farm_ambience");
  ASSERT_GT(c.samples.size(), 2u);
  // The step from the last sample back to the first is no bigger than the ambience's own
  // steps from one sample to the next.
  float largest = 0;
  // Starts at 1 because each sample is compared with the one before it. The largest step found is
  // the yardstick for the jump at the seam.
  for (std::size_t i = 1; i < c.samples.size(); ++i)
    largest = std::max(largest, std::fabs(c.samples[i] - c.samples[i - 1]));
  EXPECT_LE(std::fabs(c.samples.front() - c.samples.back()), largest);
  // It is a soundscape, not silence or a steady tone: its loudness moves over the loop.
  std::vector<double> seconds;
  // Sums the squared samples over whole seconds of kRate samples. A shorter remainder at the end
  // is left out, as it would look like a quiet second and widen the spread by itself.
  for (std::size_t from = 0; from + kRate <= c.samples.size(); from += kRate) {
    double sum = 0;
    for (std::size_t i = from; i < from + kRate; ++i) sum += static_cast<double>(c.samples[i] * c.samples[i]);
    seconds.push_back(sum);
  }
  const auto [low, high] = std::minmax_element(seconds.begin(), seconds.end());
  EXPECT_GT(*low, 0.0);
  // The loudest second must carry over 1.2 times the energy of the quietest. With a quietest
  // second of 50, say, the loudest has to be above 60.
  EXPECT_GT(*high, *low * 1.2);
}

// ---- what the scene files name ------------------------------------------------------------

struct SceneSounds {
  std::vector<std::string> faults;  // "file: ..." one a fault
};

// Finds a field that the scene text sets, or null when the text leaves it out, and callers then
// use the component's default. The pointer goes into c and is good only as long as c is. Entries
// without a field description are skipped.
const engine::SceneValue* written(const engine::ParsedComponent& c, std::string_view field) {
  for (const engine::ParsedField& f : c.fields) {
    if (f.field && f.field->name() == field) return &f.value;
  }
  return nullptr;
}

// Every clip the scene names (an AudioSource's, a CueOnShrink's) needs a recipe, and every
// source's mixer group needs a level that some mixer of the scenes exposes.
SceneSounds check_sounds(const std::vector<engine::ParsedScene>& scenes) {
  SceneSounds out;
  std::set<std::string> levels;
  // The levels of all scenes are gathered before a source is checked, so a source may use a mixer
  // from another scene and the order of the scenes doesn't matter.
  for (const engine::ParsedScene& scene : scenes) {
    for (const engine::ParsedObject& o : scene.objects()) {
      for (const engine::ParsedComponent& c : o.components) {
        if (c.type->name() != "AudioMixer") continue;
        if (const engine::SceneValue* v = written(c, "parameters")) {
          // Each parameter is a tuple whose first item is the level's name: ("Music", 0) adds
          // "Music". The number isn't used, and an empty tuple is passed over.
          for (const engine::SceneValue& p : v->items) {
            if (!p.items.empty()) levels.insert(p.items.front().text);
          }
        }
      }
    }
  }
  for (const engine::ParsedScene& scene : scenes) {
    for (const engine::ParsedObject& o : scene.objects()) {
      for (const engine::ParsedComponent& c : o.components) {
        const std::string& type = c.type->name();
        if (type != "AudioSource" && type != "CueOnShrink") continue;
        // A clip that isn't written falls back to what the component would play: the default of
        // CueOnShrink, or no clip for an AudioSource. An empty name is not a fault.
        const engine::SceneValue* clip = written(c, "clip");
        const std::string name = clip ? clip->text
                                 : type == "CueOnShrink" ? engine::CueOnShrink{}.clip
                                                         : std::string();
        const std::string where = scene.file() + ": object \"" + o.name + "\"";
        if (!name.empty() && !player::audio::has_recipe(name))
          out.faults.push_back(where + ": no sound for the clip \"" + name + "\"");
        // Only an AudioSource has a mixer group to check. It can give two faults, one for its clip
        // and one for its level.
        if (type != "AudioSource") continue;
        const engine::SceneValue* group = written(c, "mixer_group");
        const std::string level = group ? group->text : engine::AudioSource{}.mixer_group;
        if (!levels.contains(level))
          out.faults.push_back(where + ": no mixer exposes the level \"" + level + "\"");
      }
    }
  }
  return out;
}

// Names the texts fixture1.scene, fixture2.scene and so on, which is how they appear in the fault
// texts. A text that doesn't parse fails the test and is left out, so callers check the count
// before they rely on the result.
std::vector<engine::ParsedScene> parse(std::initializer_list<std::string_view> texts) {
  std::vector<engine::ParsedScene> scenes;
  int n = 0;
  for (std::string_view text : texts) {
    std::string error;
    auto s = engine::parse_scene(text, "fixture" + std::to_string(++n) + ".scene",
                                 app::game_registry(), error);
    EXPECT_TRUE(s) << error;
    if (s) scenes.push_back(std::move(*s));
  }
  return scenes;
}

TEST(SceneSounds, AClipWithoutARecipeOrALevelNoMixerHasIsAFault) {
  // Only the first scene has a mixer, so the sources of the second are judged by the levels of the
  // first. Knock and Quiet write no fields and must pass on their defaults. Beep writes no group
  // and is at fault for its clip alone.
  const auto scenes = parse({R"(scene "A"
object "Mixer"
  component AudioMixer
    parameters = [("BG_Sound", 0), ("Music", 0)]
object "Tune"
  component AudioSource
    clip = "menu_theme"
    mixer_group = "Music"
object "Beep"
  component AudioSource
    clip = "no_such_sound"
)",
                             R"(scene "B"
object "Thud"
  component CueOnShrink
    clip = "bump"
object "Knock"
  component CueOnShrink
object "Odd"
  component AudioSource
    clip = "click"
    mixer_group = "Voices"
object "Quiet"
  component AudioSource
)"});
  ASSERT_EQ(scenes.size(), 2u);
  // The whole list is compared, so the order counts too: by scene, then by object as written.
  EXPECT_EQ(check_sounds(scenes).faults,
            (std::vector<std::string>{
                "fixture1.scene: object \"Beep\": no sound for the clip \"no_such_sound\"",
                "fixture2.scene: object \"Thud\": no sound for the clip \"bump\"",
                "fixture2.scene: object \"Odd\": no mixer exposes the level \"Voices\"",
            }));
}

TEST(SceneSounds, EveryClipTheGamesScenesNameHasASound) {
  const std::string dir = std::string(FARMCART_SOURCE_DIR) + "/scenes";
  std::vector<engine::ParsedScene> scenes;
  // The directory gives its files in no fixed order, which is harmless because check_sounds
  // collects the levels of all scenes first.
  for (const auto& item : std::filesystem::directory_iterator(dir)) {
    if (item.path().extension() != ".scene") continue;
    std::string error;
    auto s = engine::read_scene_file(item.path().string(), app::game_registry(), error);
    ASSERT_TRUE(s) << error;
    scenes.push_back(std::move(*s));
  }
  // Guards against passing with nothing checked, as an empty directory would give no faults
  // either.
  ASSERT_GE(scenes.size(), 3u);
  const SceneSounds found = check_sounds(scenes);
  EXPECT_TRUE(found.faults.empty()) << ::testing::PrintToString(found.faults);
}

}  // namespace
