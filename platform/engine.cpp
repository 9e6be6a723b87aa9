#include "platform/engine.hpp"

#include <algorithm>

#include "platform/physics.hpp"
#include "platform/prefs.hpp"
#include "platform/render.hpp"
#include "platform/registry.hpp"
#include "platform/services.hpp"
#include "platform/tween.hpp"

namespace engine {

std::vector<GameObject*> Scene::roots() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_) {
    // Destroyed objects can stay in objects_ until the scene goes, so they are filtered out here.
    // The scene keeps ownership of what is returned.
    if (!o->parent() && !o->destroyed()) out.push_back(o.get());
  }
  return out;
}

Engine::Engine(EngineConfig config, std::unique_ptr<Prefs> prefs)
    : config_(config),
      random_(config.seed),
      prefs_(prefs ? std::move(prefs) : std::make_unique<Prefs>(Prefs::MemoryOnly{})),
      physics_(std::make_unique<Physics>(*this)),
      tweens_(std::make_unique<Tweens>(*this)),
      services_(std::make_unique<Services>()),
      materials_(std::make_unique<MaterialLibrary>()),
      persistent_(std::make_unique<Scene>()),
      active_(std::make_unique<Scene>()) {
  time_.fixed_delta_time = config.fixed_delta_time;
  // Room for a busy scene's routines, delayed calls and destructions, so that the first ones
  // in play do not grow the lists (a race's countdown asks for a call 3 s ahead every frame).
  routines_.reserve(64);
  delayed_.reserve(256);
  due_scratch_.reserve(256);
  doomed_.reserve(64);
  activation_walk_.reserve(256);
  doomed_components_.reserve(64);
  current_ = this;
  services_->ads.set_dispatcher([this](std::string_view, const std::function<void()>& call) {
    guard(nullptr, "ads callback", call);
  });
  persistent_->info_.name = "Persistent";
  active_->info_.name = "Untitled";
}

void Engine::set_prefs(std::unique_ptr<Prefs> prefs) {
  // Null is ignored, which keeps prefs_ non-null as the constructor left it; step() and the
  // destructor use it without a check.
  if (prefs) prefs_ = std::move(prefs);
}

Engine::~Engine() {
  // Scenes go first so that components can still reach the services in on_destroy.
  unload_scene(*active_);
  unload_scene(*persistent_);
  flush_destroyed();
  // Saved after the destroy hooks, so that values written in on_destroy are kept too.
  prefs_->save_if_dirty();
  // A coroutine handle does not free its frame by itself, so any that are left must be destroyed
  // by hand.
  for (auto& slot : routines_) {
    if (slot.handle) slot.handle.destroy();
  }
  routines_.clear();
  if (current_ == this) current_ = nullptr;
}

// ---- objects -------------------------------------------------------------------------------

GameObject& Engine::create_object(std::string name, GameObject* parent) {
  // A child joins its parent's scene, so an object made under a persistent parent also outlives
  // scene loads.
  Scene* scene = parent ? parent->scene() : active_.get();
  // Ids rise with each creation, so sorting by id, as the name lists and find_with_tag() do, gives
  // creation order.
  auto* raw = new GameObject(*this, scene, std::move(name), next_object_id_++);
  scene->objects_.emplace_back(raw);
  // Must be set before index_add(), which reads it to decide whether this object can be the one
  // find() returns.
  raw->active_in_hierarchy_ = true;
  index_add(*raw);
  if (parent) raw->set_parent(parent, false);
  return *raw;
}

namespace {

// Hash bits of a name for the name index; never 0, which marks an empty slot.
std::uint32_t name_tag(std::string_view name) {
  const std::uint64_t h = std::hash<std::string_view>{}(name);
  const auto tag = static_cast<std::uint32_t>(h ^ (h >> 32));
  return tag != 0 ? tag : 1u;
}

bool by_id(const GameObject* a, const GameObject* b) { return a->id() < b->id(); }

// The first object after `id` in the entry's list that is active in the hierarchy.
GameObject* first_active_after(const std::vector<GameObject*>& list, std::uint64_t id) {
  // Needs the list sorted by id, as index_add() keeps it. The object with this id may already be
  // gone: for ids 3, 7, 9 and id 7 the search begins at 9 either way.
  auto it = std::partition_point(list.begin(), list.end(),
                                 [id](const GameObject* o) { return o->id() <= id; });
  for (; it != list.end(); ++it) {
    if ((*it)->active_in_hierarchy()) return *it;
  }
  return nullptr;
}

}  // namespace

