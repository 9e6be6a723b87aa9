/*
 * Ties 3D and 2D colliders to Physics: enabling adds them, disabling or destroying removes them.
 * The attached body is searched for on each call and not stored, so a new parent or a disabled
 * body counts from the next call.
 */
#include "platform/collider.hpp"

#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/rigidbody.hpp"

namespace engine {

namespace {
Rigidbody* nearest_body(const GameObject* o) {
  for (; o; o = o->parent()) {
    for (auto& c : o->components()) {
      auto* rb = component_cast<Rigidbody>(c.get());
      // A disabled body does not end the search; an enabled one on a parent is still found.
      if (rb && rb->is_active_and_enabled()) return rb;
    }
  }
  return nullptr;
}
}  // namespace

Rigidbody* Collider::attached_rigidbody() const { return nearest_body(&game_object()); }
void Collider::on_enable() { engine().physics().add(*this); }
void Collider::on_disable() { engine().physics().remove(*this); }
void Collider::on_destroy() { engine().physics().remove(*this); }

Rigidbody* Collider2D::attached_rigidbody() const { return nearest_body(&game_object()); }
void Collider2D::on_enable() { engine().physics().add(*this); }
void Collider2D::on_disable() { engine().physics().remove(*this); }
void Collider2D::on_destroy() { engine().physics().remove(*this); }

}  // namespace engine
