#pragma once
// The base of every script component, and the table of named operations that
// buttons, delayed calls and tween callbacks reach by name.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/errors.hpp"

namespace engine {

class Engine;
class GameObject;
class Collider;
class Collider2D;
struct Collision;
struct Collision2D;
struct PointerEvent;
struct SceneInfo;

class Component;

/// One named operation: a public member function without arguments, or with one int (a
/// button binding can carry the int; called by name alone it gets 0).
struct Operation {
  std::string_view name;
  void (*call)(Component&);
  void (*call_with)(Component&, int) = nullptr;  ///< Set for operations taking an int.
};
using OperationTable = std::span<const Operation>;

/// The receivers of a named call on one target, looked up once: a button, a control or a
/// tween calls them again directly while the target, the text of the name (its address and
/// length) and the game's set of components stay the same (Engine::components_version()).
/// A binding's name is changed by assigning the whole binding, cache included, never in place.
struct CallCache {
  static constexpr std::size_t kMax = 4;  ///< More receivers than this are looked up each call.
  const GameObject* target = nullptr;
  const char* name = nullptr;  ///< Compared, never read: the name's text lives with its owner.
  std::size_t name_size = 0;
  std::uint64_t version = 0;  ///< 0: nothing looked up yet.
  std::uint8_t count = 0;
  std::array<Component*, kMax> components{};
  std::array<const Operation*, kMax> ops{};
};

/// Who makes a named call, for its error lines: "button \"Play\"", "tween"... Only put into
/// words when a line is written.
struct CallSite {
  std::string_view kind;
  const GameObject* object = nullptr;
  CallSite(const char* k) : kind(k) {}  // NOLINT(google-explicit-constructor): a plain label
  CallSite(std::string_view k, const GameObject* o = nullptr) : kind(k), object(o) {}
  std::string text() const;
};

namespace detail {
template <class T>
struct MemberClass;
template <class C>
struct MemberClass<void (C::*)()> {
  using type = C;
};
template <class C>
struct MemberClass<void (C::*)(int)> {
  using type = C;
};
template <auto Method>
void call_member(Component& c) {
  using C = typename MemberClass<decltype(Method)>::type;
  if constexpr (std::is_invocable_v<decltype(Method), C&>) {
    (static_cast<C&>(c).*Method)();
  } else {
    (static_cast<C&>(c).*Method)(0);
  }
}
// One object per class: its address names the class.
template <class T>
inline constexpr char kind_tag = 0;
template <auto Method>
void call_member_with(Component& c, int argument) {
  using C = typename MemberClass<decltype(Method)>::type;
  (static_cast<C&>(c).*Method)(argument);
}
}  // namespace detail

/// Table entry for `Method` published as `name`.
template <auto Method>
constexpr Operation op(std::string_view name) {
  using C = typename detail::MemberClass<decltype(Method)>::type;
  if constexpr (std::is_invocable_v<decltype(Method), C&>) {
    return {name, &detail::call_member<Method>};
  } else {
    return {name, &detail::call_member<Method>, &detail::call_member_with<Method>};
  }
}

/// ENGINE_OP(GameController, okbtn) publishes GameController::okbtn as "okbtn".
#define ENGINE_OP(Class, name) ::engine::op<&Class::name>(#name)

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  // Lifecycle hooks, called by the engine.
  /// Once, when the object is first active in the hierarchy (at scene load for active objects).
  virtual void awake() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  /// Once, before the first update, for enabled components on active objects.
  virtual void start() {}
  /// Every frame, for enabled components on active objects.
  virtual void update() {}
  /// Every fixed physics step, for enabled components on active objects.
  virtual void fixed_update() {}
  virtual void on_destroy() {}
  /// After a scene has loaded (after its objects' awake, before their start).
  virtual void on_scene_loaded(const SceneInfo&) {}