// Linear probing: returns the slot holding the name or, with found false, the empty slot where it
// belongs. The table size is a power of two, so the mask acts as a modulo: in 64 slots, tag 130
// starts at slot 2 and goes on to 3 if another name sits there. The loop ends only at a match or
// an empty slot, so callers must ensure that the table has one.
std::size_t Engine::name_slot(std::string_view name, std::uint32_t tag, bool& found) const {
  const std::size_t mask = name_slots_.size() - 1;
  for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
    const NameSlot& s = name_slots_[i];
    if (s.tag == 0) {
      found = false;
      return i;
    }
    if (s.tag == tag && name_entries_[s.entry].name == name) {
      found = true;
      return i;
    }
  }
}

const Engine::NameEntry* Engine::name_entry(std::string_view name) const {
  // Before the first name is added the table may have no slots at all, and the mask would then
  // index out of range.
  if (name_count_ == 0) return nullptr;
  bool found = false;
  std::size_t i = name_slot(name, name_tag(name), found);
  return found ? &name_entries_[name_slots_[i].entry] : nullptr;
}

// Doubles the table from 64 slots upwards. With 64 slots the 49th name triggers it, as 49 * 4 =
// 196 exceeds 64 * 3 = 192. Names are already distinct, so reinsertion needs just the tags, and
// entry indices do not change, so the name_entry_ kept in each object stays valid.
void Engine::grow_name_slots() {
  std::vector<NameSlot> old;
  old.swap(name_slots_);
  name_slots_.assign(std::max<std::size_t>(64, old.size() * 2), NameSlot{});
  const std::size_t mask = name_slots_.size() - 1;
  for (const NameSlot& s : old) {
    if (s.tag == 0) continue;
    std::size_t i = s.tag & mask;
    while (name_slots_[i].tag != 0) i = (i + 1) & mask;
    name_slots_[i] = s;
  }
}

void Engine::index_add(GameObject& o) {
  // Load stays at most 3/4, so every probe ends at an empty slot.
  if ((name_count_ + 1) * 4 > name_slots_.size() * 3) grow_name_slots();
  const std::uint32_t tag = name_tag(o.name());
  bool found = false;
  std::size_t i = name_slot(o.name(), tag, found);
  if (!found) {
    std::uint32_t index;
    if (!free_name_entries_.empty()) {
      index = free_name_entries_.back();
      free_name_entries_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(name_entries_.size());
      name_entries_.emplace_back();
    }
    name_entries_[index].name = o.name();
    name_slots_[i] = {tag, index};
    ++name_count_;
  }
  const std::uint32_t index = name_slots_[i].entry;
  // Taken after the emplace_back above, which may move all entries in memory.
  NameEntry& e = name_entries_[index];
  // Keep creation order so that lookups are stable.
  e.objects.insert(std::upper_bound(e.objects.begin(), e.objects.end(), &o, by_id), &o);
  // Lets removal and activity changes reach the entry without hashing the name. It is an index
  // because a pointer would dangle when name_entries_ grows.
  o.name_entry_ = index;
  name_activity_changed(o);
}

void Engine::index_remove(GameObject& o) {
  if (o.name_entry_ == kNoNameEntry) return;
  const std::uint32_t index = o.name_entry_;
  NameEntry& e = name_entries_[index];
  o.name_entry_ = kNoNameEntry;
  std::erase(e.objects, &o);
  // first_active is the active object with the lowest id, so a replacement can only come later in
  // the list. The object is erased first because its own active flag may still be set.
  if (e.first_active == &o) e.first_active = first_active_after(e.objects, o.id());
  if (!e.objects.empty()) return;

  // The last object of this name: free the entry and its slot. Backward-shift deletion keeps
  // probe chains unbroken without tombstones.
  bool found = false;
  const std::size_t mask = name_slots_.size() - 1;
  // Looks up the entry's stored name, so this has to happen before the name is cleared below.
  std::size_t hole = name_slot(e.name, name_tag(e.name), found);
  for (std::size_t j = (hole + 1) & mask; name_slots_[j].tag != 0; j = (j + 1) & mask) {
    // Home slot of the item at j. With the hole at 5 and j at 6, home 5 moves back into the hole
    // while home 6 stays. The second form handles wrap-around: with the hole at 62 and j at 1,
    // home 63 stays and home 62 moves.
    std::size_t k = name_slots_[j].tag & mask;
    // Move j into the hole unless its home lies cyclically in (hole, j].
    bool stays = hole <= j ? (hole < k && k <= j) : (hole < k || k <= j);
    if (stays) continue;
    name_slots_[hole] = name_slots_[j];
    hole = j;
  }
  name_slots_[hole] = NameSlot{};
  --name_count_;
  e.first_active = nullptr;
  e.name.clear();
  // The entry keeps its place for reuse; erasing it would shift the indices that other objects
  // hold.
  free_name_entries_.push_back(index);
}

