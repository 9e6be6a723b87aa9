/*
 * Keeps one audio manager alive across scenes and plays cues and applies settings through it.
 * awake settles which instance survives, start applies the stored settings, and on_scene_loaded
 * afterwards switches the current music and stops the other track. Cues and the music toggle act
 * on MusicSource, so it has to follow the scene. Music is silenced by pausing its source and other
 * sounds by the listener's volume, which is why the music source is made to ignore that volume.
 */
#include "frontend/SoundsManager.hpp"

#include "frontend/MainMenu.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/registry.hpp"
#include "platform/render.hpp"
#include "platform/services.hpp"
#include "platform/ui_controls.hpp"

using engine::AudioSource;
using engine::must;

SoundsManager* SoundsManager::instance = nullptr;

namespace {

// Cues never fail: a source the scene left unset is skipped.
void play(AudioSource* source) {
  if (source) source->play();
}

// An exempt source can still be heard while the listener is paused.
void exemptFromPause(AudioSource* source, bool exempt) {
  if (source) source->ignore_listener_pause = exempt;
}

// Switching sound off sets the listener's volume to 0; an exempt source plays on, which keeps the
// music setting independent of the sound setting.
void exemptFromVolume(AudioSource* source) {
  if (source) source->ignore_listener_volume = true;
}

// A toggle the scene left unset (or whose scene has gone) only loses its mirror of the
// setting: the setting itself still applies, and so do the others.
void mirror(engine::Toggle* toggle, bool on) {
  if (toggle) toggle->set_is_on_without_notify(on);
}

// An index past the end becomes null, so must treats a short list and an unset entry alike.
engine::GameObject& entry(const std::vector<engine::GameObject*>& list, std::size_t index,
                          const char* what) {
  return must(index < list.size() ? list[index] : nullptr, what);
}

}  // namespace

void SoundsManager::describe(engine::Fields<SoundsManager>& f) {
  f.field("Settings", &SoundsManager::Settings)
      .field("SoundsSlider", &SoundsManager::SoundsSlider)
      .field("MusicSlider", &SoundsManager::MusicSlider)
      .field("Audio_Mixer", &SoundsManager::Audio_Mixer)
      .field("MainMenuMusic", &SoundsManager::MainMenuMusic)
      .field("GamePlayMusic", &SoundsManager::GamePlayMusic)
      .field("MusicSource", &SoundsManager::MusicSource)
      .field("ButtonSound", &SoundsManager::ButtonSound)
      .field("PlayButtonSound", &SoundsManager::PlayButtonSound)
      .field("N_P_ButtonSound", &SoundsManager::N_P_ButtonSound)
      .field("LevelComplete_DS", &SoundsManager::LevelComplete_DS)
      .field("LevelFail_DS", &SoundsManager::LevelFail_DS)
      .field("PickupSound", &SoundsManager::PickupSound)
      .field("MusicToggle", &SoundsManager::MusicToggle)
      .field("SoundToggle", &SoundsManager::SoundToggle)
      .field("VibrationToggle", &SoundsManager::VibrationToggle);
}

engine::OperationTable SoundsManager::operations() const {
  // The two slider entries carry the names of the public setters but lead to the private handlers,
  // which fetch the value themselves.
  static constexpr engine::Operation ops[] = {
      ENGINE_OP(SoundsManager, PlayVibration),
      ENGINE_OP(SoundsManager, MusicBehaviour),
      ENGINE_OP(SoundsManager, SoundBehaviour),
      ENGINE_OP(SoundsManager, VibrationBehaviour),
      ENGINE_OP(SoundsManager, MusicController),
      ENGINE_OP(SoundsManager, SoundController),
      ENGINE_OP(SoundsManager, VibrationController),
      engine::op<&SoundsManager::SoundsSliderMoved>("SetSoundsLevel"),
      engine::op<&SoundsManager::MusicSliderMoved>("SetMusicLevel"),
      ENGINE_OP(SoundsManager, SettingsPanel),
      ENGINE_OP(SoundsManager, SettingsPanelOk),
  };
  return ops;
}

// ---- lifetime ------------------------------------------------------------------------------

void SoundsManager::awake() {
  engine().dont_destroy_on_load(game_object());
  if (instance && instance != this) {
    // At once, so the copy neither starts nor hears the scene load.
    engine().destroy_immediate(game_object());
    // Going on would point instance at the copy that was just destroyed.
    return;
  }
  instance = this;
}

void SoundsManager::on_destroy() {
  // The end of a copy must not clear the survivor's pointer.
  if (instance == this) instance = nullptr;
}

