/*
 * Plays the move, rotate and scale tweens of game objects and calls back when they end. The free
 * functions forward to the engine's Tweens, whose start() fills a slot in hot_ and cold_, links it
 * into per-object lists and appends it to order_. step() walks order_ in issue order, lets begin()
 * turn waiting tweens into running ones, writes the interpolated values, and calls the completions
 * queued by finish() after the walk. kill() only unlinks a slot and marks it Dead; it can be
 * reused once a pass over order_ has dropped it. Slots and table entries hold raw object pointers,
 * so forget() must run before an object goes away.
 */
#include "platform/tween.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/engine.hpp"
#include "platform/game_object.hpp"

namespace engine {

namespace {

Vec3 current_value(const GameObject& o, tween::Kind kind, bool local) {
  switch (kind) {
    case tween::Kind::Move: return local ? o.local_position() : o.position();
    case tween::Kind::Rotate: return local ? o.local_euler_angles() : o.euler_angles();
    case tween::Kind::Scale: return o.local_scale();
  }
  return {};
}

// Must pick the same space as current_value(): begin() captures the start value there, and mixing
// local with world would make the object jump.
void apply(GameObject& o, tween::Kind kind, bool local, Vec3 v) {
  switch (kind) {
    case tween::Kind::Move:
      if (local) {
        o.set_local_position(v);
      } else {
        o.set_position(v);
      }
      return;
    case tween::Kind::Rotate:
      if (local) {
        o.set_local_euler_angles(v);
      } else {
        o.set_euler_angles(v);
      }
      return;
    case tween::Kind::Scale:
      o.set_local_scale(v);
      return;
  }
}

std::string_view kind_name(tween::Kind kind) {
  switch (kind) {
    case tween::Kind::Move: return "move_to";
    case tween::Kind::Rotate: return "rotate_to";
    case tween::Kind::Scale: return "scale_to";
  }
  return "tween";
}

// Relies on Kind counting from 0 to 2, which matches the three `running` marks of an ObjectEntry.
std::size_t kind_index(tween::Kind kind) { return static_cast<std::size_t>(kind); }

}  // namespace

// ---- free functions --------------------------------------------------------------------------

namespace tween {

TweenId move_to(GameObject& object, const Args& args) {
  return object.engine().tweens().start(Kind::Move, object, args);
}
TweenId rotate_to(GameObject& object, const Args& args) {
  return object.engine().tweens().start(Kind::Rotate, object, args);
}
TweenId scale_to(GameObject& object, const Args& args) {
  return object.engine().tweens().start(Kind::Scale, object, args);
}
void stop(GameObject& object) { object.engine().tweens().stop(object); }
std::size_t count(const GameObject& object) { return object.engine().tweens().count(object); }

}  // namespace tween

// ---- object table ----------------------------------------------------------------------------

std::size_t Tweens::ObjectTable::home(const GameObject* key) const {
  auto h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
  // Aligned addresses differ little in their lowest bits, so those are shifted out. The
  // multiplication pushes differences into the high bits, and the next line folds them back down
  // to where the mask looks.
  h = (h >> 4) * 0x9E3779B97F4A7C15ull;
  h ^= h >> 29;
  // The mask equals a modulo only because the slot count is a power of two: grow() doubles from 64
  // and reserve() rounds up with bit_ceil.
  return static_cast<std::size_t>(h) & (slots_.size() - 1);
}

const Tweens::ObjectEntry* Tweens::ObjectTable::find(const GameObject* key) const {
  // Also covers a table without any slots, for which the mask below would be meaningless.
  if (size_ == 0) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  // Linear probing. The table is at most half full, so a search for an absent key reaches an empty
  // slot and ends.
  for (std::size_t i = home(key);; i = (i + 1) & mask) {
    const ObjectEntry& e = slots_[i];
    if (e.key == key) return &e;
    if (!e.key) return nullptr;
  }
}

Tweens::ObjectEntry* Tweens::ObjectTable::find(const GameObject* key) {
  return const_cast<ObjectEntry*>(std::as_const(*this).find(key));
}

// The reference holds only until the next get_or_add() or erase_if_unused(), since both can move
// entries.
Tweens::ObjectEntry& Tweens::ObjectTable::get_or_add(const GameObject* key) {
  // Keeps the load at one half or less: 64 slots take 32 entries, and with 32 present (33 * 2 = 66
  // > 64) the table doubles to 128.
  if ((size_ + 1) * 2 > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = home(key);
  while (slots_[i].key && slots_[i].key != key) i = (i + 1) & mask;
  if (!slots_[i].key) {
    slots_[i] = ObjectEntry{};
    slots_[i].key = key;
    ++size_;
  }
  return slots_[i];
}

void Tweens::ObjectTable::reserve(std::size_t entries) {
  // assign() discards the contents, hence the check for an empty table. Room for 256 entries means
  // 512 slots, the count at which the half-full limit is not yet passed.
  if (size_ == 0 && slots_.size() < 2 * entries) slots_.assign(std::bit_ceil(2 * entries), ObjectEntry{});
}

void Tweens::ObjectTable::grow() {
  std::vector<ObjectEntry> old;
  old.swap(slots_);
  slots_.assign(std::max<std::size_t>(64, old.size() * 2), ObjectEntry{});
  const std::size_t mask = slots_.size() - 1;
  // Every entry is placed anew because its home depends on the slot count. Keys are unique, so
  // probing only looks for an empty slot, and size_ stays as it was.
  for (const ObjectEntry& e : old) {
    if (!e.key) continue;
    std::size_t i = home(e.key);
    while (slots_[i].key) i = (i + 1) & mask;
    slots_[i] = e;
  }
}

void Tweens::ObjectTable::erase_if_unused(const GameObject* key) {
  ObjectEntry* e = find(key);
  if (!e || e->tweens > 0 || e->targets > 0) return;
  // Backward-shift deletion keeps probe chains unbroken without tombstones.
  const std::size_t mask = slots_.size() - 1;
  auto hole = static_cast<std::size_t>(e - slots_.data());
  for (std::size_t j = (hole + 1) & mask; slots_[j].key; j = (j + 1) & mask) {
    std::size_t k = home(slots_[j].key);
    // Move j into the hole unless its home lies cyclically in (hole, j].
    bool stays = hole <= j ? (hole < k && k <= j) : (hole < k || k <= j);
    // With 64 slots, hole 62 and j 1, an entry whose home is 63, 0 or 1 stays. One whose home is
    // 60 moves back, as a search from 60 would otherwise stop at the emptied slot 62.
    if (stays) continue;
    slots_[hole] = slots_[j];
    hole = j;
  }
  slots_[hole] = ObjectEntry{};
  --size_;
}

// ---- tweens ----------------------------------------------------------------------------------

// Room for the tweens of a busy scene, so that the first ones in play do not grow the lists.
constexpr std::size_t kReservedTweens = 256;

Tweens::Tweens(Engine& engine) : engine_(engine) {
  hot_.reserve(kReservedTweens);
  cold_.reserve(kReservedTweens);
  order_.reserve(kReservedTweens);
  free_.reserve(kReservedTweens);
  completions_.reserve(kReservedTweens);
  objects_.reserve(kReservedTweens);
}
Tweens::~Tweens() = default;

void Tweens::intern_operations(OperationTable ops) {
  if (ops.empty()) return;
  // Classes share one table: intern each table's names once.
  auto at = std::lower_bound(interned_tables_.begin(), interned_tables_.end(), ops.data());
  if (at != interned_tables_.end() && *at == ops.data()) return;
  // Inserting at the lower bound keeps the list sorted for the next binary search. Tables are told
  // apart by address alone.
  interned_tables_.insert(at, ops.data());
  for (const Operation& o : ops) intern(o.name);
}

// The returned id indexes op_names_ and op_calls_ alike, so both must grow together.
std::uint32_t Tweens::intern(std::string_view op) {
  if (op.empty()) return kNoOp;
  if (auto it = op_ids_.find(op); it != op_ids_.end()) return it->second;
  auto id = static_cast<std::uint32_t>(op_names_.size());
  auto [it, fresh] = op_ids_.emplace(std::string(op), id);
  // Views the map's own key rather than `op`, whose text may vanish after the call; rehashing does
  // not move the keys.
  op_names_.push_back(it->first);
  op_calls_.emplace_back();
  return id;
}

bool Tweens::live(std::uint32_t slot) const {
  State s = hot_[slot].state;
  return s == State::Waiting || s == State::Running;
}

std::uint32_t Tweens::take_slot() {
  // Dead slots are freed once they leave order_; squeeze them out before growing.
  if (free_.empty() && dead_ > 0) compact_order();
  // A reused slot still holds its former tween's data, which start() resets.
  if (!free_.empty()) {
    std::uint32_t slot = free_.back();
    free_.pop_back();
    return slot;
  }
  auto slot = static_cast<std::uint32_t>(hot_.size());
  hot_.emplace_back();
  cold_.emplace_back();
  // The step pass must not allocate: its lists get room for every slot up front.
  order_.reserve(hot_.capacity());
  free_.reserve(hot_.capacity());
  return slot;
}

tween::TweenId Tweens::start(tween::Kind kind, GameObject& object, const tween::Args& args) {
  // An empty id tells the caller that nothing was started.
  if (object.destroyed()) return {};
  auto finite = [](std::optional<float> v) { return !v || std::isfinite(*v); };
  if (!finite(args.x) || !finite(args.y) || !finite(args.z) || !std::isfinite(args.time) ||
      !std::isfinite(args.speed) || !std::isfinite(args.delay)) {
    engine_.log().error("tween: " + std::string(kind_name(kind)) + " on \"" + object.name() +
                        "\" ignored: an argument is not a finite number");
    return {};
  }
  std::uint32_t op = intern(args.on_complete);
  std::uint32_t slot = take_slot();

  // References into the pools are taken only after take_slot(), which may reallocate them.
  Hot& h = hot_[slot];
  h = Hot{};
  h.object = &object;
  h.state = State::Waiting;
  h.kind = kind;
  h.ease = args.ease;
  h.loop = args.loop;
  // Cleared for scale, so that two scale requests differing only in `local` count as the same in
  // same_request().
  h.local = args.local && kind != tween::Kind::Scale;

  Cold& c = cold_[slot];
  c = Cold{};
  c.target = args.on_complete_target ? args.on_complete_target : &object;
  // A receiver that is already gone is not linked; the tween still plays, and finish() logs the
  // loss if an operation was named.
  if (c.target->destroyed()) {
    c.target = nullptr;
    c.target_lost = true;
  }
  // Numbering starts at 1, which leaves 0 to mark an empty id.
  c.seq = next_seq_++;
  // step() compares this to skip the tween for the rest of the frame it was issued in.
  c.frame = engine_.time().frame_count;
  c.to = {args.x.value_or(0), args.y.value_or(0), args.z.value_or(0)};
  // Setting x and z but not y gives 1 | 4 = 5; begin() fills in y from the object.
  c.axes = static_cast<std::uint8_t>((args.x ? 1 : 0) | (args.y ? 2 : 0) | (args.z ? 4 : 0));
  // Negative values count as 0: a negative time jumps to the target, and a negative speed falls
  // back to `time`.
  c.time = std::max(0.0f, args.time);
  c.speed = std::max(0.0f, args.speed);
  c.delay = std::max(0.0f, args.delay);
  c.op = op;

  link(slot);
  order_.push_back(slot);
  ++live_;
  return tween::TweenId{c.seq, slot};
}

// New tweens go to the head of each list. The two table entries are handled in separate scopes
// because the second get_or_add() may grow the table and invalidate the first reference.
void Tweens::link(std::uint32_t slot) {
  Cold& c = cold_[slot];
  {
    ObjectEntry& e = objects_.get_or_add(hot_[slot].object);
    ++e.tweens;
    c.next_of_object = e.head_object;
    if (e.head_object != kNone) cold_[e.head_object].prev_of_object = slot;
    e.head_object = slot;
  }
  // A tween calling back to its own object stays out of the target list; forget() already reaches
  // it through the object list.
  if (c.target && c.target != hot_[slot].object) {
    ObjectEntry& e = objects_.get_or_add(c.target);
    ++e.targets;
    c.next_of_target = e.head_target;
    if (e.head_target != kNone) cold_[e.head_target].prev_of_target = slot;
    e.head_target = slot;
  }
}

// Leaves c.target set, since the condition here has to match the one in link(); forget() clears it
// afterwards.
void Tweens::unlink_target(std::uint32_t slot) {
  Cold& c = cold_[slot];
  if (!c.target || c.target == hot_[slot].object) return;
  if (ObjectEntry* e = objects_.find(c.target)) {
    if (c.prev_of_target != kNone) {
      cold_[c.prev_of_target].next_of_target = c.next_of_target;
    } else {
      e->head_target = c.next_of_target;
    }
    if (c.next_of_target != kNone) cold_[c.next_of_target].prev_of_target = c.prev_of_target;
    --e->targets;
    objects_.erase_if_unused(c.target);
  }
  c.prev_of_target = c.next_of_target = kNone;
}

void Tweens::kill(std::uint32_t slot) {
  // Makes a repeated kill harmless, so the counters change once per tween.
  if (!live(slot)) return;
  Hot& h = hot_[slot];
  Cold& c = cold_[slot];
  if (ObjectEntry* e = objects_.find(h.object)) {
    if (c.prev_of_object != kNone) {
      cold_[c.prev_of_object].next_of_object = c.next_of_object;
    } else {
      e->head_object = c.next_of_object;
    }
    if (c.next_of_object != kNone) cold_[c.next_of_object].prev_of_object = c.prev_of_object;
    --e->tweens;
    // A waiting tween does not own the mark, and killing it must leave the running one's in place.
    if (e->running[kind_index(h.kind)] == slot) e->running[kind_index(h.kind)] = kNone;
    objects_.erase_if_unused(h.object);
  }
  c.prev_of_object = c.next_of_object = kNone;
  unlink_target(slot);
  // Not Free yet: order_ still lists the slot, and reusing it now would list it twice and step it
  // twice a frame.
  h.state = State::Dead;
  --live_;
  ++dead_;
}

bool Tweens::same_request(std::uint32_t a, std::uint32_t b) const {
  const Hot& ha = hot_[a];
  const Hot& hb = hot_[b];
  const Cold& ca = cold_[a];
  const Cold& cb = cold_[b];
  if (ha.kind != hb.kind || ha.ease != hb.ease || ha.loop != hb.loop || ha.local != hb.local ||
      ca.axes != cb.axes || ca.time != cb.time || ca.speed != cb.speed || ca.delay != cb.delay ||
      ca.op != cb.op || ca.target != cb.target || ca.target_lost != cb.target_lost) {
    return false;
  }
  // Only the given axes: the others were filled in from the start values.
  return ((ca.axes & 1) == 0 || ca.to.x == cb.to.x) && ((ca.axes & 2) == 0 || ca.to.y == cb.to.y) &&
         ((ca.axes & 4) == 0 || ca.to.z == cb.to.z);
}

bool Tweens::begin(std::uint32_t slot) {
  Hot& h = hot_[slot];
  const ObjectEntry* entry = objects_.find(h.object);
  std::uint32_t running = entry ? entry->running[kind_index(h.kind)] : kNone;
  if (running != kNone) {
    // The newcomer is the one dropped, so the running tween keeps its progress.
    if (same_request(running, slot)) {
      kill(slot);
      return false;
    }
    kill(running);
  }
  Cold& c = cold_[slot];
  // Read after the older tween was stopped, so the new one carries on from wherever that one left
  // the object.
  Vec3 from = current_value(*h.object, h.kind, h.local);
  if ((c.axes & 1) == 0) c.to.x = from.x;
  if ((c.axes & 2) == 0) c.to.y = from.y;
  if ((c.axes & 4) == 0) c.to.z = from.z;
  h.from = from;
  h.delta = c.to - from;
  // At speed 5 a distance of 10 takes 2 seconds. An object already at its target gets duration 0
  // and ends at once unless it loops.
  h.duration = c.speed > 0 ? h.delta.length() / c.speed : c.time;
  h.inv_duration = h.duration > 0 ? 1.0f / h.duration : 0.0f;
  // Until here `elapsed` counted the delay; from now on it counts progress.
  h.elapsed = 0;
  h.state = State::Running;
  // The kill above may have moved table entries: look the object up again.
  objects_.get_or_add(h.object).running[kind_index(h.kind)] = slot;
  return true;
}

void Tweens::finish(std::uint32_t slot) {
  Hot& h = hot_[slot];
  const Cold& c = cold_[slot];
  // Writes the stored target itself, since from + delta may miss it by a rounding error.
  apply(*h.object, h.kind, h.local, c.to);
  if (c.op != kNoOp) {
    if (c.target) {
      // Only queued here: calling game code now could add to order_ while step() walks it.
      completions_.push_back({c.target, c.op});
    } else {
      engine_.log().error("tween: the receiver of \"" + std::string(op_names_[c.op]) +
                          "\" for \"" + h.object->name() + "\" is gone");
    }
  }
  kill(slot);
}

void Tweens::compact_order() {
  std::size_t w = 0;
  // Compacts in place: the write position never passes the read position, and issue order is kept.
  for (std::uint32_t slot : order_) {
    if (hot_[slot].state == State::Dead) {
      hot_[slot].state = State::Free;
      free_.push_back(slot);
    } else {
      order_[w++] = slot;
    }
  }
  order_.resize(w);
  dead_ = 0;
}

void Tweens::step(float dt) {
  if (order_.empty()) return;
  const std::int64_t frame = engine_.time().frame_count;
  // Nothing below calls game code, so no tween is added while order_ is walked. Dead slots
  // are dropped from order_ (and freed) on the way.
  std::size_t w = 0;
  const std::size_t n = order_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t slot = order_[i];
    Hot& h = hot_[slot];
    if (h.state == State::Dead) {
      h.state = State::Free;
      free_.push_back(slot);
      --dead_;
      continue;
    }
    // Kept before processing, so a slot killed further on in this walk stays listed as Dead until
    // a later pass frees it.
    order_[w++] = slot;
    if (!h.object->active_in_hierarchy()) continue;
    float advance = dt;
    if (h.state == State::Waiting) {
      const Cold& c = cold_[slot];
      if (c.frame == frame) continue;
      h.elapsed += dt;
      if (h.elapsed < c.delay) continue;
      // With a delay of 0.5, 0.48 waited and a dt of 0.04, the tween starts with 0.02 of progress
      // already made.
      advance = h.elapsed - c.delay;
      if (!begin(slot)) continue;
      if (h.duration <= 0) {
        if (h.loop == tween::LoopType::None) {
          finish(slot);
        } else {
          // A zero-length loop is written once and then skipped on later frames, without ever
          // completing.
          apply(*h.object, h.kind, h.local, cold_[slot].to);
        }
        continue;
      }
    } else if (h.duration <= 0) {
      continue;  // a zero-length loop sits on its target
    }

    h.elapsed += advance;
    float t;
    switch (h.loop) {
      case tween::LoopType::None:
        if (h.elapsed >= h.duration) {
          finish(slot);
          continue;
        }
        t = h.elapsed * h.inv_duration;
        break;
      case tween::LoopType::Loop:
        // Keeps the overshoot so the rhythm does not drift: a duration of 2 with 5 elapsed
        // continues at 1.
        if (h.elapsed >= h.duration) h.elapsed = std::fmod(h.elapsed, h.duration);
        t = h.elapsed * h.inv_duration;
        break;
      case tween::LoopType::PingPong:
        // A full cycle is there and back. With duration 2 and 7 elapsed, fmod by 4 leaves 3, t is
        // 1.5 and folds to 0.5 on the way back.
        if (h.elapsed >= 2.0f * h.duration) h.elapsed = std::fmod(h.elapsed, 2.0f * h.duration);
        t = h.elapsed * h.inv_duration;
        if (t > 1.0f) t = 2.0f - t;
        break;
      default:
        t = 1.0f;
        break;
    }
    apply(*h.object, h.kind, h.local, h.from + h.delta * ease(h.ease, t));
  }
  // Has to precede the callbacks: a tween they start is appended to order_ and would be cut off by
  // a later resize.
  order_.resize(w);

  // Callbacks run after every tween has moved; they may start, stop or forget tweens, and
  // forget() clears the receivers here of objects that go away meanwhile.
  for (std::size_t i = 0; i < completions_.size(); ++i) {
    // Copied, so the entry in use does not depend on what the callback does to the list.
    Completion c = completions_[i];
    if (c.target) engine_.call_operation(*c.target, op_names_[c.op], "tween", {}, &op_calls_[c.op]);
  }
  completions_.clear();
}

void Tweens::forget(const GameObject& object) {
  for (Completion& c : completions_) {
    // Nulled rather than erased, because step() may be going through this list by index. The
    // tweens behind these entries are already dead, so the object lists below no longer lead to
    // them.
    if (c.target == &object) c.target = nullptr;
  }
  // Entries may move as others are erased: look this one up again each time.
  for (ObjectEntry* e = objects_.find(&object); e && e->head_object != kNone;
       e = objects_.find(&object)) {
    // Each kill moves the head on to the next tween, and the last one may erase the entry, which
    // ends the loop.
    kill(e->head_object);
  }
  for (ObjectEntry* e = objects_.find(&object); e && e->head_target != kNone;
       e = objects_.find(&object)) {
    std::uint32_t slot = e->head_target;
    // Must come before the target is cleared, as it finds the table entry through that pointer.
    // The tween itself plays on without a receiver.
    unlink_target(slot);
    cold_[slot].target = nullptr;
    cold_[slot].target_lost = true;
  }
}

// Completions that finish() has already queued are left alone, so they still run.
void Tweens::stop(const GameObject& object) {
  for (ObjectEntry* e = objects_.find(&object); e && e->head_object != kNone;
       e = objects_.find(&object)) {
    kill(e->head_object);
  }
}

bool Tweens::stop(tween::TweenId id) {
  if (!active(id)) return false;
  kill(id.slot);
  return true;
}

bool Tweens::active(tween::TweenId id) const {
  // The sequence number rejects an id whose slot has since gone to another tween; live() rejects
  // one that ended but whose slot has not been reused.
  return id.seq != 0 && id.slot < hot_.size() && cold_[id.slot].seq == id.seq && live(id.slot);
}

std::size_t Tweens::count(const GameObject& object) const {
  const ObjectEntry* e = objects_.find(&object);
  return e ? e->tweens : 0;
}

}  // namespace engine
