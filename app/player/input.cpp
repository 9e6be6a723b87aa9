#include "app/player/input.hpp"

#include <algorithm>
#include <utility>

#include "app/core/touch.hpp"
#include "app/player/ad_standins.hpp"
#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/services.hpp"
#include "platform/ui_controls.hpp"
#include "platform/game_object.hpp"
#include "platform/input_field.hpp"

namespace player {

using engine::GameObject;

namespace {

// Neither overload checks the range; callers rule out Count before they index a table with the
// result.
std::size_t index(Key k) { return static_cast<std::size_t>(k); }
std::size_t index(Action a) { return static_cast<std::size_t>(a); }

// The pointer id of a grab made with Enter (the mouse is -1, fingers are 0 and up).
constexpr std::int64_t kKeyPointer = -1000;
// How fast the arrows move a grabbed object: screen heights a second.
constexpr float kKeyDragSpeed = 0.6f;

bool is_arrow(Action a) {
  return a == Action::Accelerate || a == Action::Brake || a == Action::Left || a == Action::Right;
}

}  // namespace

void Input::scene_unloaded() {
  std::erase_if(slides_, [](const Slide& s) { return s.slider->destroyed() || s.slider->game_object().destroyed(); });
  std::erase_if(held_, [](const Held& h) { return h.button->destroyed() || h.button->game_object().destroyed(); });
  std::erase_if(grabs_, [](const Grab& g) { return g.object->destroyed(); });
  ring_.clear();
}

// `already` is worked out before the new entry goes in, or it would find itself. The entry is
// stored before the button's own press runs, so anything that press sets off already sees the
// button as held.
void Input::press(Source source, std::int64_t id, engine::Button* button) {
  const bool already = std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.button == button; });
  held_.push_back({source, id, button});
  // A button held by a key and the mouse at once goes down once and up once.
  if (!already) button->press();
}

// Takes out one hold and lets the button up only when no other hold on it remains. With Enter and
// a finger on the same button, the first to come up just removes its entry, and the last one
// decides by its `inside` whether it is a click.
void Input::release(Source source, std::int64_t id, bool inside) {
  auto it = std::find_if(held_.begin(), held_.end(),
                         [&](const Held& h) { return h.source == source && h.id == id; });
  if (it == held_.end()) return;
  // Copied out because the erase below invalidates the iterator.
  engine::Button* button = it->button;
  held_.erase(it);
  if (std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.button == button; })) return;
  if (!button->destroyed() && !button->game_object().destroyed()) button->release(inside);
}

void Input::press_as_finger(std::int64_t id, engine::Button& button, const DrawList& screen) {
  // The same press a finger makes: at the point where one would land, the button on top there.
  const app::Tap tap = app::finger_tap(screen, button, false);
  if (!tap) return;
  if (const ButtonRegion* region = screen.button_at(tap.at)) press(Source::Key, id, region->button);
}

engine::Button* Input::target(Action action, const DrawList& screen) const {
  if (action == Action::Ok) {
    // Enter presses the focused button; on a focused toggle or draggable it acts on that.
    if (const auto focused = ring_.current(screen)) return focused->button;
  }
  return key_target(action, screen);
}

bool Input::key_grab() const {
  return std::any_of(grabs_.begin(), grabs_.end(), [](const Grab& g) { return g.id == kKeyPointer; });
}

void Input::key(Key key, bool down, const DrawList& screen) {
  if (key >= Key::Count) return;
  if (down) touching_ = false;
  // A full-screen ad takes the key presses (the back key closes it); releases still reach
  // the game so that nothing stays held. Here, so that replayed keys meet it too.
  if (down && engine_ && ad_key(engine_->services().ads, key == Key::Escape, down)) return;
  if (keys_down_[index(key)] == down) return;  // auto-repeat, or an up without a down
  keys_down_[index(key)] = down;
  if (down) {
    // Letters and digits typed into the text field in view are text, not keys.
    if (types_character(key) && field_in_view()) return;
    key_acted_[index(key)] = true;
  } else if (!std::exchange(key_acted_[index(key)], false)) {
    return;
  }
  screen_w_ = screen.width();
  screen_h_ = screen.height();
  const Action action = action_of(key);
  int& count = action_keys_[index(action)];
  count += down ? 1 : -1;
  if (down && count != 1) return;  // W while Up is held: the button is already down
  if (!down && count != 0) return;
  const auto id = static_cast<std::int64_t>(action);
  if (!down) {
    release(Source::Key, id, true);
    if (action == Action::Back) back_held_ = false;
    return;
  }
  if (key_grab()) {
    // While the keys hold an object, the arrows move it (hold_drags); Enter or Escape lets go.
    if (action == Action::Ok || action == Action::Back) drop_key_grab();
    return;
  }
  if (action == Action::Back) {
    // The way back out of what is on screen; with none, the device's back key, which the
    // game reads itself (the main menu's quit panel).
    if (engine::Button* button = key_target(action, screen)) {
      press_as_finger(id, *button, screen);
    } else {
      back_ = true;
      back_held_ = true;
    }
    return;
  }
  if (action == Action::NextFocus) {
    ring_.next(screen);
    return;
  }
  if (engine::Button* button = target(action, screen)) {
    press_as_finger(id, *button, screen);
    return;
  }
  focus_key(action, screen);
}