// Expects active_in_hierarchy_ to hold its new value already. With ids 3 and 7 both active, hiding
// 3 makes 7 the first, and showing 3 again puts it back, so find() never has to scan.
void Engine::name_activity_changed(GameObject& o) {
  if (o.name_entry_ == kNoNameEntry) return;
  NameEntry& e = name_entries_[o.name_entry_];
  if (o.active_in_hierarchy_) {
    if (!e.first_active || o.id() < e.first_active->id()) e.first_active = &o;
  } else if (e.first_active == &o) {
    e.first_active = first_active_after(e.objects, o.id());
  }
}

GameObject* Engine::find(std::string_view name) const {
  const NameEntry* e = name_entry(name);
  return e ? e->first_active : nullptr;
}

GameObject& Engine::require(std::string_view name, std::source_location where) const {
  if (GameObject* o = find(name)) return *o;
  throw MissingObject("missing object \"" + std::string(name) + "\"", where);
}

GameObject* Engine::find_path(std::string_view path) const {
  // Without a slash, an object at any depth matches. With one, the first part must name an active
  // root and the rest goes to find_child(): "A/B/C" looks for "B/C" under root A.
  auto slash = path.find('/');
  if (slash == std::string_view::npos) return find(path);
  const NameEntry* e = name_entry(path.substr(0, slash));
  if (!e) return nullptr;
  // Several roots may share a name; they are tried from oldest to newest until one has an active
  // match.
  for (GameObject* root : e->objects) {
    if (root->parent() || !root->active_in_hierarchy_) continue;
    GameObject* c = root->find_child(path.substr(slash + 1));
    if (c && c->active_in_hierarchy_) return c;
  }
  return nullptr;
}

std::vector<GameObject*> Engine::find_with_tag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const Scene* s : {persistent_.get(), active_.get()}) {
    for (auto& o : s->objects_) {
      if (o->active_in_hierarchy_ && !o->destroyed_ && o->tag() == tag) out.push_back(o.get());
    }
  }
  // The persistent scene is scanned first, so sorting is needed to get creation order across both
  // scenes.
  std::sort(out.begin(), out.end(), [](GameObject* a, GameObject* b) { return a->id() < b->id(); });
  return out;
}

// Gives the index's own list, inactive objects included. Creating or destroying objects can change
// or move it, so a caller that does so while iterating needs a copy. Unknown names share one
// static empty list, which keeps the reference valid.
const std::vector<GameObject*>& Engine::objects_named(std::string_view name) const {
  static const std::vector<GameObject*> none;
  const NameEntry* e = name_entry(name);
  return e ? e->objects : none;
}

// Only queues the object: it stays active and can be found until flush_destroyed() runs. Repeated
// requests add one entry.
void Engine::destroy(GameObject& object) {
  if (object.destroyed_) return;
  if (std::find(doomed_.begin(), doomed_.end(), &object) == doomed_.end()) {
    doomed_.push_back(&object);
  }
}

void Engine::destroy(Component& component) {
  if (component.destroyed_) return;
  if (std::find(doomed_components_.begin(), doomed_components_.end(), &component) ==
      doomed_components_.end()) {
    doomed_components_.push_back(&component);
  }
}

void Engine::destroy_immediate(GameObject& object) {
  // Hooks run now and the object is gone for lookups; memory goes at the end of the frame,
  // since a frame loop may still hold it.
  destroy_now(object);
  doomed_.push_back(&object);
}

void Engine::destroy_now(GameObject& object) {
  if (object.destroyed_) return;
  std::vector<GameObject*> subtree;
  object.collect_subtree(subtree);
  for (GameObject* o : subtree) {
    for (auto& cp : o->components_) {
      Component* c = cp.get();
      if (c->destroyed_) continue;
      if (c->enable_called_) {
        c->enable_called_ = false;
        guard(c, "on_disable", [&] { c->on_disable(); });
      }
    }
  }
  for (GameObject* o : subtree) {
    for (auto& cp : o->components_) {
      Component* c = cp.get();
      if (c->destroyed_) continue;
      if (c->awakened_) guard(c, "on_destroy", [&] { c->on_destroy(); });
      c->destroyed_ = true;
      stop_routines(*c);
      cancel_invoke(*c);
    }
    tweens_->forget(*o);
    index_remove(*o);
    o->destroyed_ = true;
    o->active_in_hierarchy_ = false;
  }
  ++hierarchy_version_;
  ++components_version_;
  components_dirty_ = true;
}

