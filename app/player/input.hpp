#pragma once
// Keyboard, mouse and touch to the scene's 2D buttons. A pointer going down on a button
// presses it and coming up releases it (a click when still over it); a key is a finger on
// the button it stands for (app/player/keys.hpp), pressed where a finger would land
// (app/core/touch.hpp), so holding the key holds the button.
//
// Keys (docs/player.md): the arrows or WASD drive while the driving buttons are on screen and
// otherwise move the focus ring (app/player/focus_ring.hpp); Enter presses the focused button
// or the panel's default; Escape the way back, else it is the game's back key.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/player/focus_ring.hpp"
#include "app/player/key_events.hpp"
#include "app/player/keys.hpp"
#include "app/screen/draw_list.hpp"
#include "platform/pointer.hpp"

namespace engine {
class Slider;
class Button;
class Engine;
class GameObject;
class InputField;
}  // namespace engine

namespace player {

// The window paints the screen model; its types read here as the window's own.
using namespace screen;

/// Shows on each button a key would press now which key that is, in a small tag beside its
/// label; the focus ring round the focused item. While a full-screen ad is up (`ad_close`
/// set), only the ad's close control shows its key.
class Input;
void add_key_hints(DrawList& screen, const Input& input, const Rect* ad_close = nullptr);

/// A tag the last add_key_hints placed: where, and for which button (null over an ad).
struct KeyTag {
  const engine::Button* button = nullptr;
  Rect rect{};
};
const std::vector<KeyTag>& last_key_tags();

class Input {
 public:
  /// The engine whose objects get the pointer events that miss the buttons.
  void attach(engine::Engine& engine) { engine_ = &engine; }
  /// Forgets held buttons whose objects a scene load destroyed (call from the engine's
  /// scene-unload listener, while the objects still exist).
  void scene_unloaded();

  /// A key went down or up; `screen` is what the player sees now. Repeats are ignored.
  void key(Key key, bool down, const DrawList& screen);
  /// Pointer `id` (a finger, or the mouse) went down at `at`.
  void pointer_down(std::int64_t id, Point at, const DrawList& screen, bool multi_touch);
  /// Pointer `id` came up at `at`: releases its button, a click when still over it.
  void pointer_up(std::int64_t id, Point at, const DrawList& screen);
  /// Pointer `id` moved to `at` while down: a drag of the object it went down on.
  void pointer_move(std::int64_t id, Point at);
  /// Presses the buttons of keys held since before their buttons appeared (once a frame).
  void refresh(const DrawList& screen);
  /// True while a key is held whose button has not appeared yet.
  bool waiting() const;
  /// The focus ring the arrows move when they do not drive.
  const FocusRing& focus() const { return ring_; }
  /// The button the key of `action` would press on `screen` now: for Enter the focused
  /// button, else as key_target says.
  engine::Button* target(Action action, const DrawList& screen) const;
  /// True while Enter has grabbed a draggable object and the arrows move it.
  bool key_grab() const;
  /// Once a frame, before the engine's step of `seconds`: an object the keys grabbed moves
  /// with the arrows held; a grabbed object whose pointer did not move since the last call
  /// gets a drag step at the pointer's place (engines call the drag hook every frame while
  /// the pointer is down).
  void hold_drags(float seconds = 0);
  /// Releases everything held, without clicks (the window lost the keyboard and mouse).
  void release_all();

  /// True once after the back key went down.
  bool take_back();
  /// True while the back key is held down (the game checks the held state every frame).
  bool back_held() const { return back_held_; }

  /// Typed text (UTF-8) for the text field in view: the first shown input field of the
  /// scene. Characters the field refuses, or that `can_show` says the font lacks, are
  /// dropped. Returns the characters taken.
  std::size_t text(std::string_view utf8, bool (*can_show)(char32_t, void*) = nullptr, void* context = nullptr);
  /// Backspace in the text field in view.
  void erase();
  /// True while a text field is in view: letters and digits type into it instead of acting.
  bool typing() const { return field_in_view() != nullptr; }
  /// Buttons held now (keys and pointers).
  std::size_t held() const { return held_.size(); }
  /// True from a finger's touch until the next key press: a player on a phone has no keys,
  /// so the key tags and the focus ring stand aside.
  bool touching() const { return touching_; }

 private:
  bool touching_ = false;
  enum class Source : std::uint8_t { Key, Pointer };
  struct Held {
    Source source;
    std::int64_t id;  // action or pointer id
    engine::Button* button;
  };
  void press(Source source, std::int64_t id, engine::Button* button);
  /// A key's press: a finger landing where it could press `button`.
  void press_as_finger(std::int64_t id, engine::Button& button, const DrawList& screen);
  void release(Source source, std::int64_t id, bool inside);
  /// A key went down that moves the focus or acts on the focused item (no button of its own).
  void focus_key(Action action, const DrawList& screen);
  void grab(std::int64_t id, engine::GameObject& object, Point at);
  void drop_key_grab();

  // A pointer that went down on an object with a collider rather than on a button.
  struct Grab {
    std::int64_t id;
    engine::GameObject* object;
    Point at{};          // where the pointer is now
    bool moved = false;  // a drag step went out since the last hold_drags
  };
  void send(engine::GameObject& object, engine::PointerPhase phase, std::int64_t id, Point at);

  // A slider being dragged by a pointer.
  struct Slide {
    std::int64_t id;
    engine::Slider* slider;
    Rect track;
  };
  engine::InputField* field_in_view() const;

  engine::Engine* engine_ = nullptr;
  std::vector<Held> held_;
  std::vector<Slide> slides_;
  FocusRing ring_;
  std::vector<Grab> grabs_;
  int screen_w_ = 0, screen_h_ = 0;  // of the screen the last key landed on
  bool keys_down_[static_cast<std::size_t>(Key::Count)] = {};
  bool key_acted_[static_cast<std::size_t>(Key::Count)] = {};
  int action_keys_[static_cast<std::size_t>(Action::Count)] = {};
  bool back_ = false;
  bool back_held_ = false;
};

}  // namespace player
