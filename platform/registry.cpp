/*
 * Turns component fields into scene text and back, and keeps the table of component classes that
 * can be created by name. A class holds a list of named field accessors; setting a field finds the
 * class from the component, the accessor from the field name, then parses the text into a
 * SceneValue and lets the accessor check and store it. The read overloads report failure by
 * returning false with a message in `error`, which callers prefix with the item, field or class as
 * it travels out, while the write overloads go the other way. References are resolved through a
 * ReferenceResolver, so the readers need not know where objects come from. The describe functions
 * near the end tie field names to members, and register_platform_components has to fill a registry
 * before it can create or edit the engine's own classes.
 */
#include "platform/registry.hpp"


#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/button.hpp"
#include "platform/collider.hpp"
#include "platform/animation.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/object_switch.hpp"
#include "platform/particles.hpp"
#include "platform/input_field.hpp"
#include "platform/map.hpp"
#include "platform/render.hpp"
#include "platform/rigidbody.hpp"
#include "platform/scene_value.hpp"
#include "platform/scene_loader.hpp"
#include "platform/target_markers.hpp"
#include "platform/text_label.hpp"
#include "platform/ui_controls.hpp"
#include "platform/vehicle.hpp"

namespace engine {

namespace field_io {
namespace {


// What was written instead of the expected value, for messages.
std::string shown(const SceneValue& v) {
  switch (v.kind) {
    case SceneValue::Kind::Null: return "null";
    case SceneValue::Kind::Bool: return v.boolean ? "true" : "false";
    case SceneValue::Kind::Number: return v.text;
    case SceneValue::Kind::Text: {
      // Unquoted text is shown bare, so a message tells the word null from the text "null".
      if (!v.quoted) return v.text;
      std::string out;
      // Long text is cut so that a message stays on one readable line: a text of 50 characters
      // shows its first 40 followed by "...", while one of exactly 40 is shown whole.
      append_quoted(out, v.text.size() > 40 ? v.text.substr(0, 40) + "..." : v.text);
      return out;
    }
    case SceneValue::Kind::Tuple:
      return "a tuple of " + std::to_string(v.items.size()) +
             (v.items.size() == 1 ? " value" : " values");
    case SceneValue::Kind::List: return "a list";
  }
  return "?";
}

// Builds the common message and returns false in every case, so a reader can report a mismatch and
// fail in one statement: `return expected(error, "a number", v)`.
bool expected(std::string& error, std::string_view what, const SceneValue& v) {
  error = "expected " + std::string(what) + ", got " + shown(v);
  return false;
}

// Shared by the float reader and the tuple reader; `what` names the wanted form in the message.
// `out` is written only on success.
bool number(const SceneValue& v, float& out, std::string& error, std::string_view what) {
  if (v.kind != SceneValue::Kind::Number) return expected(error, what, v);
  // Tested before the cast, because converting a double beyond the float range is undefined. 1e39
  // is refused, as the largest float is about 3.4e38. The comparison is written negated so that a
  // NaN, which compares false with everything, is refused as well.
  if (!(std::fabs(v.number) <= static_cast<double>(std::numeric_limits<float>::max()))) {
    error = v.text + " is out of range for a float";
    return false;
  }
  out = static_cast<float>(v.number);
  return true;
}

// Reads a tuple of `n` (or `n_alt`) numbers into `out`.
bool numbers(const SceneValue& v, float* out, std::size_t n, std::size_t n_alt,
             std::string_view form, std::string& error) {
  if (v.kind != SceneValue::Kind::Tuple) return expected(error, form, v);
  // This check also guards the caller's array: the loop below writes one float for each item, so
  // `out` must have room for the larger of the two counts. A form with a single length passes the
  // same number twice.
  if (v.items.size() != n && v.items.size() != n_alt) {
    error = "expected " + std::string(form) + ", got " + std::to_string(v.items.size()) +
            (v.items.size() == 1 ? " value" : " values");
    return false;
  }
  // Values before a bad one have already been written to `out`, so callers pass a local array and
  // copy it to the field only on success. Positions are counted from 1: (1, x, 3) read as a Vec3
  // gives "in (x, y, z), value 2: expected a number, got x".
  for (std::size_t i = 0; i < v.items.size(); ++i) {
    if (!number(v.items[i], out[i], error, "a number")) {
      error = "in " + std::string(form) + ", value " + std::to_string(i + 1) + ": " + error;
      return false;
    }
  }
  return true;
}

// Callers deal with null before coming here, so text is the one kind left that can name an object.
// Whether the name exists is for the resolver to say.
bool reference_text(const SceneValue& v, std::string_view what, std::string& error) {
  if (v.kind == SceneValue::Kind::Text) return true;
  return expected(error, what, v);
}

constexpr std::string_view kObjectForm = "an object name or path, or null";

void write_float(std::string& out, float v) {
  char buf[32];
  // Six significant digits print 0.1f as "0.1" instead of the long tail its double value has. The
  // longest results, such as "-1.17549e-38", fit the buffer with room to spare.
  std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(v));
  out += buf;
}

// Gives the tuple form that `numbers` reads: the values 1, 0.5 and 0 become "(1, 0.5, 0)".
void write_floats(std::string& out, std::initializer_list<float> values) {
  out += '(';
  bool first = true;
  for (float f : values) {
    if (!first) out += ", ";
    first = false;
    write_float(out, f);
  }
  out += ')';
}

}  // namespace

// For readers of list fields, which call it before touching their output, so a value of the wrong
// kind leaves the old list in place.
bool expect_list(const SceneValue& v, std::string& error) {
  if (v.kind == SceneValue::Kind::List) return true;
  return expected(error, "a list [ ... ]", v);
}

bool read(const SceneValue& v, ReferenceResolver&, bool& out, std::string& error) {
  if (v.kind != SceneValue::Kind::Bool) return expected(error, "true or false", v);
  out = v.boolean;
  return true;
}

bool read(const SceneValue& v, ReferenceResolver&, int& out, std::string& error) {
  // 2.5 is refused here instead of being cut to 2; the message is the same as for a value that is
  // no number at all.
  if (v.kind != SceneValue::Kind::Number || !v.whole) return expected(error, "a whole number", v);
  // A double holds both int limits exactly, so the comparison is exact. It has to come before the
  // cast, which is undefined outside the range: 3000000000 is whole but is refused here.
  if (v.number < static_cast<double>(std::numeric_limits<int>::min()) ||
      v.number > static_cast<double>(std::numeric_limits<int>::max())) {
    error = v.text + " is out of range for an int (-2147483648 to 2147483647)";
    return false;
  }
  out = static_cast<int>(v.number);
  return true;
}

bool read(const SceneValue& v, ReferenceResolver&, float& out, std::string& error) {
  return number(v, out, error, "a number");
}

bool read(const SceneValue& v, ReferenceResolver&, std::string& out, std::string& error) {
  if (v.kind != SceneValue::Kind::Text) return expected(error, "text in quotes", v);
  out = v.text;
  return true;
}

bool read(const SceneValue& v, ReferenceResolver&, Vec2& out, std::string& error) {
  float f[2];
  if (!numbers(v, f, 2, 2, "(x, y)", error)) return false;
  out = {f[0], f[1]};
  return true;
}

bool read(const SceneValue& v, ReferenceResolver&, Vec3& out, std::string& error) {
  float f[3];
  if (!numbers(v, f, 3, 3, "(x, y, z)", error)) return false;
  out = {f[0], f[1], f[2]};
  return true;
}

bool read(const SceneValue& v, ReferenceResolver&, Color& out, std::string& error) {
  // The fourth value starts at 1, so a colour written as (r, g, b) comes out opaque; `numbers`
  // overwrites it only when an alpha is given.
  float f[4] = {1, 1, 1, 1};
  if (!numbers(v, f, 3, 4, "(r, g, b) or (r, g, b, a)", error)) return false;
  for (std::size_t i = 0; i < v.items.size(); ++i) {
    // Channels run from 0 to 1, not 0 to 255: (1, 0.5, 255) fails with value 3 named. The loop
    // goes over the items that were written, so the default alpha is not checked.
    if (!(f[i] >= 0 && f[i] <= 1)) {
      error = "in (r, g, b) or (r, g, b, a), value " + std::to_string(i + 1) + ": " +
              v.items[i].text + " is outside 0 to 1";
      return false;
    }
  }
  out = {f[0], f[1], f[2], f[3]};
  return true;
}

bool read(const SceneValue& v, ReferenceResolver&, Quat& out, std::string& error) {
  float f[3];
  if (!numbers(v, f, 3, 3, "Euler angles (x, y, z) in degrees", error)) return false;
  // Scene text holds degrees about three axes while the field holds a quaternion. The angles
  // themselves are not kept; the Quat writer works them out again from the rotation.
  out = Quat::euler({f[0], f[1], f[2]});
  return true;
}

// Null is a valid value that empties the reference, and it is handled before the text check, which
// would refuse it. Names and paths go to the resolver, which fills in `out` or explains the
// failure.
bool read(const SceneValue& v, ReferenceResolver& refs, GameObject*& out, std::string& error) {
  if (v.kind == SceneValue::Kind::Null) {
    out = nullptr;
    return true;
  }
  if (!reference_text(v, kObjectForm, error)) return false;
  return refs.object(v.text, out, error);
}

// The counterpart of the GameObject reader for references to a component: the text still names an
// object, and the resolver picks the component of the wanted type on it. The label of that type
// goes into the message.
bool read_component(const SceneValue& v, ReferenceResolver& refs, const ComponentType& type,
                    Component*& out, std::string& error) {
  if (v.kind == SceneValue::Kind::Null) {
    out = nullptr;
    return true;
  }
  if (!reference_text(v, "the name or path of an object with a " + type.label() + ", or null",
                      error)) {
    return false;
  }
  return refs.component(v.text, type, out, error);
}

bool read(const SceneValue& v, ReferenceResolver& refs, Binding& out, std::string& error) {
  constexpr std::string_view form = "an operation name, (object, operation) or (object, operation, int)";
  // A bare operation name is the short form, with neither an object nor an argument. `write` gives
  // this form back for such a binding.
  if (v.kind == SceneValue::Kind::Text) {
    out = Binding{nullptr, v.text, {}};
    return true;
  }
  if (v.kind != SceneValue::Kind::Tuple) return expected(error, form, v);
  if (v.items.size() != 2 && v.items.size() != 3) {
    error = "expected (object, operation) or (object, operation, int), got " +
            std::to_string(v.items.size()) + (v.items.size() == 1 ? " value" : " values");
    return false;
  }
  // The argument stays empty for a two-value tuple, which keeps (object, operation) distinct from
  // (object, operation, 0).
  std::optional<int> argument;
  if (v.items.size() == 3) {
    int n = 0;
    if (!read(v.items[2], refs, n, error)) {
      error = "binding argument: " + error;
      return false;
    }
    argument = n;
  }
  // Goes through the GameObject reader, so null is accepted here: (null, "open", 2) is a binding
  // without an object but with an argument.
  GameObject* target = nullptr;
  if (!read(v.items[0], refs, target, error)) {
    error = "binding object: " + error;
    return false;
  }
  if (v.items[1].kind != SceneValue::Kind::Text) {
    return expected(error, "an operation name as the binding's second value", v.items[1]);
  }
  // Assigned in one go after the three parts have been checked, so a failure in one of them leaves
  // the old binding whole.
  out = Binding{target, v.items[1].text, argument};
  return true;
}

// Matches names exactly, case included. A value of another kind and an unknown name both fall
// through to the message that lists the choices: with the names Box and Quad, an unquoted Cube
// gives "expected one of Box, Quad, got Cube".
bool read_enum(const SceneValue& v, const EnumNames& names, long long& out, std::string& error) {
  if (v.kind == SceneValue::Kind::Text) {
    for (const auto& [name, value] : names) {
      if (name == v.text) {
        out = value;
        return true;
      }
    }
  }
  std::string list;
  for (const auto& entry : names) list += (list.empty() ? "" : ", ") + entry.first;
  return expected(error, "one of " + list, v);
}

// Empties a reference to a destroyed object and tells whether it did; a second call returns false,
// since the reference is null by then. It asks the object itself, so it must run while the
// destroyed object's memory is still there.
bool clear_destroyed(GameObject*& ref) {
  if (!ref || !ref->destroyed()) return false;
  ref = nullptr;
  return true;
}

bool clear_destroyed(Binding& ref) {
  if (!ref.target || !ref.target->destroyed()) return false;
  ref.target = nullptr;
  // Records that there was a target once. Without it the binding would look like one written as a
  // bare operation name, and `write` would give it that form.
  ref.target_lost = true;
  return true;
}

void write(std::string& out, bool v) { out += v ? "true" : "false"; }
void write(std::string& out, int v) { out += std::to_string(v); }
void write(std::string& out, float v) { write_float(out, v); }
void write(std::string& out, const std::string& v) { append_quoted(out, v); }

void write(std::string& out, Vec2 v) { write_floats(out, {v.x, v.y}); }
void write(std::string& out, Vec3 v) { write_floats(out, {v.x, v.y, v.z}); }
void write(std::string& out, Color v) { write_floats(out, {v.r, v.g, v.b, v.a}); }
// Goes through the Vec3 writer, so a rotation is written as the three angles that the Quat reader
// takes.
void write(std::string& out, Quat v) { write(out, v.euler_angles()); }

// Writes a path in quotes or a bare null, so that an empty reference is not taken for an object
// called "null".
void write(std::string& out, const GameObject* v) {
  if (v) {
    append_quoted(out, v->path());
  } else {
    out += "null";
  }
}

void write(std::string& out, const Binding& v) {
  // The short form is used only when it loses nothing. A lost target is written out as (null,
  // "open"), and a binding with an argument needs the tuple even when it has no target: (null,
  // "open", 2).
  if (!v.target && !v.argument && !v.target_lost) {
    append_quoted(out, v.operation);
    return;
  }
  out += '(';
  write(out, static_cast<const GameObject*>(v.target));
  out += ", ";
  append_quoted(out, v.operation);
  if (v.argument) {
    out += ", ";
    write(out, *v.argument);
  }
  out += ')';
}

void write_enum(std::string& out, const EnumNames& names, long long value) {
  // When two names share a value, the first in the list is written, though read_enum accepts
  // either.
  for (const auto& [name, v] : names) {
    if (v == value) {
      out += name;
      return;
    }
  }
  out += std::to_string(value);  // a value without a name still reads back as something
}

}  // namespace field_io

