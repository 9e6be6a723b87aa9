/*
 * Turns the text of a scene file into a ParsedScene and builds engine objects from it. SceneParser
 * reads the file line by line into objects and components, then makes three passes over the
 * result: it sorts a name index, resolves parents, and test-assigns the fields without a target,
 * so that a bad file is refused before the engine is touched. ParsedScene::build later replays the
 * data: objects first, then components, then fields. The scene preparer sits on top, caches parsed
 * scenes by path and text, and returns a function that runs the build.
 */
#include "platform/scene_file.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "platform/file_io.hpp"
#include "platform/scene_lexer.hpp"

namespace engine {

using namespace scene_text;  // NOLINT(google-build-using-namespace): the file format's own words

namespace {

// ---- object properties -------------------------------------------------------------------

enum Property : std::uint8_t { kTag, kActive, kParent, kPosition, kRotation, kScale, kPersistent, kPropertyCount };
// In the order of Property: property_index returns a position in this array and assignment() casts
// it to the enum, so the two lists must change together.
constexpr std::array<std::string_view, kPropertyCount> kProperties = {
    "tag", "active", "parent", "position", "rotation", "scale", "persistent"};

// Bounds of an object's transform (docs/scene-format.md): past them a drawing or a physics
// shape overflows a float or an int. The world scale is the scales' product down the parents.
constexpr float kMaxCoordinate = 1e5f;   // metres, each of position's x, y, z
constexpr float kMaxAngle = 1e5f;        // degrees, each of rotation's
constexpr float kMaxScale = 1e4f;        // each of scale's, and of the world scale's
constexpr float kMaxWorldScale = kMaxScale;

// The greatest magnitude among the three axes: (-3, 2, 1) gives 3.
float largest(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// The key's Property value as an int, or -1 when the key is no object property.
int property_index(std::string_view key) {
  for (std::size_t i = 0; i < kProperties.size(); ++i) {
    if (kProperties[i] == key) return static_cast<int>(i);
  }
  return -1;
}

// Object properties hold no references; parents are resolved apart.
class NoReferences final : public ReferenceResolver {
 public:
  // A failing resolver lets assignment() use the same field_io::read as component fields do, while
  // a reference given to an object property ends in this error.
  bool object(std::string_view, GameObject*&, std::string& error) override {
    error = "references are not allowed here";
    return false;
  }
  bool component(std::string_view, const ComponentType&, Component*&, std::string& error) override {
    error = "references are not allowed here";
    return false;
  }
};

// References among a parsed file's objects; `built` maps them to the objects made from it.
class FileResolver final : public ReferenceResolver {
 public:
  /// `record`: where the check keeps each reference's answer for the scene's builds.
  FileResolver(const ParsedScene& scene, const std::vector<GameObject*>* built,
               ParsedScene::References* record = nullptr)
      : scene_(scene), built_(built), record_(record) {}

  // Without `built` (the check) success means just that the reference names an object, and `out`
  // is null. With it, the index found in the file picks the object made from that entry.
  bool object(std::string_view ref, GameObject*& out, std::string& error) override {
    int i = find(ref, error);
    if (i < 0) return false;
    out = built_ ? (*built_)[static_cast<std::size_t>(i)] : nullptr;
    return true;
  }
  // The check has no live components, so it looks through the declared ones for a class that is
  // `type` or derives from it, and leaves `out` null even on success. A build asks the live object
  // instead. Either way, an object without a match falls through to the error.
  bool component(std::string_view ref, const ComponentType& type, Component*& out,
                 std::string& error) override {
    int i = find(ref, error);
    if (i < 0) return false;
    const ParsedObject& o = scene_.objects()[static_cast<std::size_t>(i)];
    if (built_) {
      out = type.first_on(*(*built_)[static_cast<std::size_t>(i)]);
      if (out) return true;
    } else {
      out = nullptr;
      for (const ParsedComponent& c : o.components) {
        if (c.type->is_a(type)) return true;
      }
    }
    error = "object " + quoted(o.name) + " has no " + type.label();
    return false;
  }

 private:
  // Index of the object that `ref` names, or -1 with `error` set. Only successful answers are
  // recorded, and emplace keeps the entry already there when the same reference turns up again.
  int find(std::string_view ref, std::string& error) const {
    int i = scene_.resolve_reference(ref);
    if (i < 0) {
      error = "no object " + quoted(ref) + " in this scene file";
    } else if (record_) {
      record_->emplace(ref, i);
    }
    return i;
  }
  // Both the scene and the `built` vector are borrowed, so a resolver must not outlive them.
  const ParsedScene& scene_;
  const std::vector<GameObject*>* built_;
  ParsedScene::References* record_;
};

}  // namespace

// ---- parser ------------------------------------------------------------------------------

class SceneParser {
 public:
  // The scene keeps a pointer to `registry` for build(), so the registry must outlive the parsed
  // scene, not just the parser.
  SceneParser(std::string_view text, std::string_view file, const ComponentRegistry& registry,
              std::string& error)
      : lexer_(text), registry_(registry), error_(error) {
    scene_.file_ = std::string(file);
    scene_.registry_ = &registry;
  }

