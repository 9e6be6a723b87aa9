#include "platform/game_object.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "platform/engine.hpp"

namespace engine {

std::string short_location(const std::source_location& where) {
  std::string_view file = where.file_name();
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  return std::string(file) + ":" + std::to_string(where.line());
}

std::string demangled_class_name(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter; if it fails, the
  // mangled name is used.
  std::unique_ptr<char, void (*)(void*)> raw(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && raw ? raw.get() : type.name();
  if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

GameObject::GameObject(Engine& engine, Scene* scene, std::string name, std::uint64_t id)
    : engine_(&engine), scene_(scene), name_(std::move(name)), id_(id) {}

GameObject::~GameObject() = default;

void GameObject::set_name(std::string name) {
  if (name == name_) return;
  // The index entry goes while the object still carries the old name; a destroyed object is not
  // listed again under the new one.
  engine_->index_remove(*this);
  name_ = std::move(name);
  if (!destroyed_) engine_->index_add(*this);
}

// Under a hidden parent only the own flag changes here: the effective state stays false, so no
// hook runs until the parent is shown.
void GameObject::set_active(bool active) {
  if (active_self_ == active || destroyed_) return;
  active_self_ = active;
  refresh_hierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
}

void GameObject::refresh_hierarchy(bool parent_active) {
  // Depth first without recursion: a scene may nest objects far deeper than the stack goes.
  // Parents are enabled before their children, and disabled before them too.
  // The engine's list of objects to visit is shared: a hook that shows or hides another object
  // walks above this walk's entries and is done with them before this one goes on, and a
  // walk in play allocates nothing once the list has its room.
  std::vector<Engine::ActivationVisit>& pending = engine_->activation_walk_;
  const std::size_t base = pending.size();
  pending.push_back({this, parent_active});
  while (pending.size() > base) {
    const Engine::ActivationVisit v = pending.back();
    pending.pop_back();
    GameObject& o = *v.object;
    const bool now = v.parent_active && o.active_self_;
    if (now == o.active_in_hierarchy_) continue;
    o.active_in_hierarchy_ = now;
    ++engine_->hierarchy_version_;
    engine_->name_activity_changed(o);  // before any hook can look it up
    engine_->object_activation_changed(o, now);
    // Children in order: the first is visited next. A hook may have changed the list, so it
    // is read after them.
    for (std::size_t i = o.children_.size(); i-- > 0;) pending.push_back({o.children_[i], now});
  }
}

void GameObject::set_parent(GameObject* parent, bool keep_world) {
  if (parent == parent_ || parent == this) return;
  // Only an object with children can be above its new parent: a leaf (every object a scene
  // file builds) needs no walk up, which keeps loading a deep chain linear.
  if (!children_.empty()) {
    for (GameObject* p = parent; p; p = p->parent_) {
      if (p == this) return;  // would make a cycle
    }
  }
  Vec3 world_pos{};
  Quat world_rot{};
  Vec3 world_scale = Vec3::one();
  if (keep_world) {
    world_pos = position();
    world_rot = rotation();
    world_scale = lossy_scale();
  }
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  ++engine_->hierarchy_version_;
  if (parent_) parent_->children_.push_back(this);
  if (keep_world) {
    set_position(world_pos);
    set_rotation(world_rot);
    Vec3 ps = parent_ ? parent_->lossy_scale() : Vec3::one();
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    local_scale_ = {div(world_scale.x, ps.x), div(world_scale.y, ps.y), div(world_scale.z, ps.z)};
    moved();
  }
  refresh_hierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
}

// Takes one name per step: "a/b" looks for "a" here, then "b" below it. The first live child with
// a matching name is followed, with no return to a later sibling of the same name. An empty path
// gives the object itself.
GameObject* GameObject::find_child(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const GameObject* next = nullptr;
    for (GameObject* c : at->children_) {
      if (!c->destroyed_ && c->name_ == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<GameObject*>(at);
}

GameObject& GameObject::child(std::string_view path, std::source_location where) const {
  if (GameObject* c = find_child(path)) return *c;
  throw MissingObject("missing child \"" + std::string(path) + "\" of \"" + name_ + "\"", where);
}

std::string GameObject::path() const {
  std::vector<const GameObject*> up;
  for (const GameObject* o = this; o; o = o->parent_) up.push_back(o);
  std::string out;
  for (std::size_t i = up.size(); i-- > 0;) {
    out += up[i]->name_;
    if (i > 0) out += '/';
  }
  return out;
}

Vec3 GameObject::position() const {
  return parent_ ? parent_->transform_point(local_position_) : local_position_;
}

void GameObject::set_position(Vec3 world) {
  local_position_ = parent_ ? parent_->inverse_transform_point(world) : world;
  moved();
}

namespace {

// Calls `f` on each object from the root down to `o`, without recursion (a chain may be deeper
// than the stack goes) and, for the chains scenes have, without allocating. The products are
// taken root first, so the results are the same to the bit as a walk down from the root.
template <class F>
void from_root(const GameObject* o, F&& f) {
  std::array<const GameObject*, 32> near{};
  std::size_t n = 0;
  const GameObject* at = o;
  for (; at && n < near.size(); at = at->parent()) near[n++] = at;
  if (at) {
    std::vector<const GameObject*> all(near.begin(), near.end());
    for (; at; at = at->parent()) all.push_back(at);
    for (std::size_t i = all.size(); i-- > 0;) f(*all[i]);
    return;
  }
  for (std::size_t i = n; i-- > 0;) f(*near[i]);
}

}  // namespace

Quat GameObject::rotation() const {
  if (!parent_) return local_rotation_;
  Quat r;
  bool root = true;
  from_root(this, [&](const GameObject& o) {
    r = root ? o.local_rotation_ : r * o.local_rotation_;
    root = false;
  });
  return r;
}

void GameObject::set_rotation(Quat world) {
  // World rotation is parent * local, so the parent's inverse goes on the left; normalizing stops
  // rounding errors from building up over repeated turns.
  local_rotation_ = (parent_ ? parent_->rotation().inverse() * world : world).normalized();
  moved();
}

Vec3 GameObject::lossy_scale() const {
  if (!parent_) return local_scale_;
  Vec3 s;
  bool root = true;
  from_root(this, [&](const GameObject& o) {
    s = root ? o.local_scale_ : Vec3::scale(s, o.local_scale_);
    root = false;
  });
  return s;
}

Vec3 GameObject::transform_point(Vec3 local) const {
  Vec3 p = local;
  for (const GameObject* o = this; o; o = o->parent_) {
    p = o->local_rotation_ * Vec3::scale(p, o->local_scale_) + o->local_position_;
  }
  return p;
}

Vec3 GameObject::inverse_transform_point(Vec3 world) const {
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  Vec3 p = world;
  from_root(this, [&](const GameObject& o) {
    p = o.local_rotation_.inverse() * (p - o.local_position_);
    p = {div(p.x, o.local_scale_.x), div(p.y, o.local_scale_.y), div(p.z, o.local_scale_.z)};
  });
  return p;
}

void GameObject::translate(Vec3 delta, Space space) {
  // The delta is turned but not scaled: a step of 1 under a parent of scale 2 is still 1 world
  // unit, stored as 0.5 locally.
  Vec3 world_delta = space == Space::Self ? rotation() * delta : delta;
  set_position(position() + world_delta);
}

void GameObject::rotate(Vec3 degrees, Space space) {
  Quat r = Quat::euler(degrees);
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the world case below puts r on
    // the left.
    local_rotation_ = (local_rotation_ * r).normalized();
    moved();
  } else {
    Quat world = rotation();
    set_rotation(r * world);
  }
}

void GameObject::look_at(Vec3 target, Vec3 world_up) {
  Vec3 dir = target - position();
  // A target at the object's own position gives no direction, so the rotation is kept.
  if (dir.length() < 1e-6f) return;
  set_rotation(Quat::look_rotation(dir, world_up));
}

Component& GameObject::attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.object_ = this;
  components_.push_back(std::move(component));
  ++engine_->hierarchy_version_;
  ++engine_->components_version_;
  engine_->register_component(c);
  return c;
}

void GameObject::send_message(std::string_view op) {
  if (!active_in_hierarchy_ || destroyed_) return;  // messages do not reach hidden objects
  engine_->call_operation(*this, op, "message");
}

void GameObject::collect_subtree(std::vector<GameObject*>& out) {
  // Pre-order, children in order, without recursion (a chain may be deeper than the stack).
  std::vector<GameObject*> pending{this};
  while (!pending.empty()) {
    GameObject* o = pending.back();
    pending.pop_back();
    out.push_back(o);
    for (std::size_t i = o->children_.size(); i-- > 0;) pending.push_back(o->children_[i]);
  }
}

// Component members that need the engine.

Engine& Component::engine() const { return object_->engine(); }

const Operation* Component::find_operation(std::string_view name) const {
  for (const Operation& o : operations()) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

std::string_view Component::class_name() const { return class_name_; }

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Counted even when the hooks below are skipped, as while a scene is being built.
  if (object_) ++object_->engine().hierarchy_version_;
  if (destroyed_ || !object_ || object_->engine().building_scene()) return;
  Engine& e = object_->engine();
  if (enabled) {
    e.activate(*this);
  } else if (enable_called_) {
    // Cleared before the hook, so on_disable pairs with one earlier enable and a nested call does
    // not find the flag still set.
    enable_called_ = false;
    e.guard(this, "on_disable", [&] { on_disable(); });
  }
}

bool Component::is_active_and_enabled() const {
  return !destroyed_ && enabled_ && object_ && object_->active_in_hierarchy();
}

GameObject& Component::find(std::string_view name, std::source_location where) const {
  return engine().require(name, where);
}

GameObject* Component::try_find(std::string_view name) const { return engine().find(name); }

void Component::invoke(std::string_view op, float seconds) {
  // The name is resolved now, not when the delay ends, so an unknown operation is logged at the
  // call and nothing is scheduled.
  const Operation* o = find_operation(op);
  if (!o) {
    engine().log().error("invoke: no operation \"" + std::string(op) + "\" on " +
                         std::string(class_name_) + " of \"" + object_->name() + "\"");
    return;
  }
  engine().invoke(*this, *o, seconds);
}

void Component::cancel_invoke() { engine().cancel_invoke(*this); }
void Component::cancel_invoke(std::string_view op) { engine().cancel_invoke(*this, op); }
bool Component::is_invoking(std::string_view op) const { return engine().is_invoking(*this, op); }

}  // namespace engine
