#pragma once
// The component classes scene files may name, each with a table of its public fields:
// how a written value is checked and stored, and how a field reads back as text.
//
// A class lists its fields in a static describe(), defined in its .cpp:
//   void GameController::describe(engine::Fields<GameController>& f) {
//     f.field("levelTime", &GameController::levelTime).field("cart", &GameController::cart);
//   }
// Every class also has the field "enabled" (bool). The registry is not thread-safe.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/button.hpp"
#include "platform/game_object.hpp"
#include "platform/math.hpp"
#include "platform/scene_value.hpp"

namespace engine {

struct Material;

/// A component type that a reference field accepts (the field's `T*`), known without an instance.
struct ComponentType {
  std::string (*label)();                   ///< The type's name, for messages.
  bool (*accepts)(void (*throw_pointer)());  ///< True when the thrower's class is this type or derives from it.
  Component* (*first_on)(const GameObject&);  ///< The first live component of the type on an object.
};

namespace detail {
// A thrown C* is caught as T* exactly when C derives from T: an is-a test between two
// types known in different places, without making an instance of either.
template <class C>
[[noreturn]] void throw_pointer() {
  throw static_cast<C*>(nullptr);
}
template <class T>
bool accepts_thrown(void (*thrower)()) {
  try {
    thrower();
  } catch (T*) {
    return true;
  } catch (...) {
    return false;
  }
  return false;
}
template <class T>
std::string type_label() {
  return demangled_class_name(typeid(T));
}
template <class T>
Component* first_component(const GameObject& object) {
  return object.get_component<T>();
}
template <class T>
inline constexpr ComponentType component_type{&type_label<T>, &accepts_thrown<T>,
                                              &first_component<T>};
}  // namespace detail

/// Turns object references written as names or paths into objects.
class ReferenceResolver {
 public:
  virtual ~ReferenceResolver() = default;
  /// The object `ref` names; false with `error` when none. `out` stays null in a dry run
  /// (a scene file being checked before anything is built).
  virtual bool object(std::string_view ref, GameObject*& out, std::string& error) = 0;
  /// The first component accepted by `type` on the object `ref` names; false with `error`
  /// when there is no such object or it carries no such component. Null in a dry run.
  virtual bool component(std::string_view ref, const ComponentType& type, Component*& out,
                         std::string& error) = 0;
};

/// Value conversions of the field types. Each read() stores into `out` or returns false
/// with `error` saying what is wrong (without the file and line).
namespace field_io {
bool read(const SceneValue& v, ReferenceResolver& refs, bool& out, std::string& error);
bool read(const SceneValue& v, ReferenceResolver& refs, int& out, std::string& error);
bool read(const SceneValue& v, ReferenceResolver& refs, float& out, std::string& error);
bool read(const SceneValue& v, ReferenceResolver& refs, std::string& out, std::string& error);
bool read(const SceneValue& v, ReferenceResolver& refs, Vec2& out, std::string& error);
bool read(const SceneValue& v, ReferenceResolver& refs, Vec3& out, std::string& error);
bool read(const SceneValue& v, ReferenceResolver& refs, Color& out, std::string& error);
/// Euler angles in degrees.
bool read(const SceneValue& v, ReferenceResolver& refs, Quat& out, std::string& error);
bool read(const SceneValue& v, ReferenceResolver& refs, GameObject*& out, std::string& error);
/// An operation name (on the button's target), or (object, operation).
bool read(const SceneValue& v, ReferenceResolver& refs, Binding& out, std::string& error);
/// A material: its colour "(r, g, b[, a])", or "((r, g, b[, a]), (x, y))" with a texture offset.
bool read(const SceneValue& v, ReferenceResolver& refs, Material& out, std::string& error);
bool read_component(const SceneValue& v, ReferenceResolver& refs, const ComponentType& type,
                    Component*& out, std::string& error);
/// Checks that `v` is a list; the error names what was written instead.
bool expect_list(const SceneValue& v, std::string& error);

// Clearing references whose object is destroyed (its memory goes when its scene unloads):
// each returns true when it cleared something. A cleared binding keeps its operation and
// reads as missing (see Binding::target_lost).
bool clear_destroyed(GameObject*& ref);
bool clear_destroyed(Binding& ref);
template <class C>
  requires std::is_base_of_v<Component, C>
bool clear_destroyed(C*& ref) {
  if (!ref || (!ref->destroyed() && !ref->game_object().destroyed())) return false;
  ref = nullptr;
  return true;
}
template <class X>
  requires requires(X& x) { clear_destroyed(x); }
bool clear_destroyed(std::vector<X>& list) {
  bool cleared = false;
  for (X& item : list) cleared = clear_destroyed(item) || cleared;
  return cleared;
}

template <class C>
  requires std::is_base_of_v<Component, C>
bool read(const SceneValue& v, ReferenceResolver& refs, C*& out, std::string& error) {
  Component* found = nullptr;
  if (!read_component(v, refs, detail::component_type<C>, found, error)) return false;
  out = static_cast<C*>(found);
  return true;
}

template <class X>
bool read(const SceneValue& v, ReferenceResolver& refs, std::vector<X>& out, std::string& error) {
  if (!expect_list(v, error)) return false;
  out.clear();
  out.reserve(v.items.size());
  for (std::size_t i = 0; i < v.items.size(); ++i) {
    X item{};
    if (!read(v.items[i], refs, item, error)) {
      error = "item " + std::to_string(i + 1) + ": " + error;
      return false;
    }
    out.push_back(std::move(item));
  }
  return true;
}

// Text forms: true/false, whole numbers, floats with up to 6 significant digits, quoted
// text, tuples "(1, 2, 3)", references as the object's path in quotes or null, lists "[...]".
void write(std::string& out, bool v);
void write(std::string& out, int v);
void write(std::string& out, float v);
void write(std::string& out, const std::string& v);
void write(std::string& out, Vec2 v);
void write(std::string& out, Vec3 v);
void write(std::string& out, Color v);
void write(std::string& out, Quat v);
void write(std::string& out, const GameObject* v);
void write(std::string& out, const Binding& v);
void write(std::string& out, const Material& v);

template <class C>
  requires std::is_base_of_v<Component, C>
void write(std::string& out, const C* v) {
  write(out, v ? &v->game_object() : static_cast<const GameObject*>(nullptr));
}

template <class X>
void write(std::string& out, const std::vector<X>& v) {
  out += '[';
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) out += ", ";
    write(out, static_cast<const X&>(v[i]));
  }
  out += ']';
}