  // Runs once per parser, since success moves the scene out. The order at the end matters:
  // resolving parents and references does binary searches in the name index, so index_names()
  // comes first, and path references follow parent links, so check_fields() comes last.
  std::optional<ParsedScene> run() {
    bool seen_scene = false;
    for (;;) {
      Token t;
      if (!next(t)) return std::nullopt;
      if (t.kind == Tok::Newline) continue;
      if (t.kind == Tok::End) break;
      if (t.kind != Tok::Word) {
        return fail(t.line, "expected scene, object, component or NAME = VALUE, got " + shown(t));
      }
      // The token after the first word decides what the line is, so scene, object and component
      // are not reserved: `object = 1` is read as an assignment to a key called object.
      Token ahead;
      if (!peek(ahead)) return std::nullopt;
      const bool keyword = ahead.kind != Tok::Equals;
      if (keyword && t.text == "scene") {
        if (seen_scene) return fail(t.line, "a second scene line");
        if (!scene_.objects_.empty()) return fail(t.line, "the scene line must come first");
        if (!name_token(scene_.name_, "scene name")) return std::nullopt;
        seen_scene = true;
      } else if (!seen_scene) {
        return fail(t.line, "the file must start with scene \"Name\"");
      } else if (keyword && t.text == "object") {
        if (!start_object(t.line)) return std::nullopt;
      } else if (keyword && t.text == "component") {
        if (!start_component(t.line)) return std::nullopt;
      } else if (!keyword) {
        // The peek above already got this token without an error, so the result is not tested
        // again.
        next(ahead);  // '='
        if (!assignment(t)) return std::nullopt;
        continue;  // the value reader has taken the end of the line
      } else {
        return fail(t.line, "expected '=' after " + quoted(t.text) + ", got " + shown(ahead));
      }
      if (!end_of_line()) return std::nullopt;
    }
    if (!seen_scene) return fail(1, "the file must start with scene \"Name\"");
    // Errors of the passes below must not name the last object and component of the file; each
    // pass sets its own place.
    object_ = nullptr;
    component_ = nullptr;
    index_names();
    if (!resolve_parents() || !check_fields()) return std::nullopt;
    // A member is not moved implicitly on return, so without std::move the whole scene would be
    // copied. The name index holds positions, not pointers, and stays right after the move.
    return std::move(scene_);
  }

 private:
  // "file:line: object "X", component C, field "f": " for the current place.
  std::nullopt_t fail(int line, const std::string& what) {
    // Builds a message such as `yard.scene:7: object "Cart", component Mover, field "speed":
    // unknown field`. The parts come from object_, component_ and key_, so those must be current,
    // or cleared, before a call. The nullopt lets run() return the failure directly; the bool
    // helpers ignore it and return false.
    std::string s = scene_.file_ + ":" + std::to_string(line) + ": ";
    std::string place;
    if (object_) place = "object " + quoted(object_->name);
    if (component_) place += ", component " + component_->type->name();
    if (!key_.empty()) {
      place += (place.empty() ? "" : ", ") + std::string(component_ ? "field " : "property ") +
               quoted(key_);
    }
    error_ = s + (place.empty() ? "" : place + ": ") + what;
    return std::nullopt;
  }