void Engine::flush_destroyed() {
  for (Component* c : doomed_components_) {
    if (c->destroyed_) continue;
    if (c->enable_called_) {
      c->enable_called_ = false;
      guard(c, "on_disable", [&] { c->on_disable(); });
    }
    if (c->awakened_) guard(c, "on_destroy", [&] { c->on_destroy(); });
    c->destroyed_ = true;
    ++hierarchy_version_;
    ++components_version_;
    stop_routines(*c);
    cancel_invoke(*c);
    components_dirty_ = true;
  }
  // Destroying may queue more destruction (on_destroy hooks); loop until quiet.
  for (std::size_t i = 0; i < doomed_.size(); ++i) destroy_now(*doomed_[i]);
  if (!components_dirty_) {
    doomed_.clear();
    doomed_components_.clear();
    return;
  }
  std::erase_if(components_, [](Component* c) { return c->destroyed_; });
  std::erase_if(updaters_, [](Component* c) { return c->destroyed_; });
  std::erase_if(fixed_updaters_, [](Component* c) { return c->destroyed_; });
  std::erase_if(built_, [](Component* c) { return c->destroyed_; });
  std::erase_if(routines_, [](const RoutineSlot& s) { return !s.handle; });
  components_dirty_ = false;

  // Destroyed objects leave their live parents now, but their memory stays until their scene
  // unloads: a component of the same scene may still hold a pointer and must find it
  // destroyed(), not freed.
  for (const Scene* s : {persistent_.get(), active_.get()}) {
    for (auto& o : s->objects_) {
      if (o->destroyed_ && o->parent_ && !o->parent_->destroyed_) {
        std::erase(o->parent_->children_, o.get());
      }
    }
  }
  doomed_.clear();
  doomed_components_.clear();
}

void Engine::dont_destroy_on_load(GameObject& object) {
  if (object.parent()) {
    log_.warning("only a root object can be kept across scene loads: \"" + object.name() + "\"");
    return;
  }
  if (object.scene_ == persistent_.get()) return;
  std::vector<GameObject*> subtree;
  object.collect_subtree(subtree);
  // One pass over the scene's list in its order, however big the subtree.
  Scene* from_scene = object.scene_;
  for (GameObject* o : subtree) {
    if (o->scene_ == from_scene) o->scene_ = persistent_.get();
  }
  // Those that stay close up in their order, those that move go over in theirs (by hand:
  // std::stable_partition's buffer is deprecated under clang with libstdc++ 12).
  auto& from = from_scene->objects_;
  std::size_t kept = 0;
  for (auto& p : from) {
    if (p->scene_ == from_scene) {
      if (&from[kept] != &p) from[kept] = std::move(p);
      ++kept;
    } else {
      persistent_->objects_.push_back(std::move(p));
    }
  }
  from.resize(kept);
}

// ---- components ----------------------------------------------------------------------------

void Engine::register_component(Component& c) {
  c.order_ = next_component_order_++;
  if (c.class_name_.empty()) {
    // Components made in code get their class name from the type; the registry sets it
    // for components made from scene files.
    static std::unordered_map<const std::type_info*, std::string> names;
    // Demangling is done once per type. typeid gives the most derived class only once construction
    // has finished, so registering from a base constructor would store the wrong name.
    auto& n = names[&typeid(c)];
    if (n.empty()) n = demangled_class_name(typeid(c));
    c.class_name_ = n;
  }
  components_.push_back(&c);
  if (c.has_update_) updaters_.push_back(&c);
  if (c.has_fixed_update_) fixed_updaters_.push_back(&c);
  // During a scene build the hooks wait until end_scene_build(), so awake() can find objects
  // created later in the same scene. Otherwise they run before this call returns.
  if (building_ > 0) {
    built_.push_back(&c);
  } else {
    activate(c);
  }
}

// Can be called repeatedly: awake runs once in a component's life, and on_enable once per
// enabling. A component on a hidden object gets neither until the object is first shown.
void Engine::activate(Component& c) {
  if (c.destroyed_ || !c.object_->active_in_hierarchy_) return;
  if (!c.awakened_) {
    c.awakened_ = true;
    guard(&c, "awake", [&] { c.awake(); });
  }
  // Checked anew because awake() may have disabled, hidden or destroyed the component.
  if (c.enabled_ && !c.enable_called_ && !c.destroyed_ && c.object_->active_in_hierarchy_) {
    c.enable_called_ = true;
    guard(&c, "on_enable", [&] { c.on_enable(); });
  }
}

void Engine::object_activation_changed(GameObject& o, bool now_active) {
  if (building_ > 0) return;  // end_scene_build delivers the hooks
  // Goes by index and reads the size each time, since a hook may add components to this object.
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.destroyed_) continue;
    if (now_active) {
      activate(c);
    } else {
      if (c.enable_called_) {
        c.enable_called_ = false;
        guard(&c, "on_disable", [&] { c.on_disable(); });
      }
      // Hiding an object ends its routines.
      stop_routines(c);
    }
  }
}

