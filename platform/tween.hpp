#pragma once
// Tweens: move, rotate and scale an object towards target values over time, with
// named arguments in the style the game's scripts were written for:
//
//   tween::move_to(obj, {.x = -15, .time = 0.5f, .ease = Ease::OutQuad, .local = true,
//                        .on_complete = "DisableDialog", .on_complete_target = &self});
//
// Rules:
// - Timing. Tweens run on scaled time (time scale 0 holds delays and progress). A tween
//   issued during frame N consumes no time in frame N's tween phase; its delay, then its
//   progress, advance from frame N+1 on. Leftover time past the delay goes to progress.
// - Start. When the delay is over the tween starts: it captures the current values (unset
//   axes keep them), and with `speed` > 0 its duration becomes distance / speed.
//   A duration of 0 jumps to the target and completes at once.
// - Conflicts. On starting, a running tween of the same kind (move / rotate / scale) on the
//   same object is stopped without its callback, unless both have identical arguments: then
//   the newcomer is dropped and the old one carries on, so a request repeated every frame
//   is one continuous tween. Tweens still in their delay are not running and not affected.
// - Completion. A non-looping tween sets the exact target, then calls `on_complete` on its
//   target through Engine::call_operation (every component publishing it; errors logged).
//   Loop and PingPong tweens never complete.
// - Hidden objects (not active in the hierarchy) hold their tweens until shown again;
//   destroyed objects drop them. A destroyed callback target costs one error line when the
//   tween completes.
// - Rotations interpolate Euler angles numerically, without wrapping: z = -1080 from 0 is
//   three full turns.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/component.hpp"
#include "platform/easing.hpp"
#include "platform/math.hpp"

namespace engine {

class Engine;
class GameObject;

namespace tween {

enum class Kind : std::uint8_t { Move, Rotate, Scale };
/// None plays once; Loop restarts from the start value; PingPong goes back and forth.
enum class LoopType : std::uint8_t { None, Loop, PingPong };

/// Named arguments; unset axes keep the value they have when the tween starts.
struct Args {
  std::optional<float> x{}, y{}, z{};
  float time = 1.0f;   ///< Seconds; ignored when speed > 0.
  float speed = 0.0f;  ///< Units (degrees for rotations) per second, when > 0.
  float delay = 0.0f;  ///< Seconds before the tween starts.
  Ease ease = Ease::OutExpo;
  LoopType loop = LoopType::None;
  bool local = false;  ///< Local position / rotation instead of world (scale is always local).
  std::string_view on_complete{};            ///< Operation called at the end; empty for none.
  GameObject* on_complete_target = nullptr;  ///< Receiver of on_complete; the tweened object when null.
};

/// Names one tween; never reused while the engine lives. Empty when nothing was started.
struct TweenId {
  std::uint64_t seq = 0;
  std::uint32_t slot = 0;
  explicit operator bool() const { return seq != 0; }
  friend bool operator==(TweenId, TweenId) = default;
};

/// Moves `object` to the target position (world unless args.local).
TweenId move_to(GameObject& object, const Args& args);
/// Turns `object` to the target Euler angles in degrees (world unless args.local).
TweenId rotate_to(GameObject& object, const Args& args);
/// Scales `object` to the target local scale.
TweenId scale_to(GameObject& object, const Args& args);
/// Stops every tween of `object`, waiting or running, without callbacks.
void stop(GameObject& object);
/// Tweens of `object` that are waiting or running.
std::size_t count(const GameObject& object);

}  // namespace tween

class Tweens {
 public:
  explicit Tweens(Engine& engine);
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;
  ~Tweens();

  /// Makes room for the names of `ops` as completions, so that a tween started in play
  /// (a dialog sliding in, a tag fading) calls back by an id without storing its name then.
  /// The engine hands it every component's table as a scene is built.
  void intern_operations(OperationTable ops);

  /// Records a tween of `object`; it starts from the next frame's tween phase. Copies what it
  /// needs from `args` (the on_complete text may go away after the call).
  tween::TweenId start(tween::Kind kind, GameObject& object, const tween::Args& args);
  /// Advances every tween by `dt` scaled seconds and fires completion callbacks.
  void step(float dt);
  /// Drops every tween of `object` and clears it as a callback target (it is going away).
  void forget(const GameObject& object);
  /// Stops every tween of `object` without callbacks.
  void stop(const GameObject& object);
  /// Stops one tween without its callback; false when it had already ended.
  bool stop(tween::TweenId id);
  /// True while the tween is waiting for its delay or running.
  bool active(tween::TweenId id) const;
  /// Tweens waiting or running, over all objects.
  std::size_t count() const { return live_; }
  /// Tweens of `object` waiting or running.
  std::size_t count(const GameObject& object) const;

