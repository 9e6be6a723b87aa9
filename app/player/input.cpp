#include "app/player/input.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/file_io.hpp"
#include "platform/game_object.hpp"
#include "platform/input_field.hpp"

namespace player {

using engine::GameObject;

namespace {

constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kKeyNames = {
    "Up", "Down", "Left", "Right", "W", "A", "S", "D", "P", "Return", "Escape"};

constexpr std::array<Action, static_cast<std::size_t>(Key::Count)> kKeyActions = {
    Action::Accelerate, Action::Brake, Action::Left,  Action::Right, Action::Accelerate, Action::Left,
    Action::Brake,      Action::Right, Action::Pause, Action::Ok,    Action::Back};

std::size_t index(Key k) { return static_cast<std::size_t>(k); }
std::size_t index(Action a) { return static_cast<std::size_t>(a); }

}  // namespace

std::string_view key_name(Key key) { return key < Key::Count ? kKeyNames[index(key)] : "?"; }

std::optional<Key> key_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  }
  return std::nullopt;
}

Action action_of(Key key) { return key < Key::Count ? kKeyActions[index(key)] : Action::Count; }

const std::vector<ActionBinding>& action_bindings() {
  static const std::vector<ActionBinding> bindings = {
      {Action::Accelerate, "movedown", true}, {Action::Brake, "stop", true},
      {Action::Left, "leftdown", true},       {Action::Right, "rightdown", true},
      {Action::Pause, "PauseBtnUp", false},   {Action::Ok, "okbtn", false},
  };
  return bindings;
}

bool button_matches(const engine::Button& button, const ActionBinding& binding) {
  if (binding.on_press) return button.on_press == binding.operation;
  return std::any_of(button.on_click.begin(), button.on_click.end(),
                     [&](const engine::Binding& b) { return b.operation == binding.operation; });
}

void Input::scene_unloaded() {
  std::erase_if(held_, [](const Held& h) { return h.button->destroyed() || h.button->game_object().destroyed(); });
  std::erase_if(grabs_, [](const Grab& g) { return g.object->destroyed(); });
}

void Input::press(Source source, std::int64_t id, engine::Button* button) {
  const bool already = std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.button == button; });
  held_.push_back({source, id, button});
  // A button held by a key and the mouse at once goes down once and up once.
  if (!already) button->press();
}

void Input::release(Source source, std::int64_t id, bool inside) {
  auto it = std::find_if(held_.begin(), held_.end(),
                         [&](const Held& h) { return h.source == source && h.id == id; });
  if (it == held_.end()) return;
  engine::Button* button = it->button;
  held_.erase(it);
  if (std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.button == button; })) return;
  if (!button->destroyed() && !button->game_object().destroyed()) button->release(inside);
}

void Input::key(Key key, bool down, const DrawList& screen) {
  if (key >= Key::Count) return;
  if (keys_down_[index(key)] == down) return;  // auto-repeat, or an up without a down
  keys_down_[index(key)] = down;
  const Action action = action_of(key);
  int& count = action_keys_[index(action)];
  count += down ? 1 : -1;
  if (down && count != 1) return;  // W while Up is held: the button is already down
  if (!down && count != 0) return;
  if (action == Action::Back) {
    if (down) back_ = true;
    return;
  }
  const auto id = static_cast<std::int64_t>(action);
  if (!down) {
    release(Source::Key, id, true);
    return;
  }
  for (const ActionBinding& binding : action_bindings()) {
    if (binding.action != action) continue;
    for (const ButtonRegion& region : screen.buttons()) {
      if (button_matches(*region.button, binding)) {
        press(Source::Key, id, region.button);
        return;
      }
    }
  }
}

void Input::pointer_down(std::int64_t id, Point at, const DrawList& screen, bool multi_touch) {
  const bool pointer_held = std::any_of(held_.begin(), held_.end(), [](const Held& h) { return h.source == Source::Pointer; });
  if (pointer_held && !multi_touch) return;
  const ButtonRegion* region = screen.button_at(at);
  if (region) {
    press(Source::Pointer, id, region->button);
    return;
  }
  const GameObject* hit = screen.pointer_target_at(at);
  if (!hit || !engine_) return;
  auto* object = const_cast<GameObject*>(hit);  // the draw list only reads the scene
  grabs_.push_back({id, object, at, false});
  send(*object, engine::PointerPhase::Down, id, at);
}

void Input::pointer_move(std::int64_t id, Point at) {
  // By index: a drag hook may end in a scene load that drops grabs.
  for (std::size_t i = 0; i < grabs_.size(); ++i) {
    if (grabs_[i].id != id) continue;
    grabs_[i].at = at;
    grabs_[i].moved = true;
    send(*grabs_[i].object, engine::PointerPhase::Drag, id, at);
  }
}

void Input::hold_drags() {
  for (std::size_t i = 0; i < grabs_.size(); ++i) {
    Grab& g = grabs_[i];
    const bool moved = g.moved;
    g.moved = false;
    if (!moved && !g.object->destroyed()) send(*g.object, engine::PointerPhase::Drag, g.id, g.at);
  }
}