void Engine::end_scene_build() {
  if (building_ == 0 || --building_ > 0) return;
  std::vector<Component*> pending;
  pending.swap(built_);
  // The scene's operation names are the completions its tweens may name: known now, not when
  // a tween first starts in play.
  for (Component* c : pending) tweens_->intern_operations(c->operations());
  for (Component* c : pending) activate(*c);
}

// ---- entry points --------------------------------------------------------------------------

void Engine::report(const Component* component, std::string_view hook, const std::exception& e) {
  std::string who = component ? std::string(component->class_name()) : std::string("engine");
  std::string text = who + "." + std::string(hook) + ": " + e.what();
  // The key for error_repeating() leaves out the object's name, so one hook failing at one place
  // on ten objects gives one key, while the text still names the object.
  std::string place = who + "." + std::string(hook);
  if (auto* se = dynamic_cast<const ScriptError*>(&e)) {
    std::string at = short_location(se->where());
    text += " (" + at + ")";
    place += "@" + at;
  }
  if (component) text += " on \"" + component->game_object().name() + "\"";
  log_.error_repeating(place, text);
}

void Engine::call_one(Component& c, const Operation& o, const CallSite& caller,
                      std::optional<int> argument) {
  if (!argument) {
    guard(&c, o.name, [&] { o.call(c); });
  } else if (o.call_with) {
    guard(&c, o.name, [&] { o.call_with(c, *argument); });
  } else {
    log_.error(caller.text() + ": operation \"" + std::string(o.name) + "\" of " +
               std::string(c.class_name()) + " takes no argument");
  }
}

void Engine::call_looked_up(GameObject& target, std::string_view op, const CallSite& caller,
                            std::optional<int> argument, CallCache* cache) {
  if (target.destroyed_) return;
  // Nothing of the cache or of `op` is read once a call has begun: the call may change the
  // binding they live in.
  const bool hit = cache && cache->version == components_version_ && cache->target == &target &&
                   cache->count > 0 && cache->name == op.data() && cache->name_size == op.size();
  if (hit && cache->count == 1) {
    Component& c = *cache->components[0];
    const Operation& o = *cache->ops[0];
    call_one(c, o, caller, argument);
    return;
  }
  std::array<Component*, CallCache::kMax> components{};
  std::array<const Operation*, CallCache::kMax> ops{};
  std::size_t receivers = 0;
  if (hit) {
    receivers = cache->count;
    std::copy_n(cache->components.begin(), receivers, components.begin());
    std::copy_n(cache->ops.begin(), receivers, ops.begin());
  } else {
    for (const auto& cp : target.components_) {
      Component* c = cp.get();
      if (c->destroyed_) continue;
      const Operation* o = c->find_operation(op);
      if (!o) continue;
      if (receivers < CallCache::kMax) {
        components[receivers] = c;
        ops[receivers] = o;
      }
      ++receivers;
    }
    if (receivers == 0) {
      log_.error(caller.text() + ": no operation \"" + std::string(op) + "\" on \"" +
                 target.name() + "\"");
      return;
    }
    if (receivers > CallCache::kMax) {
      // Rare enough to look up each time; components added by a call are reached too.
      for (std::size_t i = 0; i < target.components_.size(); ++i) {
        Component* c = target.components_[i].get();
        if (c->destroyed_) continue;
        if (const Operation* o = c->find_operation(op)) call_one(*c, *o, caller, argument);
      }
      return;
    }
    if (cache) {
      cache->target = &target;
      cache->name = op.data();
      cache->name_size = op.size();
      cache->version = components_version_;
      cache->count = static_cast<std::uint8_t>(receivers);
      cache->components = components;
      cache->ops = ops;
    }
  }
  for (std::size_t i = 0; i < receivers; ++i) {
    if (components[i]->destroyed_) continue;
    call_one(*components[i], *ops[i], caller, argument);
  }
}

std::string CallSite::text() const {
  if (!object) return std::string(kind);
  return std::string(kind) + " \"" + object->name() + "\"";
}

bool Engine::is_live(const Component* component, std::uint64_t order) const {
  // Only the address is compared until it is found among the live components.
  auto it = std::find(components_.begin(), components_.end(), component);
  // The order number tells a component from a later one created at the same address.
  return it != components_.end() && !(*it)->destroyed_ && (*it)->order_ == order;
}

// ---- delayed calls and routines ------------------------------------------------------------

namespace {

// The delayed calls are a min-heap on (due, seq): the next due is at the front, so a frame
// with none due looks at one call however many wait (a paused game's).
bool later(const Engine::DelayedCall& a, const Engine::DelayedCall& b) {
  return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}

}  // namespace

void Engine::invoke(Component& component, const Operation& op, float seconds) {
  delayed_.push_back({&component, &op, time_.time + static_cast<double>(std::max(0.0f, seconds)), next_delay_seq_++});
  std::push_heap(delayed_.begin(), delayed_.end(), later);
}

