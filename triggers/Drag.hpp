#pragma once
// Dragging an object with the finger or the mouse in the screen plane: the grab point stays
// under the pointer and the object stays at z = 0. Raises an event on press, move and release.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace engine {
template <class T>
class Fields;
}

/// A list of no-argument handlers; raising it calls every one, in subscription order.
class DragEvent {
 public:
  using Handler = std::function<void()>;
  /// Adds `handler`; the number returned unsubscribes it.
  std::uint64_t subscribe(Handler handler);
  void unsubscribe(std::uint64_t id);
  bool has_subscribers() const { return !handlers_.empty(); }
  void raise() const;

 private:
  std::vector<std::pair<std::uint64_t, Handler>> handlers_;
  std::uint64_t next_ = 1;
};

class Drag final : public engine::Component {
 public:
  engine::Vec3 screenPoint{};  ///< Its z is the depth of the screen-to-world conversion.
  engine::Vec3 offset{};       ///< Object minus pointer, in world space, from the last press.
  DragEvent ActionDownEvent;
  DragEvent ActionMoveEvent;
  DragEvent ActionUpEvent;

  void on_pointer_down(const engine::PointerEvent& event) override;
  void on_pointer_drag(const engine::PointerEvent& event) override;
  void on_pointer_up(const engine::PointerEvent& event) override;

  static void describe(engine::Fields<Drag>& f);
};