namespace {

// "enabled", which every class has; set_enabled only records it while a scene is building.
class EnabledField final : public FieldAccess {
 public:
  EnabledField() : FieldAccess("enabled", TextForm::Value) {}
  bool assign(Component* target, const SceneValue& value, ReferenceResolver& refs,
              std::string& error) const override {
    // Read into a local first, so bad text does not reach the component. With a null `target` the
    // value is checked and nothing is stored.
    bool on = true;
    if (!field_io::read(value, refs, on, error)) return false;
    if (target) target->set_enabled(on);
    return true;
  }
  std::string text(const Component& source) const override {
    return source.enabled() ? "true" : "false";
  }
};

// References in set_field_text: the engine's live objects, hidden ones included.
class EngineResolver final : public ReferenceResolver {
 public:
  explicit EngineResolver(Engine& engine) : engine_(engine) {}

  // `out` is set to null when nothing is found, along with the message.
  bool object(std::string_view ref, GameObject*& out, std::string& error) override {
    out = lookup(ref);
    if (out) return true;
    error = "no object \"" + std::string(ref) + "\"";
    return false;
  }
  // Finds the object first and then asks the type for its first match on it, so the message can
  // tell a missing object from one that lacks the component.
  bool component(std::string_view ref, const ComponentType& type, Component*& out,
                 std::string& error) override {
    GameObject* o = nullptr;
    if (!object(ref, o, error)) return false;
    out = type.first_on(*o);
    if (out) return true;
    error = "object \"" + std::string(ref) + "\" has no " + type.label();
    return false;
  }