  bool next(Token& t) {
    std::string e;
    if (lexer_.next(t, e)) return true;
    fail(t.line, e);
    return false;
  }
  bool peek(Token& t) {
    std::string e;
    if (lexer_.peek(t, e)) return true;
    fail(t.line, e);
    return false;
  }

  // The end of the file counts as a line end, so the last line needs no newline.
  bool end_of_line() {
    Token t;
    if (!next(t)) return false;
    if (t.kind == Tok::Newline || t.kind == Tok::End) return true;
    fail(t.line, "expected the end of the line, got " + shown(t));
    return false;
  }

  // A quoted string or a bare word.
  bool name_token(std::string& out, std::string_view what) {
    Token t;
    if (!next(t)) return false;
    if (t.kind == Tok::String) {
      out = t.escaped ? unescape(t.text) : std::string(t.text);
      return true;
    }
    if (t.kind == Tok::Word) {
      out = std::string(t.text);
      return true;
    }
    fail(t.line, "expected the " + std::string(what) + ", got " + shown(t));
    return false;
  }

  bool start_object(int line) {
    // Cleared before the name is read, so that an error in this line is not blamed on the object
    // before it. With component_ null, the assignments that follow are object properties again.
    object_ = nullptr;
    component_ = nullptr;
    ParsedObject o;
    o.line = line;
    if (!name_token(o.name, "object name")) return false;
    if (o.name.empty()) {
      fail(line, "an object needs a name");
      return false;
    }
    scene_.objects_.push_back(std::move(o));
    // Taken anew after each push_back, because growth of the vector moves the objects and leaves
    // earlier pointers dangling.
    object_ = &scene_.objects_.back();
    // The duplicate check is per object, so its lines start over. pending_ grows together with
    // objects_ and shares its indices, which resolve_parents() relies on.
    property_lines_.fill(0);
    pending_.emplace_back();
    return true;
  }

  bool start_component(int line) {
    if (!object_) {
      fail(line, "a component must follow an object line");
      return false;
    }
    // An error in the class name should name the object but not its previous component.
    component_ = nullptr;
    std::string name;
    if (!name_token(name, "component class")) return false;
    const ComponentClass* type = registry_.find(name);
    if (!type) {
      fail(line, "unknown component class " + quoted(name) +
                     suggestion(name, registry_.class_names()));
      return false;
    }
    if (object_->components.empty()) object_->components.reserve(4);
    object_->components.push_back(ParsedComponent{type, {}, line});
    component_ = &object_->components.back();
    return true;
  }

  bool read_value(SceneValue& value) {
    std::string e;
    int line = 0;
    ValueReader reader(lexer_);
    if (!reader.read(value, e, line)) {
      fail(line, e);
      return false;
    }
    return end_of_line();
  }

  bool assignment(const Token& key) {
    // From here until the return, messages name this key, including those from read_value().
    key_ = key.text;
    struct ClearKey {
      std::string_view& k;
      // Clears the key on each way out of assignment(), so that an error on a later line does not
      // mention it.
      ~ClearKey() { k = {}; }
    } clear{key_};
    if (!object_) {
      key_ = {};
      fail(key.line, "a property outside an object (start one with object \"Name\")");
      return false;
    }
    // Once an object has a component, its assignments go to the latest one; that is why object
    // properties have to come first.
    if (component_) return component_field(key);
    int p = property_index(key.text);
    if (p < 0) {
      std::string known;
      for (auto name : kProperties) known += (known.empty() ? "" : ", ") + std::string(name);
      fail(key.line, "unknown object property" + suggestion(key.text, kProperties) +
                         " (properties are " + known + "; component fields go after a component line)");
      return false;
    }
    int& seen = property_lines_[static_cast<std::size_t>(p)];
    if (seen) {
      fail(key.line, "set twice (first on line " + std::to_string(seen) + ")");
      return false;
    }
    seen = key.line;
    SceneValue v;
    if (!read_value(v)) return false;
    NoReferences none;
    std::string e;
    bool ok = true;
    ParsedObject& o = *object_;
    switch (static_cast<Property>(p)) {
      case kTag: ok = field_io::read(v, none, o.tag, e); break;
      case kActive: ok = field_io::read(v, none, o.active, e); break;
      case kPersistent:
        ok = field_io::read(v, none, o.persistent, e);
        // Whether the object has a parent is settled in resolve_parents(), so the line is kept for
        // an error found there.
        pending_.back().persistent_line = key.line;
        break;
      case kPosition:
        ok = field_io::read(v, none, o.position, e) && within(o.position, kMaxCoordinate, e);
        break;
      case kScale:
        ok = field_io::read(v, none, o.scale, e) && within(o.scale, kMaxScale, e);
        pending_.back().scale_line = key.line;
        break;
      case kRotation: {
        Vec3 r;
        ok = field_io::read(v, none, r, e) && within(r, kMaxAngle, e);
        // Rotation is optional in the parsed object: when the file gives none it stays empty, and
        // build() leaves the new object's rotation alone.
        o.rotation = r;
        break;
      }
      case kParent:
        // `parent = null` leaves parent_line at 0, which resolve_parents() reads as a root. It
        // still counts as set, so a second parent line is refused.
        if (v.kind == SceneValue::Kind::Null) break;
        if (v.kind != SceneValue::Kind::Text) {
          ok = false;
          e = "expected the name or path of an object declared before this one, or null";
          break;
        }
        // Kept as written for now: names cannot be looked up until index_names() has run.
        pending_.back().parent = std::move(v.text);
        pending_.back().parent_line = key.line;
        break;
      case kPropertyCount: break;
    }
    if (!ok) fail(v.line, e);
    return ok;
  }