void SoundsManager::start() {
  const std::string& scene = engine().active_scene().name;
  engine().log().info("Start Function   " + scene);
  // Any other scene name leaves MusicSource as the scene's own data set it.
  if (scene == "Splash" || scene == "MainMenu") {
    MusicSource = MainMenuMusic;
  } else if (scene == "Gameplay") {
    MusicSource = GamePlayMusic;
  }
  exemptFromPause(ButtonSound, false);
  exemptFromVolume(MusicSource);
  engine::Prefs& prefs = engine().prefs();
  // The defaults are written while FirstTime still reads 0. Setting it to 1 keeps later starts
  // from overwriting what the player has chosen since.
  if (prefs.get_int("FirstTime") == 0) {
    prefs.set_int("Music", 1);
    prefs.set_int("Sound", 1);
    prefs.set_int("Vibration", 1);
    prefs.set_int("FirstTime", 1);
  }
  restoreLevels();
  // These read the stored settings and act on MusicSource, so the source and the first-run
  // defaults must be in place by now.
  MusicBehaviour();
  SoundBehaviour();
  VibrationBehaviour();
}

// Repeats the scene-dependent part of start for later scenes, because the surviving manager does
// not start again. A scene with another name keeps the current source and stops nothing.
void SoundsManager::on_scene_loaded(const engine::SceneInfo& scene) {
  // The new music is started by the scene's controller with its cue, not here.
  if (scene.name == "MainMenu") {
    MusicSource = MainMenuMusic;
    if (GamePlayMusic) GamePlayMusic->stop();
  } else if (scene.name == "Gameplay") {
    MusicSource = GamePlayMusic;
    if (MainMenuMusic) MainMenuMusic->stop();
  }
  // Takes back an exemption that a pause or result cue left on the button sound, then exempts the
  // source that is current now.
  exemptFromPause(ButtonSound, false);
  exemptFromVolume(MusicSource);
}

// ---- cues ----------------------------------------------------------------------------------

void SoundsManager::Play_Sound(SoundsLocation Soundss) {
  engine::AudioListener& listener = engine().services().listener;
  switch (Soundss) {
    case SoundsLocation::MainMenu:
    case SoundsLocation::GamePlayMusic:
      OnMusicSource(true);
      break;
    case SoundsLocation::GamePlayMusic_1:
      break;
    case SoundsLocation::Pause:
      // The music source is paused in its own right as well as through the listener. Resume undoes
      // both, but plays the music only when its setting is 1.
      OnMusicSource(false);
      exemptFromPause(ButtonSound, true);  // buttons still click on the pause dialog
      listener.set_paused(true);
      break;
    case SoundsLocation::LevelComplete:
    case SoundsLocation::LevelFail:
      // The result sound can be heard because only the music is paused here, not the listener. The
      // button exemption matters if the listener is paused later.
      play(Soundss == SoundsLocation::LevelComplete ? LevelComplete_DS : LevelFail_DS);
      exemptFromPause(ButtonSound, true);
      OnMusicSource(false);
      PlayVibration();
      break;
    case SoundsLocation::pickup:
      play(PickupSound);
      break;
    case SoundsLocation::ButtonSound:
      play(ButtonSound);
      break;
    case SoundsLocation::PlayBtnSoun:
      play(PlayButtonSound);
      break;
    case SoundsLocation::N_P_BtnSoun:
      play(N_P_ButtonSound);
      break;
    case SoundsLocation::Resume:
      exemptFromPause(ButtonSound, false);
      OnMusicSource(true);
      listener.set_paused(false);
      break;
  }
}

// A request to pause is obeyed whatever the setting, a request to play only when the setting is 1.
// With the setting at 0 a request to play ends in a pause; with any other value, such as 2, it
// changes nothing.
void SoundsManager::OnMusicSource(bool IsPlay) {
  if (!MusicSource) return;
  const int music = engine().prefs().get_int("Music");
  if (music == 1 && IsPlay) {
    MusicSource->play();
  } else if (!IsPlay) {
    MusicSource->pause();
  }
  if (music == 0) MusicSource->pause();  // silent whatever was asked
}

void SoundsManager::PlayVibration() {
  engine::Services& services = engine().services();
  // Both the stored setting and Android are needed; otherwise the call does nothing.
  if (engine().prefs().get_int("Vibration") == 1 &&
      services.platform == engine::RuntimePlatform::Android) {
    services.vibrate();
  }
}

// ---- settings ------------------------------------------------------------------------------
// Stored values other than 1 and 0 leave the state as it is.

void SoundsManager::MusicBehaviour() {
  // Applies the stored value without writing it. The toggle is set without notifying, so
  // MusicController is not set off by it. The other two settings follow the same pattern.
  const int music = engine().prefs().get_int("Music");
  if (music == 1) {
    if (MusicSource) MusicSource->play();
    mirror(MusicToggle, true);
  } else if (music == 0) {
    if (MusicSource) MusicSource->pause();
    mirror(MusicToggle, false);
  }
}

void SoundsManager::SoundBehaviour() {
  const int sound = engine().prefs().get_int("Sound");
  if (sound != 1 && sound != 0) return;
  engine().services().listener.set_volume(sound == 1 ? 1.0f : 0.0f);
  mirror(SoundToggle, sound == 1);
}