 private:
  GameObject* lookup(std::string_view ref) const {
    // The whole text is tried as a name first, so an object whose own name contains a slash can be
    // found. Names need not be unique: the first object that is not destroyed wins.
    for (GameObject* o : engine_.objects_named(ref)) {
      if (!o->destroyed()) return o;
    }
    auto slash = ref.find('/');
    if (slash == std::string_view::npos) return nullptr;
    // The part before the first slash must name a root, and the rest goes to find_child. For
    // "Farm/Barn/Door" that means roots called "Farm" and the child path "Barn/Door". Several
    // roots may share the name, so one without such a child does not end the search.
    for (GameObject* root : engine_.objects_named(ref.substr(0, slash))) {
      if (root->parent() || root->destroyed()) continue;
      if (GameObject* c = root->find_child(ref.substr(slash + 1))) return c;
    }
    return nullptr;
  }
  Engine& engine_;
};

}  // namespace

// ---- classes ---------------------------------------------------------------------------

ComponentClass::ComponentClass(std::string_view name, std::type_index type,
                               std::unique_ptr<Component> (*maker)(), void (*throw_pointer)())
    : name_(name), type_(type), make_(maker), throw_pointer_(throw_pointer) {
  // Added before the class's own fields, so "enabled" comes first in the list and add_field
  // refuses a second field of that name.
  fields_.push_back(std::make_unique<EnabledField>());
}