/// Names of an enumeration's values.
using EnumNames = std::vector<std::pair<std::string, long long>>;
bool read_enum(const SceneValue& v, const EnumNames& names, long long& out, std::string& error);
void write_enum(std::string& out, const EnumNames& names, long long value);
}  // namespace field_io

/// One field of a component class.
class FieldAccess {
 public:
  /// How set_field_text reads text for this field.
  enum class TextForm : std::uint8_t {
    Value,      ///< scene-file value syntax
    Plain,      ///< text taken as it is, unless it starts with a quote
    Reference,  ///< an object name or path as it is, "null", or a quoted name
  };

  FieldAccess(std::string_view name, TextForm form) : name_(name), form_(form) {}
  FieldAccess(const FieldAccess&) = delete;
  FieldAccess& operator=(const FieldAccess&) = delete;
  virtual ~FieldAccess() = default;

  const std::string& name() const { return name_; }
  TextForm text_form() const { return form_; }
  /// Converts `value` and stores it in `target`; a null target only checks. Nothing is
  /// stored when it returns false with `error` (what is wrong, without file and line).
  virtual bool assign(Component* target, const SceneValue& value, ReferenceResolver& refs,
                      std::string& error) const = 0;
  /// The field's current value of `source` in the text forms of field_io::write.
  virtual std::string text(const Component& source) const = 0;
  /// Clears the references of `target` to destroyed objects; true when it cleared any.
  /// Fields that hold no references have nothing to clear.
  virtual bool clear_destroyed(Component& /*target*/) const { return false; }