void SoundsManager::VibrationBehaviour() {
  const int vibration = engine().prefs().get_int("Vibration");
  if (vibration != 1 && vibration != 0) return;
  mirror(VibrationToggle, vibration == 1);
}

void SoundsManager::MusicController() {
  // The toggle's new state decides here, the reverse of MusicBehaviour. It is stored before the
  // source is tested, so the choice is kept even when there is no music to act on.
  const bool on = must(MusicToggle, "MusicToggle").is_on;
  engine().prefs().set_int("Music", on ? 1 : 0);
  if (!MusicSource) return;
  if (on) {
    MusicSource->play();
  } else {
    MusicSource->pause();
  }
}

void SoundsManager::SoundController() {
  const bool on = must(SoundToggle, "SoundToggle").is_on;
  engine().services().listener.set_volume(on ? 1.0f : 0.0f);
  engine().prefs().set_int("Sound", on ? 1 : 0);
}

void SoundsManager::VibrationController() {
  const bool on = must(VibrationToggle, "VibrationToggle").is_on;
  if (on) engine().services().vibrate();  // feedback, on any platform
  engine().prefs().set_int("Vibration", on ? 1 : 0);
}

// The mixer parameter is "BG_Sound" while the level is stored as "G_Sound". restoreLevels uses the
// same pair, so a change to either name has to be made in both places.
void SoundsManager::SetSoundsLevel(float SoundsLevel) {
  must(Audio_Mixer, "Audio_Mixer").set_float("BG_Sound", SoundsLevel);
  engine().prefs().set_float("G_Sound", must(SoundsSlider, "SoundsSlider").value);
}

// "Music" is the mixer parameter here; the pref of that name holds the on/off setting, so the
// level has its own key, "G_Music".
void SoundsManager::SetMusicLevel(float MusicLevel) {
  must(Audio_Mixer, "Audio_Mixer").set_float("Music", MusicLevel);
  engine().prefs().set_float("G_Music", must(MusicSlider, "MusicSlider").value);
}

void SoundsManager::SoundsSliderMoved() {
  // The slider being moved supplies the value; when there is none, the SoundsSlider field does,
  // and must then be set.
  const engine::Slider* moved = engine::Slider::current();
  SetSoundsLevel(moved ? moved->value : must(SoundsSlider, "SoundsSlider").value);
}

void SoundsManager::MusicSliderMoved() {
  const engine::Slider* moved = engine::Slider::current();
  SetMusicLevel(moved ? moved->value : must(MusicSlider, "MusicSlider").value);
}

// The sliders' stored values bring the sliders and the mixer back to where the player left
// them. Each stands on its own: a missing slider or mixer skips only its own part, and the
// slider keeps a stored value within its range.
void SoundsManager::restoreLevels() {
  engine::Prefs& prefs = engine().prefs();
  auto restore = [&](engine::Slider* slider, const char* key, const char* parameter) {
    // With no stored level, the slider and the mixer stay as the scene set them.
    if (!slider || !prefs.has_key(key)) return;
    slider->set_value_without_notify(prefs.get_float(key, slider->value));
    // Reads the value back from the slider rather than from the prefs, so the mixer gets it as
    // limited to the slider's range.
    if (Audio_Mixer) Audio_Mixer->set_float(parameter, slider->value);
  };
  restore(SoundsSlider, "G_Sound", "BG_Sound");
  restore(MusicSlider, "G_Music", "Music");
}

// ---- settings panel ------------------------------------------------------------------------

void SoundsManager::SettingsPanel() {
  engine::GameObject& panel = must(Settings, "Settings");
  // The panel needs a parent with a Camera, which is switched on before the panel is shown.
  must(panel.parent(), "the parent of Settings").require<engine::Camera>().set_enabled(true);
  panel.set_active(true);
  // Keeps button clicks audible should the listener be paused; SettingsPanelOk takes this back.
  exemptFromPause(ButtonSound, true);
}

void SoundsManager::SettingsPanelOk() {
  exemptFromPause(ButtonSound, false);
  play(ButtonSound);
  must(Settings, "Settings").set_active(false);
  // Only the main menu opens the panel, but the panel lives on across a scene load (opened
  // while a tapped vehicle's load was under way): there its OK just closes it.
  engine().services().listener.set_paused(false);
  // The panel is closed and the listener released before this test, so both happen without a main
  // menu too.
  MainMenu* menu = MainMenu::instance;
  if (!menu) return;
  // quit_Panel needs at least four entries, since 2 and 3 are shown here; menuPanel may have any
  // length, but an unset entry in it reaches must as null.
  entry(menu->quit_Panel, 2, "quit_Panel entry 2").set_active(true);
  entry(menu->quit_Panel, 3, "quit_Panel entry 3").set_active(true);
  for (std::size_t i = 0; i < menu->menuPanel.size(); ++i) {
    entry(menu->menuPanel, i, "menuPanel entry").set_active(true);
  }
}
