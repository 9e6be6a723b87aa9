// The runner's pointer and particle group: pressing, dragging and releasing an object with
// the pointer (as a finger or the mouse would, in screen pixels), and whether a particle
// system plays.

#include <algorithm>
#include <string>

#include "app/core/scenario_support.hpp"
#include "platform/particles.hpp"
#include "platform/pointer.hpp"

namespace app::scenario {

namespace {

/// A screen point "(x, y)" in pixels from the top left.
engine::Vec2 pixels(Step& s) { return s.vec2("a screen point (x, y) in pixels"); }

void send(Step& s, GameObject& o, engine::PointerPhase phase, engine::Vec2 at) {
  engine::send_pointer(s.engine(), o, phase, engine::PointerEvent{-1, at});
}

// pointer down|drag|up "OBJECT" (x, y): one pointer event to the object's components.
void cmd_pointer(Step& s) {
  const std::string phase = s.choice("down, drag or up", {"down", "drag", "up"});
  const std::string name = s.name("an object name");
  const engine::Vec2 at = pixels(s);
  s.end();
  if (s.checking()) return;
  GameObject& o = require_active(s, name);
  send(s, o,
       phase == "down"   ? engine::PointerPhase::Down
       : phase == "drag" ? engine::PointerPhase::Drag
                         : engine::PointerPhase::Up,
       at);
}

// drag "OBJECT" (x, y) (x, y) SECONDS: down at the first point, a drag step each frame along
// the line to the second, up there.
void cmd_drag(Step& s) {
  const std::string name = s.name("an object name");
  const engine::Vec2 from = pixels(s);
  const engine::Vec2 to = pixels(s);
  const double seconds = s.number("seconds");
  s.end();
  if (seconds < 0 || seconds > kMaxSeconds) s.malformed("drag: seconds must be 0 or more");
  if (s.checking()) return;
  GameObject* o = &require_active(s, name);
  const std::uint64_t id = o->id();
  send(s, *o, engine::PointerPhase::Down, from);
  const long long n = std::max(1LL, frames_for(seconds, s.run().frame_time));
  for (long long k = 1; k <= n; ++k) {
    const float f = static_cast<float>(static_cast<double>(k) / static_cast<double>(n));
    send(s, *o, engine::PointerPhase::Drag,
         {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    advance_frame(s.run());
    if (!(o = find_by_id(s.engine(), id))) {
      s.engine().log().warning("scenario: " + quoted(name) + " was destroyed while dragged");
      return;
    }
  }
  send(s, *o, engine::PointerPhase::Up, to);
}

Value read_particles(Step& s) {
  const std::string name = s.name("an object name");
  if (s.checking()) return kind_only(Value::Kind::Text);
  GameObject& o = require_any(s, name);
  auto* p = o.get_component<engine::ParticleSystem>();
  if (!p) s.fail(quoted(name) + " has no ParticleSystem");
  return text_value("particles " + quoted(name), p->is_playing() ? "playing" : "stopped");
}

constexpr Command kCommands[] = {
    {"pointer", &cmd_pointer, "down|drag|up \"OBJECT\" (x, y)", false},
    {"drag", &cmd_drag, "\"OBJECT\" (x, y) (x, y) SECONDS", true},
};

constexpr Probe kProbes[] = {
    {"particles", &read_particles, "\"OBJECT\"", "==|!= playing|stopped"},
};

}  // namespace

std::span<const Command> effects_commands() { return kCommands; }
std::span<const Probe> effects_probes() { return kProbes; }

}  // namespace app::scenario