// Compares names exactly and returns null for an unknown one. The accessor belongs to this class;
// as it is held by pointer, its address does not change when more fields are added.
const FieldAccess* ComponentClass::field(std::string_view name) const {
  for (const auto& f : fields_) {
    if (f->name() == name) return f.get();
  }
  return nullptr;
}

// Answers are remembered per type, so `accepts` runs once for each type asked about. The cache is
// filled from a const method, so calls from several threads need a lock around them. Its key is
// the address of the ComponentType, which therefore must not be reused for another type while this
// class lives.
bool ComponentClass::is_a(const ComponentType& type) const {
  for (const auto& [t, answer] : is_a_cache_) {
    if (t == &type) return answer;
  }
  bool answer = type.accepts(throw_pointer_);
  is_a_cache_.emplace_back(&type, answer);
  return answer;
}

void ComponentClass::clear_destroyed_references(Component& target) const {
  for (const auto& f : fields_) {
    // The component is told after the field has been emptied, once per field that reported a
    // change, so its handler already sees the new state.
    if (f->clear_destroyed(target)) target.on_reference_cleared(f->name());
  }
}

void ComponentClass::add_field(std::unique_ptr<FieldAccess> field) {
  // Names have to be unique within a class because `field` returns the first match, which would
  // leave a second one out of reach. `this->` is needed since the parameter hides the method of
  // the same name.
  if (this->field(field->name())) {
    throw std::logic_error("component class " + name_ + " publishes field \"" + field->name() +
                           "\" twice");
  }
  fields_.push_back(std::move(field));
}