 private:
  std::string name_;
  TextForm form_;
};

template <class T, class V>
class MemberField final : public FieldAccess {
 public:
  MemberField(std::string_view name, V T::*member)
      : FieldAccess(name, form_of()), member_(member) {}

  bool assign(Component* target, const SceneValue& value, ReferenceResolver& refs,
              std::string& error) const override {
    V converted{};
    if (!field_io::read(value, refs, converted, error)) return false;
    if (target) static_cast<T&>(*target).*member_ = std::move(converted);
    return true;
  }
  std::string text(const Component& source) const override {
    std::string out;
    field_io::write(out, static_cast<const T&>(source).*member_);
    return out;
  }
  bool clear_destroyed(Component& target) const override {
    if constexpr (requires(V& v) { field_io::clear_destroyed(v); }) {
      return field_io::clear_destroyed(static_cast<T&>(target).*member_);
    } else {
      return false;
    }
  }

 private:
  static constexpr TextForm form_of() {
    if constexpr (std::is_same_v<V, std::string>) return TextForm::Plain;
    if constexpr (std::is_pointer_v<V>) return TextForm::Reference;
    return TextForm::Value;
  }
  V T::*member_;
};

template <class T, class E>
class EnumField final : public FieldAccess {
 public:
  EnumField(std::string_view name, E T::*member, field_io::EnumNames names)
      : FieldAccess(name, TextForm::Value), member_(member), names_(std::move(names)) {}

  bool assign(Component* target, const SceneValue& value, ReferenceResolver&,
              std::string& error) const override {
    long long v = 0;
    if (!field_io::read_enum(value, names_, v, error)) return false;
    if (target) static_cast<T&>(*target).*member_ = static_cast<E>(v);
    return true;
  }
  std::string text(const Component& source) const override {
    std::string out;
    field_io::write_enum(out, names_, static_cast<long long>(static_cast<const T&>(source).*member_));
    return out;
  }

 private:
  E T::*member_;
  field_io::EnumNames names_;
};

template <class T, class E>
class EnumListField final : public FieldAccess {
 public:
  EnumListField(std::string_view name, std::vector<E> T::*member, field_io::EnumNames names)
      : FieldAccess(name, TextForm::Value), member_(member), names_(std::move(names)) {}

  bool assign(Component* target, const SceneValue& value, ReferenceResolver&,
              std::string& error) const override {
    if (!field_io::expect_list(value, error)) return false;
    std::vector<E> converted;
    converted.reserve(value.items.size());
    for (std::size_t i = 0; i < value.items.size(); ++i) {
      long long v = 0;
      if (!field_io::read_enum(value.items[i], names_, v, error)) {
        error = "item " + std::to_string(i + 1) + ": " + error;
        return false;
      }
      converted.push_back(static_cast<E>(v));
    }
    if (target) static_cast<T&>(*target).*member_ = std::move(converted);
    return true;
  }
  std::string text(const Component& source) const override {
    std::string out = "[";
    const auto& list = static_cast<const T&>(source).*member_;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i) out += ", ";
      field_io::write_enum(out, names_, static_cast<long long>(list[i]));
    }
    return out + "]";
  }

 private:
  std::vector<E> T::*member_;
  field_io::EnumNames names_;
};

/// A field of a type the engine does not know, with its own conversions.
template <class T, class V>
class CustomField final : public FieldAccess {
 public:
  using Reader = bool (*)(const SceneValue&, ReferenceResolver&, V&, std::string&);
  using Writer = void (*)(std::string&, const V&);
  /// Clears references to destroyed objects; a type that holds references must give one.
  using Clearer = bool (*)(V&);
  CustomField(std::string_view name, V T::*member, Reader reader, Writer writer,
              Clearer clearer = nullptr)
      : FieldAccess(name, TextForm::Value),
        member_(member),
        read_(reader),
        write_(writer),
        clear_(clearer) {}

