#pragma once
// The game as the browser page plays it: the desktop player's session (the same engine set-up,
// input and draw list), stepped at a fixed 60 steps a second by the page's frame loop, its
// draw list packed into flat buffers for the page's canvas painter, and its sound from the
// player's mixer handed to Web Audio. No SDL: the page does the window's jobs.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/player/audio/mixer.hpp"
#include "app/player/session.hpp"

namespace web {

/// One packed draw command: 32 four-byte words (floats, colours as RGBA bytes).
inline constexpr std::size_t kCommandWords = 32;
/// Words before the first command.
inline constexpr std::size_t kHeaderWords = 8;

class WebGame {
 public:
  static constexpr double kStep = player::StepClock::kStep;

  /// Sets the game up from `scenes_dir`, keeping its preferences in `prefs_path` (empty: in
  /// memory). Null with `error` when the scenes are refused.
  static std::unique_ptr<WebGame> start(const std::string& scenes_dir, const std::string& prefs_path,
                                        int level, std::string& error);

  /// A display frame `real_seconds` after the last: the whole steps that time holds (the
  /// desktop window's StepClock), each played as the window plays one. Returns them.
  int frame(double real_seconds);
  /// Plays `steps` steps of kStep, as the desktop window plays a step each.
  void step(int steps);
  /// Packs what the player sees on a `width` x `height` canvas (device pixels).
  void draw(int width, int height);
  const std::vector<std::uint32_t>& commands() const { return packed_; }
  /// Texts first seen in the last draw: per text its id, its length, then its bytes.
  const std::vector<std::uint8_t>& new_texts() const { return new_texts_; }

  void pointer(int phase, std::int64_t id, float x, float y);
  void key(int key, bool down);
  /// Typed text for the name field in view; returns the characters taken.
  std::size_t text(const std::string& utf8);
  void erase();
  void release_all();
  /// The page goes out of sight: presses the level's pause button where a finger could and
  /// lets its dialog slide in, so the game comes back paused. False when nothing was paused.
  bool pause_for_hide();

  /// The name field in view: its rect on the last drawn screen and its text; false when none.
  bool field(float rect[4], std::string& text) const;

  /// Mixes `count` samples (player::audio::kRate a second) into audio().
  void mix(std::size_t count);
  const std::vector<float>& audio() const { return audio_; }

  bool quit_requested();
  engine::Engine& engine() { return session_->engine(); }
  const player::DrawList& screen() const { return session_->screen(); }

 private:
  std::uint32_t text_id(const std::string& text);

  std::unique_ptr<player::Session> session_;
  player::audio::Mixer mixer_;
  player::StepClock clock_;
  std::vector<std::uint32_t> packed_;
  std::vector<std::uint8_t> new_texts_;
  std::unordered_map<std::string, std::uint32_t> text_ids_;
  std::uint32_t next_text_id_ = 1;
  std::vector<float> audio_;
};

}  // namespace web