// ---- registry --------------------------------------------------------------------------

ComponentRegistry::ComponentRegistry() = default;
// Classes are held by pointer, so a move hands them over without changing their addresses, and the
// class pointers in the two indexes stay valid in the new registry.
ComponentRegistry::ComponentRegistry(ComponentRegistry&&) noexcept = default;
ComponentRegistry& ComponentRegistry::operator=(ComponentRegistry&&) noexcept = default;
ComponentRegistry::~ComponentRegistry() = default;

ComponentClass& ComponentRegistry::add_class(std::string_view name, std::type_index type,
                                             std::unique_ptr<Component> (*maker)(),
                                             void (*throw_pointer)()) {
  // Both checks come before the first change, so a refused class leaves the registry as it was.
  if (name.empty()) throw std::logic_error("a component class needs a name");
  if (by_name_.count(name)) {
    throw std::logic_error("component class " + std::string(name) + " is registered twice");
  }
  classes_.push_back(std::unique_ptr<ComponentClass>(new ComponentClass(name, type, maker, throw_pointer)));
  ComponentClass& c = *classes_.back();
  // The key is a view of the name stored in the class, not of the argument, whose text may be gone
  // after the call. The class sits behind a pointer, so growth of `classes_` moves neither it nor
  // its name.
  by_name_.emplace(std::string_view(c.name_), &c);
  by_type_.emplace(type, &c);  // a type registered under two names keeps its first
  return c;
}

const ComponentClass* ComponentRegistry::find(std::string_view class_name) const {
  auto it = by_name_.find(class_name);
  return it == by_name_.end() ? nullptr : it->second;
}

// Looks up the object's actual type first and falls back to the class name it carries when that
// type is not registered. For a type registered as A and then as B, this gives A's class even for
// a component created as B. Null when both lookups fail.
const ComponentClass* ComponentRegistry::class_of(const Component& component) const {
  if (auto it = by_type_.find(std::type_index(typeid(component))); it != by_type_.end()) {
    return it->second;
  }
  return find(component.class_name());
}

// Names come in order of registration. They are views of text the classes own, so they must not be
// kept longer than the registry.
std::vector<std::string_view> ComponentRegistry::class_names() const {
  std::vector<std::string_view> out;
  out.reserve(classes_.size());
  for (const auto& c : classes_) out.emplace_back(c->name_);
  return out;
}

// Returns null for a name that is not registered, so scene text with an unknown class can be
// reported by the caller.
std::unique_ptr<Component> ComponentRegistry::create(std::string_view class_name) const {
  const ComponentClass* c = find(class_name);
  return c ? create(*c) : nullptr;
}

std::unique_ptr<Component> ComponentRegistry::create(const ComponentClass& type) const {
  std::unique_ptr<Component> made = type.make_();
  // Stamps the name the class was registered under, which class_of uses as its fallback and
  // set_field_text puts in its message for an unregistered class.
  made->class_name_ = type.name_;
  return made;
}

// An empty optional means that the class or the field is unknown; a field that exists but holds
// empty text gives an empty string instead.
std::optional<std::string> ComponentRegistry::get_field_text(const Component& component,
                                                             std::string_view field) const {
  const ComponentClass* c = class_of(component);
  if (!c) return std::nullopt;
  const FieldAccess* f = c->field(field);
  if (!f) return std::nullopt;
  return f->text(component);
}

