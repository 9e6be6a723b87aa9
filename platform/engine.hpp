#pragma once
// The engine: loaded scenes and their objects, the name index, time, the fixed frame
// order, delayed calls, routines, and the services (physics, tweens, preferences...).
//
// Frame order (Engine::step):
//   1. input (queued by the caller before step)
//   2. start() of newly enabled components
//   3. fixed-step physics: fixed_update(), bodies move, trigger and collision events
//   4. update() of every enabled component on an active object, in creation order
//   5. delayed calls, then routines, then the ads SDK (real time) and its queued callbacks
//   6. tweens and their completion callbacks
//   7. end-of-frame destruction, the preferences save, then a requested scene load

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/game_object.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"
#include "platform/random.hpp"
#include "platform/routine.hpp"

namespace engine {

class Physics;
class Tweens;
class Services;
class MaterialLibrary;
class ComponentRegistry;

struct Time {
  float time_scale = 1.0f;
  /// Scaled seconds of this frame (the fixed step inside fixed_update).
  float delta_time = 0;
  float unscaled_delta_time = 0;
  /// Scaled seconds since the engine started.
  double time = 0;
  double unscaled_time = 0;
  float fixed_delta_time = 0.02f;
  std::int64_t frame_count = 0;
};

struct SceneInfo {
  std::string name;
  int build_index = -1;  // -1 for scenes outside the build list and the persistent scene
};

class Scene {
 public:
  const SceneInfo& info() const { return info_; }
  /// Every object of the scene, roots and children, in creation order. Destroyed objects stay
  /// listed (flagged destroyed()) until the scene unloads.
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  std::vector<GameObject*> roots() const;

 private:
  friend class Engine;
  SceneInfo info_;
  std::vector<std::unique_ptr<GameObject>> objects_;
};

struct SceneBuildEntry {
  std::string name;
  std::string path;  // scene file
};

/// Parses and checks a scene file; returns a step that builds it into the engine, or an
/// empty function with `error` filled (the running game is then left as it was).
using ScenePreparer =
    std::function<std::function<void(Engine&)>(const SceneBuildEntry&, std::string& error)>;

struct EngineConfig {
  std::uint64_t seed = 1;
  float fixed_delta_time = 0.02f;
  /// Longest frame the engine accepts; longer frames (a stall) are clamped.
  float max_delta_time = 1.0f / 3.0f;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {}, std::unique_ptr<Prefs> prefs = nullptr);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  /// The engine the process is running (the last one made), for class-wide game operations
  /// that have no object to ask; null when there is none.
  static Engine* current() { return current_; }

  // Services.
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Log& log() { return log_; }
  Random& random() { return random_; }
  Prefs& prefs() { return *prefs_; }
  /// Replaces the preferences store (the app opens the file once the log can take its errors).
  void set_prefs(std::unique_ptr<Prefs> prefs);
  Physics& physics() { return *physics_; }
  Tweens& tweens() { return *tweens_; }
  /// The device-side stand-ins (network, vibration, links, screen...).
  Services& services() { return *services_; }
  /// The project's shared materials (Renderer::shared_material).
  MaterialLibrary& materials() { return *materials_; }
  /// Changes whenever an object is shown, hidden or re-parented, or a component is added,
  /// enabled, disabled or destroyed; lets services keep what depends only on those.
  std::uint64_t hierarchy_version() const { return hierarchy_version_; }

  // Objects.
  /// A new active object in the active scene, as a child of `parent` when given.
  GameObject& create_object(std::string name, GameObject* parent = nullptr);
  /// The first active object called `name` (hash lookup), or null.
  GameObject* find(std::string_view name) const;
  /// Like find, but throws MissingObject.
  GameObject& require(std::string_view name,
                      std::source_location where = std::source_location::current()) const;
  /// An object by path "Root/Child" (the root must be active), or by plain name.
  GameObject* find_path(std::string_view path) const;
  /// Every active object with `tag`, in creation order.
  std::vector<GameObject*> find_with_tag(std::string_view tag) const;
  /// Every live object called `name`, hidden ones included, in creation order.
  const std::vector<GameObject*>& objects_named(std::string_view name) const;
  /// Destroys the object and its children at the end of the frame.
  void destroy(GameObject& object);
  /// Destroys the object and its children now (on_destroy runs before this returns).
  void destroy_immediate(GameObject& object);
  /// Removes one component at the end of the frame.
  void destroy(Component& component);
  /// True while the component made `order`-th (Component::creation_order) at `component` is
  /// alive and not destroyed; safe to ask about a pointer whose memory has gone.
  bool is_live(const Component* component, std::uint64_t order) const;
  /// Moves a root object (with its children) to the scene that survives scene loads.
  void dont_destroy_on_load(GameObject& object);