void Input::focus_key(Action action, const DrawList& screen) {
  const std::optional<Focusable> focused = ring_.current(screen);
  if (action == Action::Ok) {
    if (!focused) return;
    if (focused->toggle) {
      focused->toggle->toggle();
    } else if (focused->draggable) {
      grab(kKeyPointer, *focused->draggable, focused->rect.centre());
    }
    return;
  }
  if (!is_arrow(action)) return;
  // Left and Right change the toggle or slider in focus; Up and Down move on from it.
  if (focused && (action == Action::Left || action == Action::Right) && (focused->toggle || focused->slider)) {
    if (focused->toggle) {
      focused->toggle->toggle();
    } else {
      engine::Slider& s = *focused->slider;
      const float step = (s.max_value - s.min_value) / 10;
      s.set_value(s.value + (action == Action::Right ? step : -step));
    }
    return;
  }
  ring_.move(arrow_direction(action), screen, key_target(Action::Ok, screen));
}

void Input::grab(std::int64_t id, GameObject& object, Point at) {
  if (!engine_) return;
  grabs_.push_back({id, &object, at, false});
  send(object, engine::PointerPhase::Down, id, at);
}

void Input::drop_key_grab() {
  for (std::size_t i = 0; i < grabs_.size(); ++i) {
    if (grabs_[i].id != kKeyPointer) continue;
    const Grab g = grabs_[i];
    grabs_.erase(grabs_.begin() + static_cast<std::ptrdiff_t>(i));
    if (!g.object->destroyed()) send(*g.object, engine::PointerPhase::Up, g.id, g.at);
    return;
  }
}

bool Input::waiting() const {
  for (std::size_t a = 0; a < static_cast<std::size_t>(Action::Count); ++a) {
    const auto action = static_cast<Action>(a);
    if (action == Action::Back || action == Action::NextFocus || action_keys_[a] <= 0) continue;
    const auto id = static_cast<std::int64_t>(a);
    if (std::none_of(held_.begin(), held_.end(),
                     [&](const Held& h) { return h.source == Source::Key && h.id == id; })) {
      return true;
    }
  }
  return false;
}

void Input::refresh(const DrawList& screen) {
  // A key held before its button appeared acts once the button is there.
  if (key_grab()) return;
  for (std::size_t a = 0; a < static_cast<std::size_t>(Action::Count); ++a) {
    const auto action = static_cast<Action>(a);
    if (action == Action::Back || action == Action::NextFocus || action_keys_[a] <= 0) continue;
    const auto id = static_cast<std::int64_t>(a);
    const bool held = std::any_of(held_.begin(), held_.end(),
                                  [&](const Held& h) { return h.source == Source::Key && h.id == id; });
    if (!held) {
      if (engine::Button* button = key_target(action, screen)) press_as_finger(id, *button, screen);
    }
  }
}

void Input::pointer_down(std::int64_t id, Point at, const DrawList& screen, bool multi_touch) {
  if (id >= 0) touching_ = true;  // a finger (the mouse is -1)
  if (engine_ && ad_press(engine_->services().ads, at, screen.width(), screen.height())) return;
  const bool pointer_held = std::any_of(held_.begin(), held_.end(), [](const Held& h) { return h.source == Source::Pointer; });
  if (pointer_held && !multi_touch) return;
  const ButtonRegion* region = screen.button_at(at);
  if (region) {
    press(Source::Pointer, id, region->button);
    return;
  }
  if (const ControlRegion* control = screen.control_at(at)) {
    ring_.focus({.toggle = control->toggle, .slider = control->slider, .rect = control->rect});
    if (control->toggle) {
      control->toggle->toggle();
    } else if (control->slider) {
      slides_.push_back({id, control->slider, control->track});
      pointer_move(id, at);
    }
    return;
  }
  const GameObject* hit = screen.pointer_target_at(at);
  if (!hit || !engine_) return;
  auto* object = const_cast<GameObject*>(hit);  // the draw list only reads the scene
  grabs_.push_back({id, object, at, false});
  send(*object, engine::PointerPhase::Down, id, at);
}