  static bool within(Vec3 v, float bound, std::string& error) {
    if (largest(v) <= bound) return true;  // false for NaN too
    error = "each value must be from -" + format_bound(bound) + " to " + format_bound(bound);
    return false;
  }
  // The cast drops the decimals that to_string gives a float: 1e5 reads 100000, not 100000.000000.
  static std::string format_bound(float bound) { return std::to_string(static_cast<long>(bound)); }

  bool component_field(const Token& key) {
    // The component's own fields are tried first, so a field that shares its name with an object
    // property, such as `scale`, is still reachable. Only an unmatched name is tested against the
    // properties, to give the more helpful message.
    const FieldAccess* field = component_->type->field(key.text);
    if (!field) {
      if (property_index(key.text) >= 0) {
        fail(key.line, "an object property after a component (object properties go before the object's first component)");
        return false;
      }
      std::vector<std::string_view> names;
      for (const auto& f : component_->type->fields()) names.emplace_back(f->name());
      std::string hint = suggestion(key.text, names);
      // With no similar name to suggest, the message lists the fields the component does have.
      if (hint.empty()) {
        std::string list;
        for (auto n : names) list += (list.empty() ? "" : ", ") + std::string(n);
        hint = " (" + component_->type->name() + " has " + list + ")";
      }
      fail(key.line, "unknown field" + hint);
      return false;
    }
    for (const ParsedField& f : component_->fields) {
      if (f.field == field) {
        fail(key.line, "set twice (first on line " + std::to_string(f.line) + ")");
        return false;
      }
    }
    if (component_->fields.empty()) component_->fields.reserve(4);
    // The entry goes in first and its value is read in place. If reading fails, the half-filled
    // entry does no harm, as the whole scene is given up.
    component_->fields.push_back(ParsedField{field, {}, key.line});
    return read_value(component_->fields.back().value);
  }

  // Fills by_name_ with object indices sorted by name, and by declaration order among equal names.
  // Objects Cart, Box, Cart give 1, 0, 2. resolve() depends on both: the name order for its binary
  // search, the tie order to find the earliest object first.
  void index_names() {
    auto& order = scene_.by_name_;
    order.resize(scene_.objects_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    const auto& objects = scene_.objects_;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      const std::string& na = objects[static_cast<std::size_t>(a)].name;
      const std::string& nb = objects[static_cast<std::size_t>(b)].name;
      int c = na.compare(nb);
      return c != 0 ? c < 0 : a < b;
    });
  }