  // Scenes.
  void set_build_list(std::vector<SceneBuildEntry> scenes) { build_list_ = std::move(scenes); }
  const std::vector<SceneBuildEntry>& build_list() const { return build_list_; }
  void set_scene_preparer(ScenePreparer preparer) { preparer_ = std::move(preparer); }
  /// Requests a scene load at the end of the frame; the later request in a frame wins.
  void load_scene(int build_index);
  void load_scene(std::string_view name);
  /// Loads a scene right now (used to start the game and by tests); false on refusal.
  bool load_scene_now(int build_index);
  bool load_scene_now(std::string_view name);
  const SceneInfo& active_scene() const { return active_->info_; }
  Scene& active_scene_object() { return *active_; }
  Scene& persistent_scene() { return *persistent_; }
  /// Calls `listener` when a scene load has destroyed the active scene's objects, before their
  /// memory goes (lets process-wide state drop references into that scene).
  void add_scene_unload_listener(std::function<void(const SceneInfo&)> listener) {
    unload_listeners_.push_back(std::move(listener));
  }
  /// The registry whose field tables name the components' references. When a scene unloads,
  /// every reference field of a surviving component that points at one of its objects (or at
  /// any destroyed object) is cleared and then reads as missing. Set by the game's set-up and
  /// by the first scene file built; must outlive the engine.
  void set_registry(const ComponentRegistry* registry) { registry_ = registry; }
  const ComponentRegistry* registry() const { return registry_; }
  /// True while a scene file's objects are being built (hooks wait until it is complete).
  bool building_scene() const { return building_ > 0; }
  void begin_scene_build() { ++building_; }
  /// Runs awake / on_enable for everything built since begin_scene_build.
  void end_scene_build();

