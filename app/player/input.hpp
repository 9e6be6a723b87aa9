#pragma once
// Keyboard, mouse and touch to the scene's 2D buttons. A pointer going down on a button
// presses it and coming up releases it (a click when still over it); a key stands for the
// on-screen button bound to its operation, so holding the key holds the button.
//
// Keys (docs/player.md): arrows or WASD -> the buttons whose press calls movedown (accelerate),
// stop (brake), leftdown, rightdown; P -> pause (or resume); Enter -> the default button of
// the panel on top (OK, Resume, Next, Play, the first level, Replay); Escape -> the back key.
// A key reaches only a button a finger could press (app/core/touch.hpp).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

/// The keys the player maps, by their SDL names.
enum class Key : std::uint8_t { Up, Down, Left, Right, W, A, S, D, P, Return, Escape, C, Count };

/// "Up", "Return"...; the names SDL gives the keys.
std::string_view key_name(Key key);
std::optional<Key> key_from_name(std::string_view name);

/// What a key does.
enum class Action : std::uint8_t { Accelerate, Brake, Left, Right, Pause, Ok, Back, Camera, Count };

Action action_of(Key key);

/// How the scene's buttons are found for an action: by the operation they are bound to.
struct ActionBinding {
  Action action;
  std::string_view operation;
  bool on_press;  ///< Bound as the button's on_press (else one of its on_click bindings).
};

/// The binding of every action but Back.
const std::vector<ActionBinding>& action_bindings();

/// True when `button` is bound to `binding`'s operation the way it says.
bool button_matches(const engine::Button& button, const ActionBinding& binding);

/// Shows on each button a key would press now which key that is: a small tag at its corner;
/// on a screen with toggles or sliders, a ring round the one in `focus`.
void add_key_hints(DrawList& screen, std::size_t focus = 0);

/// The button `action`'s key presses on `screen`: of the action's rows in order, the first
/// whose button a finger could press now; null when there is none.
engine::Button* key_target(Action action, const DrawList& screen);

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
  /// The control the keys change (when the screen has toggles or sliders).
  std::size_t focus() const { return focus_; }
  /// Once a frame, before the engine's step: a grabbed object whose pointer did not move
  /// since the last call gets a drag step at the pointer's place (engines call the drag hook
  /// every frame while the pointer is down).
  void hold_drags();
  /// Releases everything held, without clicks (the window lost the keyboard and mouse).
  void release_all();

  /// True once after the back key went down.
  bool take_back();
  /// True while the back key is held down (the game checks the held state every frame).
  bool back_held() const { return keys_down_[static_cast<std::size_t>(Key::Escape)]; }

  /// Typed text (UTF-8) for the text field in view: the first shown input field of the
  /// scene. Characters the field refuses, or that `can_show` says the font lacks, are
  /// dropped. Returns the characters taken.
  std::size_t text(std::string_view utf8, bool (*can_show)(char32_t, void*) = nullptr, void* context = nullptr);
  /// Backspace in the text field in view.
  void erase();
  /// Buttons held now (keys and pointers).
  std::size_t held() const { return held_.size(); }

 private:
  enum class Source : std::uint8_t { Key, Pointer };
  struct Held {
    Source source;
    std::int64_t id;  // action or pointer id
    engine::Button* button;
  };
  void press(Source source, std::int64_t id, engine::Button* button);
  void release(Source source, std::int64_t id, bool inside);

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
  /// A key on a panel of toggles and sliders with no button for it: Up and Down move the
  /// focus, Left and Right change the control in focus. True when it was used so.
  bool control_key(Action action, const DrawList& screen);
  engine::InputField* field_in_view() const;

  engine::Engine* engine_ = nullptr;
  std::vector<Held> held_;
  std::vector<Slide> slides_;
  std::size_t focus_ = 0;
  std::vector<Grab> grabs_;
  bool keys_down_[static_cast<std::size_t>(Key::Count)] = {};
  int action_keys_[static_cast<std::size_t>(Action::Count)] = {};
  bool back_ = false;
};

/// One recorded event: `seconds` after the start, `key` went down or up; when `text` is not
/// empty, that text was typed; or, with `pointer` set, the mouse (or a finger) went down, up
/// or moved (`move`) at `at`.
struct KeyEvent {
  double seconds = 0;
  Key key = Key::Up;
  bool down = true;
  std::string text;
  bool pointer = false;
  bool move = false;
  Point at{};
  bool erase = false;  // a Backspace in the name field
};

/// Plays recorded key events on the game's clock (seconds since its start).
class KeyReplay {
 public:
  KeyReplay() = default;
  explicit KeyReplay(std::vector<KeyEvent> events) : events_(std::move(events)) {}
  /// True when an event not yet delivered is due at `now`.
  bool due(double now) const { return next_ < events_.size() && events_[next_].seconds <= now + 1e-9; }
  /// Hands every event due at `now` to `input`.
  void deliver(double now, Input& input, const DrawList& screen);
  bool done() const { return next_ >= events_.size(); }

 private:
  std::vector<KeyEvent> events_;
  std::size_t next_ = 0;
};

/// A recorded key sequence, one event a line: `SECONDS down|up KEY`, `SECONDS text WORDS` (the
/// rest of the line is typed, single spaces kept), or `SECONDS down|up|move pointer X Y`
/// (pixels) for the mouse ('#' starts a comment). Events must be in time order.
std::optional<std::vector<KeyEvent>> parse_key_events(std::string_view text, std::string& error);
/// Reads a file of recorded key events; nullopt with `error` (naming the file) when it cannot.
std::optional<std::vector<KeyEvent>> read_key_events(const std::string& path, std::string& error);
/// The same text form, for recording.
std::string format_key_event(const KeyEvent& event);

}  // namespace player
