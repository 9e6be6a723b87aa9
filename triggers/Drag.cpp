/*
 * Turns pointer presses and drags into object movement. A press records the world-space gap
 * between object and pointer, and a drag adds that gap to the pointer's new world position. Both
 * conversions use the same stored depth, so the gap still fits when the drag applies it.
 */
#include "triggers/Drag.hpp"

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/pointer.hpp"
#include "platform/registry.hpp"
#include "platform/render.hpp"
#include "platform/services.hpp"

std::uint64_t DragEvent::subscribe(Handler handler) {
  // Ids count up from 1 and are not handed out again, so an old id cannot remove a later handler.
  handlers_.emplace_back(next_, std::move(handler));
  return next_++;
}

void DragEvent::unsubscribe(std::uint64_t id) {
  std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

void DragEvent::raise() const {
  // A copy: a handler may unsubscribe itself.
  const auto handlers = handlers_;
  for (const auto& h : handlers) h.second();
}

void Drag::describe(engine::Fields<Drag>& f) {
  f.field("screenPoint", &Drag::screenPoint).field("offset", &Drag::offset);
}

void Drag::on_pointer_down(const engine::PointerEvent& event) {
  engine::Camera* cam = engine::Camera::main(engine());
  if (!cam) return;
  const engine::Vec3 touch = cam->screen_to_world({event.screen.x, event.screen.y, screenPoint.z});
  offset = game_object().position() - touch;
  if (ActionDownEvent.has_subscribers()) ActionDownEvent.raise();
}

void Drag::on_pointer_drag(const engine::PointerEvent& event) {
  engine::Camera* cam = engine::Camera::main(engine());
  if (!cam) return;
  const engine::Vec3 at =
      cam->screen_to_world({event.screen.x, event.screen.y, screenPoint.z}) + offset;
  // A pointer at world x = 4 with an offset of -1 puts the object at x = 3.
  game_object().set_position({at.x, at.y, 0});
  if (ActionMoveEvent.has_subscribers()) ActionMoveEvent.raise();
}

void Drag::on_pointer_up(const engine::PointerEvent&) {
  engine().services().cursor_visible = true;
  if (ActionUpEvent.has_subscribers()) ActionUpEvent.raise();
}