  // Turns the parent texts into indices and checks the rules that need the parent: the world scale
  // limit and that persistent objects are roots. It goes in declaration order, so a parent's own
  // entry is finished before its children use it.
  bool resolve_parents() {
    auto& objects = scene_.objects_;
    std::vector<float> world_scale(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
      object_ = &objects[i];
      const Pending& pending = pending_[i];
      const std::string& ref = pending.parent;
      const int line = pending.parent_line;
      world_scale[i] = largest(object_->scale);
      if (!line) continue;
      key_ = "parent";
      // The limit `i` admits only objects declared earlier. Parent indices are therefore smaller
      // than the child's, which rules out cycles and lets build() create the objects in one pass.
      int p = scene_.resolve(ref, i);
      if (p < 0) {
        // A second search over the whole file, done only to choose between the two messages.
        if (scene_.resolve(ref, objects.size()) >= 0) {
          fail(line, quoted(ref) + " is declared after this object (a parent must come before its children)");
        } else {
          fail(line, "no object " + quoted(ref) + " declared before this one");
        }
        return false;
      }
      object_->parent = p;
      // Parents come first, so theirs is known: a chain of big scales overflows in the end.
      world_scale[i] = world_scale[static_cast<std::size_t>(p)] * largest(object_->scale);
      // Each object passes its own scale limit, yet 200 under a parent of 100 makes 20000, over
      // the limit of 10000. The largest axes are multiplied whichever they are, so (100, 1, 1)
      // over (1, 200, 1) counts as 20000 too.
      if (!(world_scale[i] <= kMaxWorldScale)) {
        key_ = "scale";
        // An object may break the limit without a scale line of its own, through its parents; the
        // error then points at its object line.
        fail(pending.scale_line ? pending.scale_line : object_->line,
             "the scale times its parents' scales is over " + format_bound(kMaxWorldScale));
        return false;
      }
      if (object_->persistent) {
        key_ = "persistent";
        fail(pending.persistent_line, "only root objects can be persistent (this one has a parent)");
        return false;
      }
    }
    key_ = {};
    return true;
  }

  // A rehearsal of the field pass in build(), with references resolved against the parsed objects.
  // The answers are recorded in the scene, so that builds can reuse them.
  bool check_fields() {
    FileResolver refs(scene_, nullptr, &scene_.references_);
    std::string e;
    for (ParsedObject& o : scene_.objects_) {
      object_ = &o;
      for (ParsedComponent& c : o.components) {
        component_ = &c;
        for (const ParsedField& f : c.fields) {
          // The null target means there is nothing to write to: the value and its references are
          // only tested.
          if (!f.field->assign(nullptr, f.value, refs, e)) {
            key_ = f.field->name();
            fail(f.line, e);
            return false;
          }
        }
      }
      component_ = nullptr;
    }
    object_ = nullptr;
    return true;
  }