  // Physics events reach a component whether it is enabled or not.
  virtual void on_trigger_enter(Collider&) {}
  virtual void on_trigger_exit(Collider&) {}
  virtual void on_collision_enter(const Collision&) {}
  virtual void on_collision_exit(const Collision&) {}
  virtual void on_trigger_enter_2d(Collider2D&) {}
  virtual void on_trigger_exit_2d(Collider2D&) {}
  virtual void on_collision_enter_2d(const Collision2D&) {}
  virtual void on_collision_exit_2d(const Collision2D&) {}

  /// After the engine cleared reference field `field` because its object went with its
  /// scene (a null there then reads as missing, not as "use the default").
  virtual void on_reference_cleared(std::string_view /*field*/) {}

  virtual void on_pointer_down(const PointerEvent&) {}
  virtual void on_pointer_drag(const PointerEvent&) {}
  virtual void on_pointer_up(const PointerEvent&) {}

  /// The operations this class publishes by name.
  virtual OperationTable operations() const { return {}; }
  /// The operation called `name`, or null.
  const Operation* find_operation(std::string_view name) const;

  /// The class name used in scene files and log lines.
  std::string_view class_name() const;

  GameObject& game_object() const { return *object_; }
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  /// Enables or disables the per-frame hooks; calls on_enable / on_disable on an active object.
  void set_enabled(bool enabled);
  /// Enabled, on an object that is active in the hierarchy, and not destroyed.
  bool is_active_and_enabled() const;
  bool destroyed() const { return destroyed_; }
  /// Creation sequence within its engine: with the address, names this component for good.
  std::uint64_t creation_order() const { return order_; }

  // Conveniences for game code, all through the engine of this component's object.
  /// The active object called `name`; throws MissingObject when it is absent or hidden.
  GameObject& find(std::string_view name,
                   std::source_location where = std::source_location::current()) const;
  /// The active object called `name`, or null.
  GameObject* try_find(std::string_view name) const;
  /// Calls operation `op` of this component after `seconds` of scaled time.
  void invoke(std::string_view op, float seconds);
  void cancel_invoke();
  void cancel_invoke(std::string_view op);
  bool is_invoking(std::string_view op) const;

 private:
  friend class Engine;
  friend class GameObject;
  friend class ComponentRegistry;
  GameObject* object_ = nullptr;
  std::string_view class_name_;
  std::uint64_t order_ = 0;
  bool enabled_ = true;
  bool awakened_ = false;
  bool started_ = false;
  bool enable_called_ = false;  // on_enable delivered and not yet matched by on_disable
  bool destroyed_ = false;
  // Whether the class has its own update / fixed_update: the engine calls only those, so a
  // frame does not walk the many components that have none. True unless known otherwise.
  bool has_update_ = true;
  bool has_fixed_update_ = true;
  // The class it was made as (a tag per class), so that looking up a final class is a
  // comparison instead of a dynamic_cast; null for a component made otherwise.
  const void* kind_ = nullptr;

  template <class T>
  friend T* component_cast(Component* c);

 public:
  /// Notes which per-frame hooks class T overrides (made through add_component or the registry).
  template <class T>
  static void note_hooks(Component& c) {
    // A hook redeclared out of reach (private) counts as overridden.
    if constexpr (requires { &T::update; }) {
      c.has_update_ = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
    }
    if constexpr (requires { &T::fixed_update; }) {
      c.has_fixed_update_ = !std::is_same_v<decltype(&T::fixed_update), void (Component::*)()>;
    }
    c.kind_ = &detail::kind_tag<T>;
  }
};

/// `c` as a T, or null: dynamic_cast, but for a final class only the made-as tag is compared
/// (nothing can derive from it, so the tag decides). The game looks components up by class
/// every frame, and a failed dynamic_cast walks the whole class tree.
template <class T>
T* component_cast(Component* c) {
  using Plain = std::remove_cv_t<T>;
  if constexpr (std::is_final_v<Plain>) {
    if (c->kind_ == &detail::kind_tag<Plain>) return static_cast<T*>(c);
    if (c->kind_) return nullptr;
  }
  return dynamic_cast<T*>(c);
}

}  // namespace engine
