#pragma once
// The game's audio manager: music, sound cues and the sound settings. It survives
// scene loads; a copy in a later scene destroys itself. A reference into a scene that
// unloads is cleared by the engine and reads as missing from then on.

#include <cstdint>
#include <string>

#include "platform/component.hpp"

namespace engine {
class AudioMixer;
class AudioSource;
class GameObject;
class Slider;
class Toggle;
template <class T>
class Fields;
}  // namespace engine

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

class SoundsManager final : public engine::Component {
 public:
  /// The surviving instance; callers test it before use.
  static SoundsManager* instance;

  engine::GameObject* Settings = nullptr;  // the settings panel; its parent carries the canvas
  engine::Slider* SoundsSlider = nullptr;
  engine::Slider* MusicSlider = nullptr;
  engine::AudioMixer* Audio_Mixer = nullptr;  // exposes "BG_Sound" and "Music"
  engine::AudioSource* MainMenuMusic = nullptr;
  engine::AudioSource* GamePlayMusic = nullptr;
  engine::AudioSource* MusicSource = nullptr;  // one of the two above, by scene name
  engine::AudioSource* ButtonSound = nullptr;
  engine::AudioSource* PlayButtonSound = nullptr;
  engine::AudioSource* N_P_ButtonSound = nullptr;
  engine::AudioSource* LevelComplete_DS = nullptr;
  engine::AudioSource* LevelFail_DS = nullptr;
  engine::AudioSource* PickupSound = nullptr;
  engine::Toggle* MusicToggle = nullptr;
  engine::Toggle* SoundToggle = nullptr;
  engine::Toggle* VibrationToggle = nullptr;

  static void describe(engine::Fields<SoundsManager>& f);
  engine::OperationTable operations() const override;

  void awake() override;
  void start() override;
  void on_scene_loaded(const engine::SceneInfo& scene) override;
  void on_destroy() override;

  /// Acts on one cue; values outside the enumeration are ignored.
  void Play_Sound(SoundsLocation Soundss);
  void OnMusicSource(bool IsPlay);
  void PlayVibration();

  // Apply one stored setting (first frame).
  void MusicBehaviour();
  void SoundBehaviour();
  void VibrationBehaviour();

  // Store and apply one setting (the toggles, when changed).
  void MusicController();
  void SoundController();
  void VibrationController();

  // The sliders, when moved, with the slider's value.
  void SetSoundsLevel(float SoundsLevel);
  void SetMusicLevel(float MusicLevel);

  void SettingsPanel();
  void SettingsPanelOk();

 private:
  // Slider bindings: the moved slider's value, as the sliders call them by name.
  void SoundsSliderMoved();
  void MusicSliderMoved();
  void restoreLevels();
};