  Lexer lexer_;
  const ComponentRegistry& registry_;
  std::string& error_;
  ParsedScene scene_;
  // object_ and component_ point into the scene's vectors and hold only until the next push_back
  // there.
  ParsedObject* object_ = nullptr;
  ParsedComponent* component_ = nullptr;
  // A view, not a copy: it refers to the scene text or to a field's name, and is empty when no key
  // is being handled.
  std::string_view key_;
  std::array<int, kPropertyCount> property_lines_{};
  // Per object: the parent as written, resolved once every object is known.
  struct Pending {
    std::string parent;
    int parent_line = 0;
    int persistent_line = 0;
    int scale_line = 0;
  };
  std::vector<Pending> pending_;
};

// ---- parsed scenes -----------------------------------------------------------------------

std::size_t ParsedScene::component_count() const {
  std::size_t n = 0;
  for (const ParsedObject& o : objects_) n += o.components.size();
  return n;
}

// Looks among the answers recorded by the check first, which spares builds the search and the path
// walk. A reference not recorded yet is searched among all objects.
int ParsedScene::resolve_reference(std::string_view ref) const {
  if (auto known = references_.find(ref); known != references_.end()) return known->second;
  return resolve(ref, objects_.size());
}

// Finds the object that `ref` names among those with an index below `limit`, or returns -1. The
// whole text is tried as a plain name first, so an object really called "Yard/Cart" wins over the
// child Cart of Yard; only then is it split into a path.
int ParsedScene::resolve(std::string_view ref, std::size_t limit) const {
  auto named = [&](std::string_view name) {
    auto less = [&](int a, std::string_view b) {
      return std::string_view(objects_[static_cast<std::size_t>(a)].name) < b;
    };
    // Equal names lie side by side in by_name_, in rising index order, so the pair returned covers
    // them all with the earliest declared first.
    auto first = std::lower_bound(by_name_.begin(), by_name_.end(), name, less);
    auto last = first;
    while (last != by_name_.end() && objects_[static_cast<std::size_t>(*last)].name == name) ++last;
    return std::pair{first, last};
  };
  const int lim = static_cast<int>(limit);
  // The first match has the lowest index; if that one is not below the limit, no other is.
  if (auto [first, last] = named(ref); first != last && *first < lim) return *first;
  if (ref.find('/') == std::string_view::npos) return -1;

  std::vector<std::string_view> parts;
  // "A/B/C" becomes A, B, C. A doubled or leading slash yields an empty part, which matches
  // nothing because objects must have a name.
  for (std::size_t start = 0;;) {
    std::size_t slash = ref.find('/', start);
    parts.push_back(ref.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // Like the engine's path lookup: every root of that name, then the first child per step.
  auto [roots, roots_end] = named(parts[0]);
  for (auto r = roots; r != roots_end && *r < lim; ++r) {
    if (objects_[static_cast<std::size_t>(*r)].parent != -1) continue;
    int at = *r;
    // There is no stepping back inside a root: if A has two children B and only the second has a
    // C, "A/B/C" fails for this A and the next root called A is tried.
    for (std::size_t k = 1; k < parts.size() && at >= 0; ++k) {
      auto [c, c_end] = named(parts[k]);
      int found = -1;
      for (; c != c_end && *c < lim; ++c) {
        if (objects_[static_cast<std::size_t>(*c)].parent == at) {
          found = *c;
          break;
        }
      }
      at = found;
    }
    if (at >= 0) return at;
  }
  return -1;
}

// Makes the scene's objects in `engine`. It is const and keeps nothing from the run, so one parsed
// scene can be built many times. The passes are ordered by need: fields may refer to any object or
// component, including ones declared later.
void ParsedScene::build(Engine& engine) const {
  // An engine that already has a registry keeps it; the components below are still created from
  // the scene's own.
  if (!engine.registry()) engine.set_registry(registry_);
  engine.begin_scene_build();
  // Ends the build on leaving the function, also when a field error throws.
  struct EndBuild {
    Engine& e;
    ~EndBuild() { e.end_scene_build(); }
  } end_build{engine};

  std::vector<GameObject*> made(objects_.size());
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    const ParsedObject& o = objects_[i];
    // Already made, since a parent's index is smaller than its child's.
    GameObject* parent = o.parent >= 0 ? made[static_cast<std::size_t>(o.parent)] : nullptr;
    GameObject& g = engine.create_object(o.name, parent);
    if (o.tag != "Untagged") g.set_tag(o.tag);
    g.set_local_position(o.position);
    if (o.rotation) g.set_local_euler_angles(*o.rotation);
    g.set_local_scale(o.scale);
    if (!o.active) g.set_active(false);
    made[i] = &g;
  }
  // Every component exists before any field is set, so references to components resolve.
  std::vector<Component*> components;
  components.reserve(component_count());
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    made[i]->reserve_components(objects_[i].components.size());
    for (const ParsedComponent& c : objects_[i].components) {
      components.push_back(&made[i]->attach(registry_->create(*c.type)));
    }
  }
  FileResolver refs(*this, &made);
  std::string error;
  std::size_t k = 0;
  for (const ParsedObject& o : objects_) {
    for (const ParsedComponent& c : o.components) {
      // components was filled by the same nested loops, so a running counter pairs each parsed
      // component with its live one. Changing the order of one loop requires the same change in
      // the other.
      Component* target = components[k++];
      for (const ParsedField& f : c.fields) {
        // These values passed the check without a target, so a failure here is unexpected and is
        // thrown; build() has no error parameter to report it.
        if (!f.field->assign(target, f.value, refs, error)) {
          throw std::runtime_error(file_ + ":" + std::to_string(f.line) + ": object " +
                                   quoted(o.name) + ", component " + c.type->name() +
                                   ", field " + quoted(f.field->name()) + ": " + error);
        }
      }
    }
  }
  // The parser refuses persistent objects that have a parent, so the ones passed here are roots.
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    if (objects_[i].persistent) engine.dont_destroy_on_load(*made[i]);
  }
}