  bool assign(Component* target, const SceneValue& value, ReferenceResolver& refs,
              std::string& error) const override {
    V converted{};
    if (!read_(value, refs, converted, error)) return false;
    if (target) static_cast<T&>(*target).*member_ = std::move(converted);
    return true;
  }
  std::string text(const Component& source) const override {
    std::string out;
    write_(out, static_cast<const T&>(source).*member_);
    return out;
  }
  bool clear_destroyed(Component& target) const override {
    return clear_ && clear_(static_cast<T&>(target).*member_);
  }

 private:
  V T::*member_;
  Reader read_;
  Writer write_;
  Clearer clear_;
};

class ComponentRegistry;
template <class T>
class Fields;

/// A registered component class: its scene-file name, its fields, how to make one.
class ComponentClass {
 public:
  ComponentClass(const ComponentClass&) = delete;
  ComponentClass& operator=(const ComponentClass&) = delete;

  /// The name scene files use; lives as long as the registry.
  const std::string& name() const { return name_; }
  /// Every field, "enabled" first, then in describe() order.
  const std::vector<std::unique_ptr<FieldAccess>>& fields() const { return fields_; }
  /// The field called `name`, or null.
  const FieldAccess* field(std::string_view name) const;
  /// True when instances of this class are `type` or derive from it.
  bool is_a(const ComponentType& type) const;
  /// Clears every reference of `target` (an instance of this class) to a destroyed object,
  /// telling the component which fields it cleared (Component::on_reference_cleared).
  void clear_destroyed_references(Component& target) const;

 private:
  friend class ComponentRegistry;
  template <class T>
  friend class Fields;
  ComponentClass(std::string_view name, std::type_index type,
                 std::unique_ptr<Component> (*maker)(), void (*throw_pointer)());
  /// Adds a field; a second field of the same name is a programming error (std::logic_error).
  void add_field(std::unique_ptr<FieldAccess> field);

  std::string name_;
  std::type_index type_;
  std::unique_ptr<Component> (*make_)();
  void (*throw_pointer_)();
  std::vector<std::unique_ptr<FieldAccess>> fields_;
  mutable std::vector<std::pair<const ComponentType*, bool>> is_a_cache_;
};

/// The builder handed to a class's describe().
template <class T>
class Fields {
 public:
  explicit Fields(ComponentClass& target) : target_(target) {}

  /// Adds the fields a base class's describe lists: `f.inherit(&Base::describe).field(...)`.
  template <class B>
  Fields& inherit(void (*describe)(Fields<B>&)) {
    static_assert(std::is_base_of_v<B, T>, "inherit() takes a base class's describe");
    Fields<B> base(target_);
    describe(base);
    return *this;
  }

  /// Publishes member `member` (of T or a base of T) as `name`.
  template <class V, class C>
  Fields& field(std::string_view name, V C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the class or a base");
    target_.add_field(std::make_unique<MemberField<T, V>>(name, static_cast<V T::*>(member)));
    return *this;
  }
  /// Publishes a member of another type with its own conversions (see field_io for the
  /// contract of `reader` and `writer`).
  template <class V, class C>
  Fields& custom(std::string_view name, V C::*member,
                 typename CustomField<T, V>::Reader reader, typename CustomField<T, V>::Writer writer,
                 typename CustomField<T, V>::Clearer clearer = nullptr) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the class or a base");
    target_.add_field(std::make_unique<CustomField<T, V>>(name, static_cast<V T::*>(member),
                                                          reader, writer, clearer));
    return *this;
  }
  /// Publishes an enum member, written in scene files by the given names.
  template <class E, class C>
    requires std::is_enum_v<E>
  Fields& enumeration(std::string_view name, E C::*member,
                      std::initializer_list<std::pair<std::string_view, std::type_identity_t<E>>> names) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the class or a base");
    target_.add_field(std::make_unique<EnumField<T, E>>(name, static_cast<E T::*>(member),
                                                        enum_names<E>(names)));
    return *this;
  }
  /// Publishes a list of enum values.
  template <class E, class C>
    requires std::is_enum_v<E>
  Fields& enumeration(std::string_view name, std::vector<E> C::*member,
                      std::initializer_list<std::pair<std::string_view, std::type_identity_t<E>>> names) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the class or a base");
    target_.add_field(std::make_unique<EnumListField<T, E>>(
        name, static_cast<std::vector<E> T::*>(member), enum_names<E>(names)));
    return *this;
  }

 private:
  template <class E>
  static field_io::EnumNames enum_names(std::initializer_list<std::pair<std::string_view, E>> names) {
    field_io::EnumNames out;
    for (const auto& [n, v] : names) out.emplace_back(std::string(n), static_cast<long long>(v));
    return out;
  }
  ComponentClass& target_;
};