void Engine::cancel_invoke(const Component& component, std::string_view op) {
  const std::size_t removed = std::erase_if(delayed_, [&](const DelayedCall& d) {
    return d.component == &component && (op.empty() || d.op->name == op);
  });
  if (removed > 0) std::make_heap(delayed_.begin(), delayed_.end(), later);
}

bool Engine::is_invoking(const Component& component, std::string_view op) const {
  return std::any_of(delayed_.begin(), delayed_.end(), [&](const DelayedCall& d) {
    return d.component == &component && (op.empty() || d.op->name == op);
  });
}

void Engine::run_delayed() {
  if (delayed_.empty() || delayed_.front().due > time_.time) return;
  // Every call due now is taken out before any runs, in (due, seq) order; one that a call
  // queues runs in a later frame.
  due_scratch_.clear();
  while (!delayed_.empty() && delayed_.front().due <= time_.time) {
    std::pop_heap(delayed_.begin(), delayed_.end(), later);
    due_scratch_.push_back(delayed_.back());
    delayed_.pop_back();
  }
  for (const DelayedCall& d : due_scratch_) {
    // A call cancelled by an earlier one in this batch must not run.
    if (d.component->destroyed_) continue;
    guard(d.component, d.op->name, [&] { d.op->call(*d.component); });
  }
}

void Engine::start_routine(Component& owner, Routine routine) {
  // From here the engine owns the coroutine frame, so it has to be destroyed on every way out,
  // also when the owner is already gone.
  Routine::handle h = routine.release();
  if (!h) return;
  if (owner.destroyed_) {
    h.destroy();
    return;
  }
  routines_.push_back({&owner, h, 0, WaitKind::NextFrame, time_.frame_count});
  // The first part runs at once, up to the first wait. The slot is stored beforehand so that
  // stop_routines() can find it even during that run.
  resume(routines_.back());
}

void Engine::stop_routines(const Component& owner) {
  for (auto& slot : routines_) {
    if (slot.owner != &owner || !slot.handle) continue;
    slot.owner = nullptr;  // a running routine is destroyed once it suspends
    // Destroying a coroutine that is not suspended is undefined behaviour. The one in running_
    // therefore loses just its owner here, and resume() destroys it afterwards. Slots are emptied
    // and not erased, which keeps the indices used by resume() and run_routines() right.
    if (slot.handle != running_) {
      slot.handle.destroy();
      slot.handle = {};
    }
  }
}

bool Engine::routine_due(const RoutineSlot& slot) const {
  // One resume per frame at most: a routine that started or waited in this frame is not due yet,
  // even if it asked for 0 seconds.
  if (slot.frame >= time_.frame_count) return false;
  switch (slot.kind) {
    case WaitKind::NextFrame:
      return true;
    case WaitKind::Scaled:
      return time_.time >= slot.until;
    case WaitKind::Real:
      return time_.unscaled_time >= slot.until;
  }
  return true;
}

void Engine::resume(RoutineSlot& slot_ref) {
  // The slot vector may grow while the routine runs: keep the index, not the reference.
  std::size_t index = static_cast<std::size_t>(&slot_ref - routines_.data());
  Routine::handle h = slot_ref.handle;
  // Copied before the run, since stop_routines() may clear the slot's owner and report() still
  // needs the component.
  Component* owner = slot_ref.owner;
  // A routine can start another one, which nests calls to resume(); the outer handle is put back
  // afterwards.
  Routine::handle outer = running_;
  running_ = h;
  h.resume();
  running_ = outer;
  RoutineSlot& slot = routines_[index];
  auto& promise = h.promise();
  if (promise.error) {
    // The coroutine's exception is kept in its promise and logged here, so one failing routine
    // does not stop the others.
    std::exception_ptr error = std::exchange(promise.error, nullptr);
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      report(owner, "routine", e);
    } catch (...) {
      log_.error("routine: unknown exception");
    }
  }
  if (h.done() || !slot.owner) {
    h.destroy();
    slot.handle = {};
    slot.owner = nullptr;
    components_dirty_ = true;
    return;
  }
  const Wait& w = promise.wait;
  slot.kind = w.kind;
  slot.frame = time_.frame_count;
  // A 0.5 second wait taken at time 2.0 is due from 2.5 on. Real waits use the unscaled clock and
  // go on while the game is paused.
  slot.until = w.kind == WaitKind::Real ? time_.unscaled_time + w.seconds : time_.time + w.seconds;
}

