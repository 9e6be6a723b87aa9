#pragma once
// One game being played: the engine set up from the scene files as the runner does, the
// start state the options ask for, the player's input, and the draw list of what is seen.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/player/ad_standins.hpp"
#include "app/screen/draw_list.hpp"
#include "app/player/input.hpp"

namespace engine {
class Engine;
}

namespace player {

// The window paints the screen model; its types read here as the window's own.
using namespace screen;

struct StartOptions {
  std::string scenes_dir = FARMCART_DEFAULT_SCENES;
  /// Preferences file; empty: the player's default file (or memory when prefs_in_memory).
  std::string prefs_path;
  bool prefs_in_memory = false;
  /// The analytics events sent are appended here as JSON lines; empty: kept in memory only.
  std::string analytics_path;
  std::uint64_t seed = 1;
  /// 0: build index 0, as a player starts; N: level N, as the level selection starts it.
  int level = 0;
  /// Non-empty: start at this scene of the build list instead.
  std::string scene;
  /// The developer panels are offered (the garage's ad test).
  bool developer = false;
};

class Session {
 public:
  /// Sets the game up and loads its first scene. Null with `error` (one line) when the
  /// build list or the first scene is refused.
  static std::unique_ptr<Session> start(const StartOptions& options, std::string& error);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  engine::Engine& engine() { return *engine_; }
  Input& input() { return input_; }

  /// Runs one frame of `real_seconds`; a stall longer than the engine's longest frame counts
  /// as that longest frame.
  void frame(float real_seconds);
  /// Plays `seconds` in frames of `frame_time`; before each frame, the events of `keys` due
  /// by then (on the played() clock) go to the input.
  void play(double seconds, float frame_time, KeyReplay* keys = nullptr);
  /// Real seconds played so far.
  double played() const { return played_; }

  /// The end of a run: the last save of the preferences (when something changed) and the
  /// analytics file. False with one line in `error` when the save failed or analytics events
  /// were lost: the run is then an error exit.
  bool finish(std::string& error);

  /// What the player sees now on a `width` x `height` screen (also the screen the input uses).
  const DrawList& draw(int width, int height);
  const DrawList& screen() const { return screen_; }

 private:
  Session() = default;

  // Declared before the engine: the engine's scene-unload listener reaches it.
  Input input_;
  std::unique_ptr<engine::StateTable> state_;
  DrawListBuilder builder_;
  AdStandins ads_;
  DrawList screen_;
  std::unique_ptr<engine::Engine> engine_;
  double played_ = 0;
  // A scene loaded and not yet through its first frame: its objects stand as the file authors
  // them, before the scene's own start has placed, hidden and shown them.
  bool fresh_scene_ = true;
  // A vibration request shows as a short shake of the world.
  int vibrations_seen_ = 0;
  double shake_until_ = 0;
};

/// The game steps 60 times a second whatever the display's rate: its per-frame turns and
/// speed steps assume it. A display frame takes the whole steps its real time holds and
/// carries the rest; a stall counts as at most the engine's longest frame (1/3 s).
class StepClock {
 public:
  static constexpr double kStep = 1.0 / 60.0;
  /// Steps due after `real_seconds` more of real time (0 on a fast display's frame between two).
  int steps_for(double real_seconds);

 private:
  double carry_ = 0;
};

/// A dark screen with `text` in its middle: what the window shows before it closes on an
/// error (a failed last save).
DrawList closing_notice(int width, int height, std::string_view text);

/// Starts level `level` (1 to 8) through the game state and the gameplay scene.
bool start_level(engine::Engine& engine, int level, std::string& error);

}  // namespace player