class ComponentRegistry {
 public:
  ComponentRegistry();
  ComponentRegistry(ComponentRegistry&&) noexcept;
  ComponentRegistry& operator=(ComponentRegistry&&) noexcept;
  ~ComponentRegistry();

  /// Registers T as `class_name`, with the fields of T::describe when T has one (a class
  /// without its own describe has its base's). A name registered twice is a programming
  /// error (std::logic_error).
  template <class T>
  void add(std::string_view class_name) {
    if constexpr (requires { &T::describe; }) {
      add<T>(class_name, &T::describe);
    } else {
      add_class_of<T>(class_name);
    }
  }
  /// Registers T as `class_name` with the fields `describe` lists, for T or a base of T
  /// (for classes whose header is not the place for it, like the engine's own).
  template <class T, class B>
  void add(std::string_view class_name, void (*describe)(Fields<B>&)) {
    static_assert(std::is_base_of_v<B, T>, "describe() must list fields of the class or a base");
    ComponentClass& c = add_class_of<T>(class_name);
    Fields<B> fields(c);
    describe(fields);
  }

  /// The class registered as `class_name`, or null.
  const ComponentClass* find(std::string_view class_name) const;
  /// The registered class of a component (by its C++ type, else by its class name), or null.
  const ComponentClass* class_of(const Component& component) const;
  /// Every registered name, in registration order.
  std::vector<std::string_view> class_names() const;

  /// A new component of the class, its class name set; null for an unknown name. The
  /// registry must outlive the component (it owns the name).
  std::unique_ptr<Component> create(std::string_view class_name) const;
  std::unique_ptr<Component> create(const ComponentClass& type) const;

  /// A field's current value as text (see field_io::write), or nothing when the
  /// component's class or the field is unknown.
  std::optional<std::string> get_field_text(const Component& component,
                                            std::string_view field) const;
  /// Sets a field from text: scene-file value syntax, except that text fields take plain
  /// text and reference fields a plain name or path (quote either to use escapes).
  /// References resolve among the engine's live objects, hidden ones included. False with
  /// `error` when the class, the field or the value is refused; the field is then unchanged.
  bool set_field_text(Component& component, std::string_view field, std::string_view text,
                      std::string& error) const;

 private:
  template <class T>
  static std::unique_ptr<Component> make() {
    auto c = std::make_unique<T>();
    Component::note_hooks<T>(*c);
    return c;
  }
  template <class T>
  ComponentClass& add_class_of(std::string_view class_name) {
    static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
    return add_class(class_name, typeid(T), &make<T>, &detail::throw_pointer<T>);
  }
  ComponentClass& add_class(std::string_view name, std::type_index type,
                            std::unique_ptr<Component> (*maker)(), void (*throw_pointer)());

  std::vector<std::unique_ptr<ComponentClass>> classes_;
  std::unordered_map<std::string_view, const ComponentClass*> by_name_;
  std::unordered_map<std::type_index, const ComponentClass*> by_type_;
};

/// Registers the engine's own components: Button, TextLabel, Rigidbody, BoxCollider,
/// SphereCollider, BoxCollider2D, Renderer, Camera, Sprite, Animation, VehicleController,
/// ChaseCamera, PathFollower, Joystick, TargetMarkers, AudioSource, AudioMixer, Toggle,
/// Slider, ParticleSystem, SceneLoader and ObjectSwitch.
void register_platform_components(ComponentRegistry& registry);

}  // namespace engine