void Engine::run_routines() {
  // Routines started during this pass have already run their first part and are left for the next
  // frame. The second bound covers a list that shrinks meanwhile.
  std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n && i < routines_.size(); ++i) {
    if (!routines_[i].handle || !routines_[i].owner) continue;
    if (routine_due(routines_[i])) resume(routines_[i]);
  }
  // The flag stays set, because flush_destroyed() still has to sweep the component lists.
  if (components_dirty_) {
    std::erase_if(routines_, [](const RoutineSlot& s) { return !s.handle; });
  }
}

// ---- frame ---------------------------------------------------------------------------------

void Engine::run_starts() {
  // Whether a component may start changes only with the hierarchy (shown, hidden, added,
  // enabled, destroyed, awoken on the way): with no change since a whole pass, none can.
  if (starts_version_ == hierarchy_version_) return;
  // Read before the pass, so a change made by any start() leaves the numbers unequal.
  const std::uint64_t version = hierarchy_version_;
  std::size_t n = components_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c->started_ || c->destroyed_ || !c->awakened_ || !c->enabled_ ||
        !c->object_->active_in_hierarchy_) {
      continue;
    }
    // Set first, so that start() runs once whatever happens inside it.
    c->started_ = true;
    guard(c, "start", [&] { c->start(); });
  }
  // Components added by a start() come after n: the version has moved, so the next pass runs.
  starts_version_ = version;
}

// Runs as many fixed steps as the scaled frame time has filled and carries the rest over: 0.05 s
// with a step of 0.02 s gives two steps and leaves 0.01 s. The 1e-9 keeps rounding from delaying a
// step that is just due.
void Engine::run_fixed_step() {
  fixed_accumulator_ += static_cast<double>(time_.delta_time);
  const float scaled = time_.delta_time;
  const auto fixed = static_cast<double>(time_.fixed_delta_time);
  int steps = 0;
  while (fixed_accumulator_ + 1e-9 >= fixed && steps < kMaxFixedSteps) {
    fixed_accumulator_ -= fixed;
    ++steps;
    // Hooks that read delta_time see the step length during fixed updates; the frame's own value
    // comes back at the end.
    time_.delta_time = time_.fixed_delta_time;
    std::size_t n = fixed_updaters_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Component* c = fixed_updaters_[i];
      if (!c->started_ || c->destroyed_ || !c->enabled_ || !c->object_->active_in_hierarchy_) {
        continue;
      }
      guard(c, "fixed_update", [&] { c->fixed_update(); });
    }
    // Physics follows the hooks in each step, so it works with what they have just set.
    physics_->step(time_.fixed_delta_time);
  }
  if (steps == kMaxFixedSteps) fixed_accumulator_ = 0;  // a stall: drop the backlog
  time_.delta_time = scaled;
}

void Engine::run_updates() {
  std::size_t n = updaters_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = updaters_[i];
    // Tested right before each call, so a component hidden or destroyed by an earlier update in
    // this frame is skipped. started_ ensures that update() never comes before start().
    if (!c->started_ || c->destroyed_ || !c->enabled_ || !c->object_->active_in_hierarchy_) {
      continue;
    }
    guard(c, "update", [&] { c->update(); });
  }
}

void Engine::step(float unscaled_dt) {
  // Negative time becomes 0 and a long stall is cut. With a limit of 0.1, a 2 s pause moves the
  // unscaled clock by 0.1 and, at time_scale 0.5, the scaled clock by 0.05.
  float dt = std::clamp(unscaled_dt, 0.0f, config_.max_delta_time);
  ++time_.frame_count;
  log_.set_frame(time_.frame_count);
  time_.unscaled_delta_time = dt;
  time_.delta_time = dt * time_.time_scale;
  time_.time += static_cast<double>(time_.delta_time);
  time_.unscaled_time += static_cast<double>(dt);

  run_starts();
  run_fixed_step();
  // A second pass, so components that appeared during the first starts or the fixed steps can
  // still start before this frame's updates.
  run_starts();
  run_updates();
  run_delayed();
  run_routines();
  // The ads SDK runs in real time (its loads and videos go on while the game is frozen).
  services_->ads.advance(static_cast<double>(dt));
  services_->ads.deliver();
  tweens_->step(time_.delta_time);
  flush_destroyed();
  // After the flush, so values written by on_destroy hooks are saved in the same frame.
  prefs_->save_if_dirty();
  log_.end_frame(time_.frame_count);

  if (load_pending_) {
    // Cleared before loading, so a load requested by a hook of the new scene stays pending for the
    // next frame.
    load_pending_ = false;
    int index = pending_index_;
    const SceneBuildEntry* entry = nullptr;
    if (index >= 0 && static_cast<std::size_t>(index) < build_list_.size()) {
      entry = &build_list_[static_cast<std::size_t>(index)];
    } else if (!pending_name_.empty()) {
      entry = entry_by_name(pending_name_, index);
    }
    if (entry) {
      // A copy, because the load runs hooks and a change to build_list_ could leave the pointer
      // dangling.
      SceneBuildEntry copy = *entry;
      perform_load(copy, index);
    } else {
      log_.error("scene: no scene " + (pending_name_.empty() ? std::to_string(pending_index_)
                                                             : field_io::quoted(pending_name_)) +
                 " in the build list");
    }
  }
}