void Input::pointer_move(std::int64_t id, Point at) {
  // A track without width is passed over, as the position is divided by it. With the track at x =
  // 100 and 200 wide, a pointer at 150 gives t = 0.25, which is 2.5 on a slider from 0 to 10;
  // beyond the ends, t stays at 0 or 1.
  for (const Slide& s : slides_) {
    if (s.id != id || s.track.w <= 0) continue;
    const float t = std::clamp((at.x - s.track.x) / s.track.w, 0.0f, 1.0f);
    s.slider->set_value(s.slider->min_value + t * (s.slider->max_value - s.slider->min_value));
  }
  // By index: a drag hook may end in a scene load that drops grabs.
  for (std::size_t i = 0; i < grabs_.size(); ++i) {
    if (grabs_[i].id != id) continue;
    // Place and flag are written before the send, because afterwards this index may be gone or
    // belong to another grab.
    grabs_[i].at = at;
    grabs_[i].moved = true;
    send(*grabs_[i].object, engine::PointerPhase::Drag, id, at);
  }
}

void Input::hold_drags(float seconds) {
  for (std::size_t i = 0; i < grabs_.size(); ++i) {
    Grab& g = grabs_[i];
    if (g.object->destroyed()) continue;
    if (g.id == kKeyPointer && seconds > 0) {
      // The arrows held move what Enter grabbed, as a finger dragging it would.
      auto held = [&](Action a) { return action_keys_[index(a)] > 0 ? 1.0f : 0.0f; };
      const float dx = held(Action::Right) - held(Action::Left);
      const float dy = held(Action::Brake) - held(Action::Accelerate);
      if (dx != 0 || dy != 0) {
        const float step = kKeyDragSpeed * static_cast<float>(screen_h_) * seconds;
        g.at.x = std::clamp(g.at.x + dx * step, 0.0f, static_cast<float>(std::max(screen_w_ - 1, 0)));
        g.at.y = std::clamp(g.at.y + dy * step, 0.0f, static_cast<float>(std::max(screen_h_ - 1, 0)));
        g.moved = false;
        send(*g.object, engine::PointerPhase::Drag, g.id, g.at);
        continue;
      }
    }
    const bool moved = g.moved;
    g.moved = false;
    if (!moved) send(*g.object, engine::PointerPhase::Drag, g.id, g.at);
  }
}

// Dereferences engine_ unchecked: grabs are made only in pointer_down(), which returns first when
// no engine is attached.
void Input::send(GameObject& object, engine::PointerPhase phase, std::int64_t id, Point at) {
  engine::send_pointer(*engine_, object, phase, engine::PointerEvent{id, engine::Vec2{at.x, at.y}});
}

void Input::pointer_up(std::int64_t id, Point at, const DrawList& screen) {
  std::erase_if(slides_, [&](const Slide& s) { return s.id == id; });
  for (std::size_t i = 0; i < grabs_.size(); ++i) {
    if (grabs_[i].id != id) continue;
    GameObject* object = grabs_[i].object;
    // Removed before the Up event, so a hook that loads a scene meets a list without this grab;
    // the object pointer was copied out for that reason.
    grabs_.erase(grabs_.begin() + static_cast<std::ptrdiff_t>(i));
    send(*object, engine::PointerPhase::Up, id, at);
    return;
  }
  auto it = std::find_if(held_.begin(), held_.end(),
                         [&](const Held& h) { return h.source == Source::Pointer && h.id == id; });
  if (it == held_.end()) return;
  // Looks the button up where it is now, not where it was pressed. If it has left the screen there
  // is no region, and the release is not a click.
  const ButtonRegion* region = screen.region_of(it->button);
  release(Source::Pointer, id, region && region->rect.contains(at));
}

void Input::release_all() {
  slides_.clear();
  drop_key_grab();
  while (!held_.empty()) {
    const Held h = held_.back();
    release(h.source, h.id, false);
  }
  std::fill(std::begin(keys_down_), std::end(keys_down_), false);
  std::fill(std::begin(action_keys_), std::end(action_keys_), 0);
  std::fill(std::begin(key_acted_), std::end(key_acted_), false);
  back_held_ = false;
}

bool Input::take_back() {
  const bool b = back_;
  back_ = false;
  return b;
}

// "First" means the order of the scene's object list, not the place on screen; inactive objects
// and disabled fields are passed over.
engine::InputField* Input::field_in_view() const {
  if (!engine_) return nullptr;
  for (const auto& o : engine_->active_scene_object().objects()) {
    if (o->destroyed() || !o->active_in_hierarchy()) continue;
    if (auto* f = o->get_component<engine::InputField>(); f && f->enabled()) return f;
  }
  return nullptr;
}

// Filters by whole characters, so the text is decoded, checked with `can_show` and encoded again
// before the field sees it. A null `can_show` lets everything through, and with no field in view
// the result is 0.
std::size_t Input::text(std::string_view utf8, bool (*can_show)(char32_t, void*), void* context) {
  engine::InputField* field = field_in_view();
  if (!field) return 0;
  std::u32string chars;
  engine::decode_utf8(utf8, chars);
  std::string shown;
  for (char32_t c : chars) {
    if (!can_show || can_show(c, context)) engine::append_utf8(shown, c);
  }
  return field->type(shown);
}

void Input::erase() {
  if (engine::InputField* field = field_in_view()) field->backspace();
}

}  // namespace player