bool ComponentRegistry::set_field_text(Component& component, std::string_view field,
                                       std::string_view text, std::string& error) const {
  const ComponentClass* c = class_of(component);
  if (!c) {
    error = "component class " + std::string(component.class_name()) + " is not registered";
    return false;
  }
  const FieldAccess* f = c->field(field);
  if (!f) {
    error = c->name() + " has no field \"" + std::string(field) + "\"";
    return false;
  }
  SceneValue value;
  // The empty check must come first, as front() on an empty view is undefined.
  bool quoted = !text.empty() && text.front() == '"';
  // Decides whether the text is taken as it stands or parsed as scene syntax. For a Plain field,
  // Hello needs no quotes, while "Hello" in quotes is parsed. A Reference field works the same way
  // except that a bare null is parsed too, so it can clear the reference. Value fields go through
  // the parser whatever they hold.
  bool plain = (f->text_form() == FieldAccess::TextForm::Plain && !quoted) ||
               (f->text_form() == FieldAccess::TextForm::Reference && !quoted && text != "null");
  if (plain) {
    value.kind = SceneValue::Kind::Text;
    // Marks the text as quoted so that messages show it in quotes, as they would for parsed text.
    value.quoted = true;
    value.text = std::string(text);
  } else {
    std::optional<SceneValue> parsed = parse_scene_value(text, error);
    if (!parsed) {
      error = c->name() + "." + f->name() + ": " + error;
      return false;
    }
    value = std::move(*parsed);
  }
  // References are looked up in the engine the component belongs to, among its live objects, not
  // among those of a scene being loaded.
  EngineResolver refs(component.engine());
  if (!f->assign(&component, value, refs, error)) {
    error = c->name() + "." + f->name() + ": " + error;
    return false;
  }
  return true;
}

// ---- the engine's own components ---------------------------------------------------------

namespace {

// The strings are the names used in scene text and by set_field_text, matched exactly. A member
// can be renamed freely, but changing its string breaks scenes that use the old one. The same
// holds for the describe functions below.
void describe_button(Fields<Button>& f) {
  f.field("target", &Button::target)
      .field("on_press", &Button::on_press)
      .field("on_release", &Button::on_release)
      .field("on_click", &Button::on_click);
}

void describe_text_label(Fields<TextLabel>& f) {
  f.field("text", &TextLabel::text).field("color", &TextLabel::color).field("size", &TextLabel::size);
}

bool read_materials(const SceneValue& v, ReferenceResolver& refs, std::vector<Material>& out,
                    std::string& error) {
  if (!field_io::expect_list(v, error)) return false;
  // From here on the old list is gone. If item 3 is bad, the first two stay in `out`, so after a
  // false result it must be treated as incomplete.
  out.clear();
  for (std::size_t i = 0; i < v.items.size(); ++i) {
    // A fresh Material for each item keeps a half-read one out of the list and stops an offset
    // from carrying over to the next item.
    Material m;
    if (!field_io::read(v.items[i], refs, m, error)) {
      error = "item " + std::to_string(i + 1) + ": " + error;
      return false;
    }
    out.push_back(m);
  }
  return true;
}

// Writes the form read_materials takes, with a separator before each item but the first; an empty
// list becomes "[]".
void write_materials(std::string& out, const std::vector<Material>& list) {
  out += '[';
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += ", ";
    field_io::write(out, list[i]);
  }
  out += ']';
}

void describe_renderer(Fields<Renderer>& f) {
  // Shape is given with its names, which are what scene text uses in place of numbers. A new Shape
  // has to be added to this list before a scene can name it.
  f.enumeration("shape", &Renderer::shape,
                {{"Box", Shape::Box}, {"Sphere", Shape::Sphere}, {"Quad", Shape::Quad},
                 {"Route", Shape::Route}, {"Arrow", Shape::Arrow}, {"Stripes", Shape::Stripes}})
      .custom("materials", &Renderer::materials, &read_materials, &write_materials)
      .field("sorting_order", &Renderer::sorting_order)
      .field("shared_material", &Renderer::shared_material);
}

void describe_camera(Fields<Camera>& f) {
  f.field("orthographic", &Camera::orthographic)
      .field("depth", &Camera::depth)
      .field("view_size", &Camera::view_size)
      .field("overlay", &Camera::overlay)
      .field("field_of_view", &Camera::field_of_view);
}

void describe_sprite(Fields<Sprite>& f) {
  f.field("collection", &Sprite::collection)
      .field("sprite", &Sprite::sprite)
      .field("color", &Sprite::color)
      .field("sorting_order", &Sprite::sorting_order)
      .field("size", &Sprite::size);
}

void describe_animation(Fields<Animation>& f) {
  f.field("clips", &Animation::clips)
      .field("clip", &Animation::clip)
      .field("play_automatically", &Animation::play_automatically);
}