// ---- entry points ------------------------------------------------------------------------

std::optional<ParsedScene> parse_scene(std::string_view text, std::string_view file_name,
                                       const ComponentRegistry& registry, std::string& error) {
  // Reads no file: `file_name` serves as the prefix of error messages.
  return SceneParser(text, file_name, registry, error).run();
}

std::optional<ParsedScene> read_scene_file(const std::string& path,
                                           const ComponentRegistry& registry, std::string& error) {
  std::string text;
  IoStatus s = read_text_file(path, text);
  if (!s.ok()) {
    error = s.message;  // it names the path
    return std::nullopt;
  }
  return parse_scene(text, path, registry, error);
}

// Parsing already covers parents, scale limits, field values and references, so the result can be
// dropped once it is known to exist.
bool check_scene_file(const std::string& path, const ComponentRegistry& registry,
                      std::string& error) {
  return read_scene_file(path, registry, error).has_value();
}

namespace {

// Parsed files by path, reused while the file reads the same byte for byte (a comparison
// costs far less than a parse, and unlike a modification time it cannot be fooled by a
// rewrite within the clock's tick). Shared by every game made with one preparer.
class SceneFileCache {
 public:
  explicit SceneFileCache(const ComponentRegistry& registry) : registry_(registry) {}

  // The parsed scene for the file's present text, or null with `error` set. The file is read
  // before the lock is taken, so slow reads do not hold up other callers. Parsing happens under
  // the lock, so two callers who want the same new text parse it once.
  std::shared_ptr<const ParsedScene> get(const std::string& path, std::string& error) {
    std::string text;
    IoStatus s = read_text_file(path, text);
    if (!s.ok()) {
      error = s.message;  // it names the path
      return nullptr;
    }
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == path; });
    if (it != entries_.end() && it->text == text) return it->scene;
    // The file has changed. Dropping the old entry before the parse means a failure leaves nothing
    // stale behind, and a success goes to the back as the newest. Builds that still hold the old
    // scene keep it alive through their shared_ptr.
    if (it != entries_.end()) entries_.erase(it);
    std::optional<ParsedScene> parsed = parse_scene(text, path, registry_, error);
    if (!parsed) return nullptr;
    auto scene = std::make_shared<const ParsedScene>(std::move(*parsed));
    // A hit does not move its entry, so the one dropped is the one parsed longest ago, even if it
    // was used just now.
    if (entries_.size() == kMaxEntries) entries_.erase(entries_.begin());  // the oldest
    entries_.push_back(Entry{path, std::move(text), scene});
    return scene;
  }

 private:
  // A game has a handful of scene files; many games over many folders (tests) stay bounded.
  static constexpr std::size_t kMaxEntries = 32;
  struct Entry {
    std::string path;
    std::string text;
    std::shared_ptr<const ParsedScene> scene;
  };
  // Borrowed: the registry must outlive the cache, and with it every copy of the preparer.
  const ComponentRegistry& registry_;
  std::mutex mutex_;
  std::vector<Entry> entries_;  // oldest first
};

}  // namespace

// The returned function owns the cache through a shared_ptr, so its copies share one cache, which
// lasts as long as the last of them.
ScenePreparer make_scene_preparer(const ComponentRegistry& registry) {
  auto cache = std::make_shared<SceneFileCache>(registry);
  return [cache](const SceneBuildEntry& entry,
                 std::string& error) -> std::function<void(Engine&)> {
    std::shared_ptr<const ParsedScene> scene = cache->get(entry.path, error);
    // An empty function tells the caller that preparing failed; `error` says why.
    if (!scene) return {};
    // Compared on each call, not when the file is cached, because the cache is keyed by path and
    // text and knows nothing of the build list's names.
    if (scene->name() != entry.name) {
      error = entry.path + ":1: the file is scene " + quoted(scene->name()) +
              " but the build list calls it " + quoted(entry.name);
      return {};
    }
    // Holds its own share of the scene, so it can still run after the cache has dropped the entry
    // or the file has changed.
    return [scene](Engine& engine) { scene->build(engine); };
  };
}

}  // namespace engine