// ---- scenes --------------------------------------------------------------------------------


const SceneBuildEntry* Engine::entry_by_name(std::string_view name, int& index) const {
  for (std::size_t i = 0; i < build_list_.size(); ++i) {
    // The first match wins if names repeat; index is left alone when none is found.
    if (build_list_[i].name == name) {
      index = static_cast<int>(i);
      return &build_list_[i];
    }
  }
  return nullptr;
}

void Engine::load_scene(int build_index) {
  // Just records the request; step() acts on it at the end of the frame, when its loops over the
  // old scene are over. The last request in a frame wins, as each overload resets the other's
  // field.
  load_pending_ = true;
  pending_index_ = build_index;
  pending_name_.clear();
}

void Engine::load_scene(std::string_view name) {
  load_pending_ = true;
  pending_index_ = -1;
  pending_name_ = std::string(name);
}

// Loads inside the call: once it returns true, the objects of the former active scene have been
// freed and pointers to them are invalid.
bool Engine::load_scene_now(int build_index) {
  if (build_index < 0 || static_cast<std::size_t>(build_index) >= build_list_.size()) {
    log_.error("scene: no scene " + std::to_string(build_index) + " in the build list");
    return false;
  }
  SceneBuildEntry copy = build_list_[static_cast<std::size_t>(build_index)];
  return perform_load(copy, build_index);
}

bool Engine::load_scene_now(std::string_view name) {
  int index = -1;
  const SceneBuildEntry* entry = entry_by_name(name, index);
  if (!entry) {
    log_.error("scene: no scene " + field_io::quoted(name) + " in the build list");
    return false;
  }
  SceneBuildEntry copy = *entry;
  return perform_load(copy, index);
}

void Engine::unload_scene(Scene& scene) {
  // Roots go first so that each tree is torn down as a whole; the second loop takes live objects
  // not reached that way. This only marks objects: their memory goes with the Scene.
  for (auto& o : scene.objects_) {
    if (!o->parent_ && !o->destroyed_) destroy_now(*o);
  }
  for (auto& o : scene.objects_) {
    if (!o->destroyed_) destroy_now(*o);
  }
}

// Only the persistent scene's components outlive the load, and every object whose memory
// is about to go (the unloaded scene's, and destroyed persistent ones) is destroyed now.
void Engine::clear_references_to_destroyed() {
  if (!registry_) return;
  for (auto& o : persistent_->objects_) {
    if (o->destroyed_) continue;
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.destroyed_) continue;
      if (const ComponentClass* type = registry_->class_of(c)) type->clear_destroyed_references(c);
    }
  }
}

bool Engine::perform_load(const SceneBuildEntry& entry, int build_index) {
  if (!preparer_) {
    log_.error("scene: no scene loader is set");
    return false;
  }
  std::string error;
  // Prepared before anything is unloaded, so a refused scene leaves the current one running.
  auto build = preparer_(entry, error);
  if (!build) {
    log_.error("scene: refused " + field_io::quoted(entry.name) + ": " + error);
    return false;
  }
  unload_scene(*active_);
  // Listeners get the old scene's info after its destroy hooks have run but before its memory is
  // released.
  for (auto& listener : unload_listeners_) listener(active_->info_);
  // The engine's lists hold raw pointers to components, which must be dropped before the scene
  // that owns them is freed below.
  flush_destroyed();
  // Has to run while destroyed objects are still in memory; the next two statements free them.
  clear_references_to_destroyed();
  std::erase_if(persistent_->objects_, [](auto& o) { return o->destroyed_; });
  active_ = std::make_unique<Scene>();
  active_->info_ = SceneInfo{entry.name, build_index};
  begin_scene_build();
  try {
    build(*this);
  } catch (const std::exception& e) {
    // A failed build is logged and the load goes on with the objects made so far, so the function
    // still returns true.
    log_.error("scene: building " + field_io::quoted(entry.name) + " failed: " + e.what());
  }
  end_scene_build();
  // Copied, since a hook may load another scene and replace active_. Surviving persistent
  // components are told as well; those registered during this loop are not.
  SceneInfo info = active_->info_;
  std::size_t n = components_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c->awakened_ && !c->destroyed_) {
      guard(c, "on_scene_loaded", [&] { c->on_scene_loaded(info); });
    }
  }
  return true;
}

}  // namespace engine
