#pragma once
// Scene objects: name, tag, active flags, parent and transform, and their components.

#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace engine {

class Scene;

enum class Space : std::uint8_t { Self, World };

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& name() const { return name_; }
  void set_name(std::string name);
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }

  /// The object's own flag.
  bool active_self() const { return active_self_; }
  /// Active itself and every parent active: only such objects are found, updated and collide.
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  /// Shows or hides the object; enable / disable hooks run for the subtree whose state changes.
  void set_active(bool active);

  GameObject* parent() const { return parent_; }
  /// Re-parents the object; keeps the world transform when `keep_world` is true.
  void set_parent(GameObject* parent, bool keep_world = true);
  const std::vector<GameObject*>& children() const { return children_; }
  /// A descendant by relative path "a/b/c", hidden ones included; null when absent.
  GameObject* find_child(std::string_view path) const;
  /// Like find_child, but throws MissingObject when absent.
  GameObject& child(std::string_view path,
                    std::source_location where = std::source_location::current()) const;
  /// "Root/Parent/Name".
  std::string path() const;

  // Transform. Positions in metres (world units), rotations in degrees or quaternions.
  Vec3 local_position() const { return local_position_; }
  void set_local_position(Vec3 p) {
    local_position_ = p;
    moved();
  }
  Quat local_rotation() const { return local_rotation_; }
  void set_local_rotation(Quat q) {
    local_rotation_ = q.normalized();
    moved();
  }
  Vec3 local_euler_angles() const { return local_rotation_.euler_angles(); }
  void set_local_euler_angles(Vec3 degrees) {
    local_rotation_ = Quat::euler(degrees);
    moved();
  }
  Vec3 local_scale() const { return local_scale_; }
  void set_local_scale(Vec3 s) {
    local_scale_ = s;
    moved();
  }
  /// The latest change of a local transform here or up the parents (a stamp of the process's
  /// transform clock): what is worked out from the world transform keeps while it is not newer.
  std::uint64_t last_moved() const {
    std::uint64_t t = moved_at_;
    for (const GameObject* p = parent_; p; p = p->parent_) t = t > p->moved_at_ ? t : p->moved_at_;
    return t;
  }
  /// The transform clock now.
  static std::uint64_t transform_clock() { return transform_clock_; }

  Vec3 position() const;
  void set_position(Vec3 world);
  Quat rotation() const;
  void set_rotation(Quat world);
  Vec3 euler_angles() const { return rotation().euler_angles(); }
  void set_euler_angles(Vec3 degrees) { set_rotation(Quat::euler(degrees)); }
  /// Product of the scales up the hierarchy (exact without rotated, non-uniform parents).
  Vec3 lossy_scale() const;

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }

  /// Moves by `delta`, in the object's own axes (Self) or world axes.
  void translate(Vec3 delta, Space space = Space::Self);
  /// Rotates by Euler angles in degrees about the object's own axes (Self) or world axes.
  void rotate(Vec3 degrees, Space space = Space::Self);
  /// Rotates so that forward points at `target` (world position).
  void look_at(Vec3 target, Vec3 world_up = Vec3::up());
  /// Local point to world point, and back.
  Vec3 transform_point(Vec3 local) const;
  Vec3 inverse_transform_point(Vec3 world) const;

  // Components.
  template <class T>
  T* get_component() const {
    for (auto& c : components_)
      if (auto* t = component_cast<T>(c.get()); t && !c->destroyed()) return t;
    return nullptr;
  }
  /// Like get_component, but throws MissingObject when there is none.
  template <class T>
  T& require(std::source_location where = std::source_location::current()) const {
    if (T* t = get_component<T>()) return *t;
    throw MissingObject("no " + type_label<T>() + " on \"" + name_ + "\"", where);
  }
  /// First component of type T on this object or a descendant (hidden ones too when asked).
  template <class T>
  T* get_component_in_children(bool include_hidden = false) const {
    if (T* t = get_component<T>()) return t;
    // Pre-order without recursion: a chain may be deeper than the stack goes.
    std::vector<const GameObject*> pending(children_.rbegin(), children_.rend());
    while (!pending.empty()) {
      const GameObject* c = pending.back();
      pending.pop_back();
      if (!include_hidden && !c->active_in_hierarchy()) continue;
      if (T* t = c->get_component<T>()) return t;
      pending.insert(pending.end(), c->children_.rbegin(), c->children_.rend());
    }
    return nullptr;
  }
  template <class T>
  T& add_component() {
    auto owned = std::make_unique<T>();
    Component::note_hooks<T>(*owned);
    T& ref = *owned;
    attach(std::move(owned));
    return ref;
  }
  /// Takes ownership of a component made elsewhere (the scene loader's registry).
  Component& attach(std::unique_ptr<Component> component);
  /// Room for `count` components in all, so that attaching them grows the list once.
  void reserve_components(std::size_t count) { components_.reserve(count); }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Calls operation `op` on every component that publishes it; logs when none does.
  void send_message(std::string_view op);

  Engine& engine() const { return *engine_; }
  Scene* scene() const { return scene_; }
  bool destroyed() const { return destroyed_; }
  /// Creation sequence; gives a stable order to everything the engine iterates.
  std::uint64_t id() const { return id_; }

 private:
  friend class Engine;
  GameObject(Engine& engine, Scene* scene, std::string name, std::uint64_t id);

  template <class T>
  static std::string type_label();
  void refresh_hierarchy(bool parent_active);
  void collect_subtree(std::vector<GameObject*>& out);

  Engine* engine_;
  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  std::uint64_t id_;
  std::uint32_t name_entry_ = 0xffffffffu;  // the engine's name index entry; none while unlisted
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;  // set once the object is placed in a scene
  bool destroyed_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  Vec3 local_position_{};
  Quat local_rotation_{};
  Vec3 local_scale_ = Vec3::one();
  std::uint64_t moved_at_ = 0;
  std::vector<std::unique_ptr<Component>> components_;
  static inline std::uint64_t transform_clock_ = 0;
  void moved() { moved_at_ = ++transform_clock_; }
};

std::string demangled_class_name(const std::type_info& type);

template <class T>
std::string GameObject::type_label() {
  return demangled_class_name(typeid(T));
}

}  // namespace engine
