#pragma once
// Scene files (docs/scene-format.md): objects with their properties, and components with
// their fields, in a line-based text. A file is parsed and checked completely before
// anything is built, so a refused file leaves the running game as it was.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"
#include "platform/math.hpp"
#include "platform/registry.hpp"

namespace engine {

struct ParsedField {
  const FieldAccess* field = nullptr;
  SceneValue value;
  int line = 0;
};

struct ParsedComponent {
  const ComponentClass* type = nullptr;
  std::vector<ParsedField> fields;
  int line = 0;
};

struct ParsedObject {
  std::string name;
  std::string tag = "Untagged";
  bool active = true;
  bool persistent = false;
  int parent = -1;  ///< Index in ParsedScene::objects(), always lower than this object's.
  Vec3 position{};
  std::optional<Vec3> rotation;  ///< Local Euler angles in degrees, when written.
  Vec3 scale = Vec3::one();
  std::vector<ParsedComponent> components;
  int line = 0;
};

/// A checked scene file, ready to build any number of times. It points into the registry
/// that checked it, which must outlive it.
class ParsedScene {
 public:
  /// The name on the file's `scene` line.
  const std::string& name() const { return name_; }
  /// The file name given to parse_scene (used in messages).
  const std::string& file() const { return file_; }
  /// Every object in file order.
  const std::vector<ParsedObject>& objects() const { return objects_; }
  std::size_t component_count() const;

  /// Creates the objects and components in `engine`'s active scene (persistent ones then move
  /// to the scene that survives loads). Awake and on_enable run once everything is built and
  /// every field set, in file order. Throws std::runtime_error only on a fault the check
  /// could not see (the check and the build disagree).
  void build(Engine& engine) const;

  /// The index of the object `ref` names (a name, else a path "A/B/C" from a root) among
  /// the objects before index `limit`; -1 when none.
  int resolve(std::string_view ref, std::size_t limit) const;
  /// resolve() among all the objects, answered from the check's own answers when it met `ref`.
  int resolve_reference(std::string_view ref) const;

  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using References = std::unordered_map<std::string, int, TextHash, std::equal_to<>>;

 private:
  friend class SceneParser;
  std::string name_;
  std::string file_;
  const ComponentRegistry* registry_ = nullptr;
  std::vector<ParsedObject> objects_;
  std::vector<int> by_name_;  // object indices sorted by (name, index)
  // Every reference the fields make, as written, and the object it resolved to at the check:
  // a build looks them up instead of searching the names again.
  References references_;
};

/// Parses and checks scene text; `file_name` only names the file in messages
/// ("file:line: object "X", component C, field "f": what is wrong").
std::optional<ParsedScene> parse_scene(std::string_view text, std::string_view file_name,
                                       const ComponentRegistry& registry, std::string& error);
/// Reads, parses and checks the scene file at `path`.
std::optional<ParsedScene> read_scene_file(const std::string& path,
                                           const ComponentRegistry& registry, std::string& error);
/// True when the file at `path` would load; otherwise false with the refusal in `error`.
bool check_scene_file(const std::string& path, const ComponentRegistry& registry,
                      std::string& error);

/// The engine's scene preparer for files: reads the entry's path (a parsed file is reused
/// while the file reads the same, by every engine given a copy of this preparer) and refuses
/// a file whose `scene` line names another scene than the entry. The registry must outlive
/// the preparer and its copies.
ScenePreparer make_scene_preparer(const ComponentRegistry& registry);

/// Reads `scenes_dir`/build.txt: one scene per line in build-index order, `NAME FILE` with
/// FILE relative to the folder. Refuses duplicate names and missing files.
std::optional<std::vector<SceneBuildEntry>> read_build_list(const std::string& scenes_dir,
                                                            std::string& error);

}  // namespace engine