void describe_vehicle_controller(Fields<VehicleController>& f) {
  f.field("max_speed", &VehicleController::max_speed);
}

void describe_chase_camera(Fields<ChaseCamera>& f) {
  f.field("target", &ChaseCamera::target)
      .field("distance", &ChaseCamera::distance)
      .field("height", &ChaseCamera::height)
      .field("smoothing", &ChaseCamera::smoothing);
}

void describe_path_follower(Fields<PathFollower>& f) {
  f.field("waypoints", &PathFollower::waypoints)
      .field("speed", &PathFollower::speed)
      .field("loop", &PathFollower::loop)
      .field("face_direction", &PathFollower::face_direction);
}

void describe_joystick(Fields<Joystick>& f) {
  f.field("position", &Joystick::position).field("radius", &Joystick::radius);
}

void describe_target_markers(Fields<TargetMarkers>& f) {
  f.field("targets", &TargetMarkers::targets).field("hidden", &TargetMarkers::hidden);
}

void describe_rigidbody(Fields<Rigidbody>& f) {
  f.field("is_kinematic", &Rigidbody::is_kinematic)
      .field("use_gravity", &Rigidbody::use_gravity)
      .field("drag", &Rigidbody::drag)
      .field("velocity", &Rigidbody::velocity);
}

void describe_box_collider(Fields<BoxCollider>& f) {
  f.field("is_trigger", &BoxCollider::is_trigger)
      .field("center", &BoxCollider::center)
      .field("size", &BoxCollider::size);
}

void describe_sphere_collider(Fields<SphereCollider>& f) {
  f.field("is_trigger", &SphereCollider::is_trigger)
      .field("center", &SphereCollider::center)
      .field("radius", &SphereCollider::radius);
}

void describe_box_collider_2d(Fields<BoxCollider2D>& f) {
  f.field("is_trigger", &BoxCollider2D::is_trigger)
      .field("offset", &BoxCollider2D::offset)
      .field("size", &BoxCollider2D::size);
}

void describe_audio_source(Fields<AudioSource>& f) {
  f.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("length", &AudioSource::length)
      .field("play_on_awake", &AudioSource::play_on_awake)
      .field("ignore_listener_pause", &AudioSource::ignore_listener_pause)
      .field("ignore_listener_volume", &AudioSource::ignore_listener_volume)
      .field("mixer_group", &AudioSource::mixer_group);
}

using MixerParameters = std::vector<std::pair<std::string, float>>;

// Exposed parameters are written [("BG_Sound", 0), ("Music", -10)]; a name may appear once.
bool read_mixer_parameters(const SceneValue& v, ReferenceResolver& refs, MixerParameters& out,
                           std::string& error) {
  if (!field_io::expect_list(v, error)) return false;
  out.clear();
  for (std::size_t i = 0; i < v.items.size(); ++i) {
    const SceneValue& item = v.items[i];
    std::pair<std::string, float> entry;
    // Checked first because the reads below index items 0 and 1; the || chain stops before them
    // when the item is not a pair.
    const bool pair = item.kind == SceneValue::Kind::Tuple && item.items.size() == 2;
    if (!pair || !field_io::read(item.items[0], refs, entry.first, error) ||
        !field_io::read(item.items[1], refs, entry.second, error)) {
      // A failed read has already set its own message, so the general one is used only when the
      // shape of the item is wrong.
      if (!pair) error = "expected (\"name\", value)";
      error = "item " + std::to_string(i + 1) + ": " + error;
      return false;
    }
    // Compares with the entries already accepted: [("Music", 0), ("Music", -10)] fails with 'item
    // 2: parameter "Music" is listed twice'.
    for (const auto& seen : out) {
      if (seen.first == entry.first) {
        error = "item " + std::to_string(i + 1) + ": parameter \"" + entry.first + "\" is listed twice";
        return false;
      }
    }
    out.push_back(std::move(entry));
  }
  return true;
}

void write_mixer_parameters(std::string& out, const MixerParameters& list) {
  out += '[';
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += ", ";
    out += '(';
    field_io::write(out, list[i].first);
    out += ", ";
    field_io::write(out, list[i].second);
    out += ')';
  }
  out += ']';
}

void describe_audio_mixer(Fields<AudioMixer>& f) {
  // The reader and writer are passed as a pair, so a change to the written form has to be made in
  // both.
  f.custom("parameters", &AudioMixer::parameters, &read_mixer_parameters, &write_mixer_parameters);
}

void describe_toggle(Fields<Toggle>& f) {
  f.field("is_on", &Toggle::is_on)
      .field("target", &Toggle::target)
      .field("on_value_changed", &Toggle::on_value_changed);
}

