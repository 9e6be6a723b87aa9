#pragma once
// The game's audio manager: music, sound cues and the sound settings. It survives
// scene loads; a copy in a later scene destroys itself.

#include <cstdint>

#include "platform/component.hpp"

enum class SoundsLocation : std::int32_t {
  MainMenu = 0,
  GamePlayMusic = 1,
  GamePlayMusic_1 = 2,
  Pause = 3,
  LevelComplete = 4,
  LevelFail = 5,
  pickup = 6,
  ButtonSound = 7,
  PlayBtnSoun = 8,
  N_P_BtnSoun = 9,
  Resume = 10,
};

class SoundsManager : public engine::Component {
 public:
  /// The surviving instance; callers test it before use.
  static SoundsManager* instance;

  void awake() override;
  void on_destroy() override;

  /// Acts on one cue.
  void Play_Sound(SoundsLocation Soundss);
  /// The last cue asked for (kept for tests until the audio is built).
  SoundsLocation last_cue() const { return last_cue_; }
  int cue_count() const { return cue_count_; }

 private:
  SoundsLocation last_cue_ = SoundsLocation::MainMenu;
  int cue_count_ = 0;
};