 private:
  enum class State : std::uint8_t { Free, Waiting, Running, Dead };
  static constexpr std::uint32_t kNoOp = 0xffffffffu;
  static constexpr std::uint32_t kNone = 0xffffffffu;

  // A tween lives in one slot of two parallel pools: what every frame reads, and the rest.
  // Slots never move, so ids, per-object lists and the running marks hold slot numbers.
  struct Hot {
    GameObject* object = nullptr;
    Vec3 from{};
    Vec3 delta{};
    float elapsed = 0;  // delay time while waiting, then progress time
    float duration = 0;
    float inv_duration = 0;
    State state = State::Free;
    tween::Kind kind = tween::Kind::Move;
    Ease ease = Ease::Linear;
    tween::LoopType loop = tween::LoopType::None;
    bool local = false;
  };
  struct Cold {
    GameObject* target = nullptr;  // callback receiver; null once it is destroyed
    std::uint64_t seq = 0;
    std::int64_t frame = 0;  // frame it was issued in
    Vec3 to{};
    float time = 0;
    float speed = 0;
    float delay = 0;
    std::uint32_t op = kNoOp;
    // Doubly linked lists of the tweens of one object, and of those calling back to one.
    std::uint32_t prev_of_object = kNone, next_of_object = kNone;
    std::uint32_t prev_of_target = kNone, next_of_target = kNone;
    std::uint8_t axes = 0;  // bit 0 x, 1 y, 2 z
    bool target_lost = false;
  };

  struct Completion {
    GameObject* target;
    std::uint32_t op;
  };

  // Open-addressed table of the objects that tweens refer to: forget(), stop(), count() and
  // the conflict check touch only that object's tweens.
  struct ObjectEntry {
    const GameObject* key = nullptr;
    std::uint32_t tweens = 0;   // live tweens of this object
    std::uint32_t targets = 0;  // live tweens of other objects calling back to it
    std::uint32_t head_object = kNone;
    std::uint32_t head_target = kNone;
    std::array<std::uint32_t, 3> running{kNone, kNone, kNone};  // slot per kind
  };
  class ObjectTable {
   public:
    ObjectEntry* find(const GameObject* key);
    const ObjectEntry* find(const GameObject* key) const;
    ObjectEntry& get_or_add(const GameObject* key);
    /// Room for `entries` objects before the table grows (an empty table only).
    void reserve(std::size_t entries);
    /// Removes the entry once nothing refers to it; other entries may move.
    void erase_if_unused(const GameObject* key);

   private:
    std::size_t home(const GameObject* key) const;
    void grow();
    std::vector<ObjectEntry> slots_;
    std::size_t size_ = 0;
  };

  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  std::uint32_t intern(std::string_view op);
  std::uint32_t take_slot();
  bool live(std::uint32_t slot) const;
  bool begin(std::uint32_t slot);  // false when dropped as a duplicate
  void finish(std::uint32_t slot);
  void kill(std::uint32_t slot);
  void link(std::uint32_t slot);
  void unlink_target(std::uint32_t slot);
  void compact_order();
  bool same_request(std::uint32_t a, std::uint32_t b) const;

  Engine& engine_;
  std::vector<Hot> hot_;
  std::vector<Cold> cold_;
  std::vector<std::uint32_t> order_;  // slots in issue order; dead ones until the next pass
  std::vector<std::uint32_t> free_;
  std::vector<Completion> completions_;
  ObjectTable objects_;
  std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> op_ids_;
  std::vector<std::string_view> op_names_;  // views of op_ids_ keys, which never move
  std::vector<CallCache> op_calls_;         // by op id: the receivers its last target had
  std::vector<const Operation*> interned_tables_;  // sorted: tables whose names are interned
  std::size_t live_ = 0;
  std::size_t dead_ = 0;  // dead slots still listed in order_
  std::uint64_t next_seq_ = 1;
};

}  // namespace engine