void describe_slider(Fields<Slider>& f) {
  f.field("min_value", &Slider::min_value)
      .field("max_value", &Slider::max_value)
      .field("value", &Slider::value)
      .field("whole_numbers", &Slider::whole_numbers)
      .field("target", &Slider::target)
      .field("on_value_changed", &Slider::on_value_changed);
}

void describe_particle_system(Fields<ParticleSystem>& f) {
  f.field("play_on_awake", &ParticleSystem::play_on_awake)
      .field("loop", &ParticleSystem::loop)
      .field("duration", &ParticleSystem::duration)
      .field("color", &ParticleSystem::color)
      .field("radius", &ParticleSystem::radius)
      .field("sorting_order", &ParticleSystem::sorting_order);
}

void describe_scene_loader(Fields<SceneLoader>& f) { f.field("scene", &SceneLoader::scene); }

void describe_input_field(Fields<InputField>& f) {
  // These names keep their mixed case, and scene text must spell them the same way, since field
  // lookup is exact.
  f.field("text", &InputField::text)
      .field("textComponent", &InputField::textComponent)
      .field("placeholder", &InputField::placeholder)
      .field("characterLimit", &InputField::characterLimit);
}

}  // namespace

// A material is written as its colour "(r, g, b[, a])", or as "((r, g, b[, a]), (x, y))"
// with a texture offset.
bool field_io::read(const SceneValue& v, ReferenceResolver& refs, Material& out, std::string& error) {
  // The first item tells the two forms apart: in (1, 0, 0) it is a number, so the whole tuple is a
  // colour, while in ((1, 0, 0), (0.5, 0)) it is a tuple, so the second item is the offset. A pair
  // of plain numbers is treated as a colour and gets the colour reader's message about the count.
  const bool with_offset = v.kind == SceneValue::Kind::Tuple && v.items.size() == 2 &&
                           v.items[0].kind == SceneValue::Kind::Tuple;
  if (!with_offset) return field_io::read(v, refs, out.color, error);
  return field_io::read(v.items[0], refs, out.color, error) &&
         field_io::read(v.items[1], refs, out.texture_offset, error);
}

void field_io::write(std::string& out, const Material& m) {
  // The offset is written only when it is not exactly zero, which keeps the common case down to a
  // plain colour.
  if (m.texture_offset == Vec2{}) {
    field_io::write(out, m.color);
    return;
  }
  out += '(';
  field_io::write(out, m.color);
  out += ", ";
  field_io::write(out, m.texture_offset);
  out += ')';
}

// Class names must be new to the registry, since add_class throws on a repeat. The order here is
// also the order in which class_names lists them, with the map components last.
void register_platform_components(ComponentRegistry& registry) {
  registry.add<Button>("Button", &describe_button);
  registry.add<TextLabel>("TextLabel", &describe_text_label);
  registry.add<Rigidbody>("Rigidbody", &describe_rigidbody);
  registry.add<BoxCollider>("BoxCollider", &describe_box_collider);
  registry.add<SphereCollider>("SphereCollider", &describe_sphere_collider);
  registry.add<BoxCollider2D>("BoxCollider2D", &describe_box_collider_2d);
  registry.add<Renderer>("Renderer", &describe_renderer);
  registry.add<Camera>("Camera", &describe_camera);
  registry.add<Sprite>("Sprite", &describe_sprite);
  registry.add<Animation>("Animation", &describe_animation);
  registry.add<VehicleController>("VehicleController", &describe_vehicle_controller);
  registry.add<ChaseCamera>("ChaseCamera", &describe_chase_camera);
  registry.add<PathFollower>("PathFollower", &describe_path_follower);
  registry.add<Joystick>("Joystick", &describe_joystick);
  registry.add<TargetMarkers>("TargetMarkers", &describe_target_markers);
  registry.add<AudioSource>("AudioSource", &describe_audio_source);
  registry.add<AudioMixer>("AudioMixer", &describe_audio_mixer);
  registry.add<Toggle>("Toggle", &describe_toggle);
  registry.add<Slider>("Slider", &describe_slider);
  registry.add<ParticleSystem>("ParticleSystem", &describe_particle_system);
  registry.add<SceneLoader>("SceneLoader", &describe_scene_loader);
  // No describe function is given, so the class is left with the "enabled" field that its
  // constructor adds.
  registry.add<ObjectSwitch>("ObjectSwitch");
  registry.add<InputField>("InputField", &describe_input_field);
  register_map_components(registry);
}

}  // namespace engine