void Input::send(GameObject& object, engine::PointerPhase phase, std::int64_t id, Point at) {
  engine::send_pointer(*engine_, object, phase, engine::PointerEvent{id, engine::Vec2{at.x, at.y}});
}

void Input::pointer_up(std::int64_t id, Point at, const DrawList& screen) {
  for (std::size_t i = 0; i < grabs_.size(); ++i) {
    if (grabs_[i].id != id) continue;
    GameObject* object = grabs_[i].object;
    grabs_.erase(grabs_.begin() + static_cast<std::ptrdiff_t>(i));
    send(*object, engine::PointerPhase::Up, id, at);
    return;
  }
  auto it = std::find_if(held_.begin(), held_.end(),
                         [&](const Held& h) { return h.source == Source::Pointer && h.id == id; });
  if (it == held_.end()) return;
  const ButtonRegion* region = screen.region_of(it->button);
  release(Source::Pointer, id, region && region->rect.contains(at));
}

void Input::release_all() {
  while (!held_.empty()) {
    const Held h = held_.back();
    release(h.source, h.id, false);
  }
  std::fill(std::begin(keys_down_), std::end(keys_down_), false);
  std::fill(std::begin(action_keys_), std::end(action_keys_), 0);
}

bool Input::take_back() {
  const bool b = back_;
  back_ = false;
  return b;
}

engine::InputField* Input::field_in_view() const {
  if (!engine_) return nullptr;
  for (const auto& o : engine_->active_scene_object().objects()) {
    if (o->destroyed() || !o->active_in_hierarchy()) continue;
    if (auto* f = o->get_component<engine::InputField>(); f && f->enabled()) return f;
  }
  return nullptr;
}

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

void KeyReplay::deliver(double now, Input& input, const DrawList& screen) {
  for (; due(now); ++next_) {
    const KeyEvent& e = events_[next_];
    if (!e.text.empty()) {
      input.text(e.text);
    } else {
      input.key(e.key, e.down, screen);
    }
  }
}

std::optional<std::vector<KeyEvent>> parse_key_events(std::string_view text, std::string& error) {
  std::vector<KeyEvent> events;
  int line_number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++line_number;
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
      std::size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
      if (i > start) words.push_back(line.substr(start, i - start));
    }
    if (words.empty()) continue;
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(line_number) + ": " + what;
      return std::nullopt;
    };
    if (words.size() >= 3 && words[1] == "text") {
      KeyEvent e;
      auto [end, ec] = std::from_chars(words[0].data(), words[0].data() + words[0].size(), e.seconds);
      if (ec != std::errc{} || end != words[0].data() + words[0].size() || !std::isfinite(e.seconds) ||
          e.seconds < 0) {
        return fail("\"" + std::string(words[0]) + "\" is not a time in seconds (0 or more)");
      }
      if (!events.empty() && e.seconds < events.back().seconds) return fail("events must be in time order");
      for (std::size_t w = 2; w < words.size(); ++w) {
        if (w > 2) e.text += ' ';
        e.text += words[w];
      }
      events.push_back(e);
      continue;
    }
    if (words.size() != 3) return fail("expected SECONDS down|up KEY or SECONDS text WORDS");
    KeyEvent e;
    auto [end, ec] = std::from_chars(words[0].data(), words[0].data() + words[0].size(), e.seconds);
    if (ec != std::errc{} || end != words[0].data() + words[0].size() || !std::isfinite(e.seconds) ||
        e.seconds < 0) {
      return fail("\"" + std::string(words[0]) + "\" is not a time in seconds (0 or more)");
    }
    if (!events.empty() && e.seconds < events.back().seconds) return fail("events must be in time order");
    if (words[1] == "down") {
      e.down = true;
    } else if (words[1] == "up") {
      e.down = false;
    } else {
      return fail("expected down or up, got \"" + std::string(words[1]) + "\"");
    }
    auto key = key_from_name(words[2]);
    if (!key) {
      std::string known;
      for (std::string_view n : kKeyNames) known += (known.empty() ? "" : ", ") + std::string(n);
      return fail("unknown key \"" + std::string(words[2]) + "\" (known: " + known + ")");
    }
    e.key = *key;
    events.push_back(e);
  }
  return events;
}

std::optional<std::vector<KeyEvent>> read_key_events(const std::string& path, std::string& error) {
  std::string text;
  engine::IoStatus status = engine::read_text_file(path, text);
  if (!status.ok()) {
    error = status.message;
    return std::nullopt;
  }
  auto events = parse_key_events(text, error);
  if (!events) error = path + ": " + error;
  return events;
}

std::string format_key_event(const KeyEvent& event) {
  if (!event.text.empty()) {
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", event.seconds);
    return std::string(time) + " text " + event.text;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f %s %.*s", event.seconds, event.down ? "down" : "up",
                static_cast<int>(key_name(event.key).size()), key_name(event.key).data());
  return buf;
}

}  // namespace player