  // Frame.
  /// Runs one frame of `unscaled_dt` real seconds in the fixed order.
  void step(float unscaled_dt);
  /// Runs `fn` as an entry point: a ScriptError ends it with one log line.
  template <class F>
  void guard(const Component* component, std::string_view hook, F&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      report(component, hook, e);
    }
  }
  void report(const Component* component, std::string_view hook, const std::exception& e);

  // Delayed calls and routines (scaled time).
  void invoke(Component& component, const Operation& op, float seconds);
  void cancel_invoke(const Component& component, std::string_view op = {});
  bool is_invoking(const Component& component, std::string_view op) const;
  /// Delayed calls waiting to run, of every component.
  std::size_t delayed_count() const { return delayed_.size(); }
  /// Starts a routine owned by `owner`; it runs at once up to its first wait.
  void start_routine(Component& owner, Routine routine);
  void stop_routines(const Component& owner);
  std::size_t routine_count() const {
    return static_cast<std::size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& s) { return s.owner; }));
  }

  /// A call of `invoke`, due at scaled time `due`; `seq` orders calls due together.
  struct DelayedCall {
    Component* component;
    const Operation* op;
    double due;
    std::uint64_t seq;
  };
  /// Delayed calls not yet due.
  std::size_t pending_invokes() const { return delayed_.size(); }

  /// Calls `op` on `target` the way a button or a tween callback does.
  /// With `argument`, operations that take an int get it; one that takes none is an error.
  /// With `cache`, the receivers are looked up once and called directly after that.
  void call_operation(GameObject& target, std::string_view op, const CallSite& caller,
                      std::optional<int> argument = {}, CallCache* cache = nullptr) {
    // The common case inline: one receiver, looked up before, nothing added or destroyed since
    // (a destroyed target changes the version too).
    if (cache && !argument && cache->count == 1 && cache->version == components_version_ &&
        cache->target == &target && cache->name == op.data() && cache->name_size == op.size()) {
      Component& c = *cache->components[0];
      const Operation& o = *cache->ops[0];
      guard(&c, o.name, [&] { o.call(c); });
      return;
    }
    call_looked_up(target, op, caller, argument, cache);
  }
  /// Changes whenever a component is added or destroyed anywhere in the game.
  std::uint64_t components_version() const { return components_version_; }

 private:
  void call_one(Component& c, const Operation& o, const CallSite& caller,
                std::optional<int> argument);
  void call_looked_up(GameObject& target, std::string_view op, const CallSite& caller,
                      std::optional<int> argument, CallCache* cache);

  friend class GameObject;
  friend class Component;

  struct RoutineSlot {
    Component* owner;
    Routine::handle handle;
    double until;  // scaled or real time, by the wait's kind
    WaitKind kind;
    std::int64_t frame;  // frame it last waited in (next_frame waits for a later one)
  };

  void index_add(GameObject& o);
  void index_remove(GameObject& o);
  void register_component(Component& c);
  void activate(Component& c);  // awake + on_enable when the object is active
  void object_activation_changed(GameObject& o, bool now_active);
  void run_starts();
  void run_fixed_step();
  void run_updates();
  void run_delayed();
  void run_routines();
  void resume(RoutineSlot& slot);
  bool routine_due(const RoutineSlot& slot) const;
  void flush_destroyed();
  void destroy_now(GameObject& object);
  void unload_scene(Scene& scene);
  void clear_references_to_destroyed();
  bool perform_load(const SceneBuildEntry& entry, int build_index);
  const SceneBuildEntry* entry_by_name(std::string_view name, int& index) const;

  EngineConfig config_;
  Time time_;
  Log log_;
  Random random_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<Physics> physics_;
  std::unique_ptr<Tweens> tweens_;
  std::unique_ptr<Services> services_;
  std::unique_ptr<MaterialLibrary> materials_;

  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> active_;
  std::vector<SceneBuildEntry> build_list_;
  ScenePreparer preparer_;
  const ComponentRegistry* registry_ = nullptr;
  std::vector<std::function<void(const SceneInfo&)>> unload_listeners_;
  int pending_index_ = -1;
  std::string pending_name_;
  bool load_pending_ = false;
  int building_ = 0;
  std::vector<Component*> built_;  // components waiting for end_scene_build

  // Lookup by name: an open-addressed table of hash tags, each pointing at the entry of one
  // name. An entry lists the live objects of that name in creation order and keeps the first
  // of them that is active in the hierarchy up to date, so find() touches the table slot and
  // the entry and no object.
  struct NameEntry {
    std::string name;
    GameObject* first_active = nullptr;
    std::vector<GameObject*> objects;
  };
  struct NameSlot {
    std::uint32_t tag = 0;  // hash bits, never 0; its low bits pick the home slot; 0: empty
    std::uint32_t entry = 0;
  };
  static constexpr std::uint32_t kNoNameEntry = 0xffffffffu;
  /// The slot holding `name`, or the empty slot where it would go (found says which).
  std::size_t name_slot(std::string_view name, std::uint32_t tag, bool& found) const;
  const NameEntry* name_entry(std::string_view name) const;
  void grow_name_slots();
  /// Keeps the entry's first active object right after `o` was shown or hidden.
  void name_activity_changed(GameObject& o);

  std::vector<NameSlot> name_slots_;
  std::deque<NameEntry> name_entries_;  // stable addresses: objects_named hands out references
  std::vector<std::uint32_t> free_name_entries_;
  std::size_t name_count_ = 0;
  std::vector<Component*> components_;  // creation order; destroyed ones removed at frame end
  std::vector<Component*> updaters_;        // those with an update, in the same order
  std::vector<Component*> fixed_updaters_;  // those with a fixed_update
  std::uint64_t starts_version_ = 0;  // hierarchy_version_ when run_starts last found nothing new
  std::vector<GameObject*> doomed_;
  // Objects still to visit while showing or hiding a subtree (GameObject::refresh_hierarchy).
  struct ActivationVisit {
    GameObject* object;
    bool parent_active;
  };
  std::vector<ActivationVisit> activation_walk_;
  std::vector<Component*> doomed_components_;
  std::vector<DelayedCall> delayed_;  // a heap, the next due first (engine.cpp)
  std::vector<DelayedCall> due_scratch_;
  std::vector<RoutineSlot> routines_;
  std::uint64_t next_object_id_ = 1;
  std::uint64_t next_component_order_ = 1;
  std::uint64_t next_delay_seq_ = 1;
  std::uint64_t hierarchy_version_ = 1;
  std::uint64_t components_version_ = 1;
  bool components_dirty_ = false;
  Routine::handle running_;  // the routine being resumed, if any
  double fixed_accumulator_ = 0;
  static constexpr int kMaxFixedSteps = 8;
  static inline Engine* current_ = nullptr;
};

}  // namespace engine
