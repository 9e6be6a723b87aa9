/*
 * Turns the engine's active and persistent scenes into one frame's draw list. A build finds the
 * cameras, reads the rules that hide or replace objects, and sorts what is left into the world's
 * list or a 2D layer's, before painting from the bottom up. That order matters: sorting looks
 * objects up in the layers the camera step set up and in the hidden list the rules step sorted.
 * The working lists are refilled on each build, while the motion and gauge records, keyed by
 * object id, carry over because they compare one frame with the last.
 */
#include "app/screen/draw_list.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/screen/art/paint.hpp"
#include "app/screen/art/shape_art.hpp"
#include "app/screen/hud_rules.hpp"
#include "app/screen/object_parts.hpp"
#include "app/screen/state_text.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/target_markers.hpp"

namespace screen {

using engine::GameObject;
using engine::Vec3;

// Seven percent of the height, but at least 20 pixels: a 1000 pixel screen gives 70, a 200 pixel
// one gives 20 instead of 14.
float banner_height(int height) { return std::max(20.0f, static_cast<float>(height) * 0.07f); }

DrawListBuilder::DrawListBuilder() : hud_(std::make_unique<HudRules>()) {}
// Defined here because the header only forward-declares HudRules, and destroying the unique_ptr
// needs the complete type.
DrawListBuilder::~DrawListBuilder() = default;

void DrawListBuilder::settle_markers(DrawList& out) {
  if (!hud_->panel()) hud_->settle_markers(out);
}

// Binary search by address, so it relies on the sort at the end of read_rules. Null when nothing
// is worn on the object.
const engine::Prop* DrawListBuilder::worn_by(const GameObject& o) const {
  auto it = std::lower_bound(worn_.begin(), worn_.end(), &o,
                             [](const Worn& w, const GameObject* key) { return w.object < key; });
  return it != worn_.end() && it->object == &o ? it->prop : nullptr;
}

bool DrawListBuilder::held_back(const GameObject& o) const {
  // Starts at the object itself and climbs, so hiding a parent hides its whole subtree.
  for (const GameObject* g = &o; g; g = g->parent()) {
    if (std::binary_search(hidden_.begin(), hidden_.end(), g)) return true;
  }
  return false;
}

// Compares the gauge's x scale with the previous call's. A drop from 0.80 to 0.75 at second 10
// flashes until 10.8; a drop of 0.005 or less per call starts no flash, since last_x moves along
// each time. The first call for an object has nothing to compare with, so it only records the
// scale.
bool DrawListBuilder::gauge_flashes(const GameObject& o, double now) {
  const float x = o.local_scale().x;
  for (Gauge& g : gauge_state_) {
    if (g.object_id != o.id()) continue;
    if (x < g.last_x - 0.005f) g.flash_until = now + kGaugeFlash;
    g.last_x = x;
    return now < g.flash_until;
  }
  gauge_state_.push_back({o.id(), x, 0});
  return false;
}

// The returned reference points into moving_, so a later call that adds a new object may
// invalidate it.
DrawListBuilder::Moving& DrawListBuilder::motion_of(const GameObject& o, std::int64_t frame, float dt) {
  const Vec3 now = o.position();
  for (Moving& m : moving_) {
    if (m.object_id != o.id()) continue;
    // Advances once per frame number; a second call in the same frame gets the same values instead
    // of a movement of zero.
    if (m.frame != frame) {
      const Vec3 d = art::flat(now - m.last);
      // Signed: driving backwards unwinds the roll, and a sideways slide adds to the speed but not
      // to the roll.
      const float along = d.x * o.forward().x + d.z * o.forward().z;
      m.rolled += along;
      m.speed = dt > 0 ? d.length() / dt : 0;
      // Keeps the running total small so the float can still resolve small steps: 10000.5 becomes
      // 0.5.
      if (m.rolled > 1e4f || m.rolled < -1e4f) m.rolled = std::fmod(m.rolled, 100.0f);
      m.last = now;
      m.frame = frame;
    }
    return m;
  }
  moving_.push_back({o.id(), now, 0, 0, frame});
  return moving_.back();
}

void DrawListBuilder::build(engine::Engine& engine, int width, int height, DrawList& out, Extent extent) {
  const bool world_painted = extent == Extent::Frame;
  out.reset(width, height);
  world_.clear();
  // Empties the layers but keeps them in the vector, so their item storage is reused;
  // overlays_used_ tells how many are live.
  for (std::size_t i = 0; i < overlays_used_; ++i) overlays_[i].items.clear();
  overlays_used_ = 0;
  engine::Scene* const scenes[] = {&engine.active_scene_object(), &engine.persistent_scene()};

  // What is on screen, and in which layer.
  const WorldCamera world = find_cameras(scenes);
  read_rules(scenes, world_painted);
  const Found found = sort_into_layers(scenes, world_painted, !world.camera);

  // Painted from the bottom up: the world and its markers, the 2D layers, the HUD's rules.
  const GameObject* followed = nullptr;
  if (world.camera) {
    out.world_camera_ = world.object;
    // Also needed when only the 2D layers are built, because this call takes `followed` by
    // reference and the layers and the HUD use it below. In that case world_ stays empty.
    const WorldView view = world_view(engine, world, width, height, followed);
    paint_world(engine, view, out);
    if (found.markers && world_painted) art::paint_markers(out, Layer::Markers, view, *found.markers);
  }
  paint_layers(engine, scenes, found.panels, followed, out);
  // Buttons were added in paint order, bottom first; reversed, the first hit in button_at is the
  // topmost one.
  std::reverse(out.buttons_.begin(), out.buttons_.end());
  out.followed_ = followed;
  hud_->finish(engine, followed, out, out.buttons_);
}

DrawListBuilder::WorldCamera DrawListBuilder::find_cameras(Scenes scenes) {
  // The world camera: the deepest enabled camera that is not an overlay (later ones win ties).
  WorldCamera world;
  for (engine::Scene* scene : scenes) {
    for (const auto& owned : scene->objects()) {
      const GameObject& o = *owned;
      if (o.destroyed() || !o.active_in_hierarchy()) continue;
      for (const auto& c : o.components()) {
        auto* cam = engine::component_cast<const engine::Camera>(c.get());
        if (!cam || cam->destroyed() || !cam->enabled()) continue;
        if (cam->overlay) {
          if (overlays_used_ == overlays_.size()) overlays_.push_back({});
          OverlayLayer& layer = overlays_[overlays_used_++];
          layer.camera_object = &o;
          layer.camera = cam;
          layer.items.clear();
        } else if (!world.camera || cam->depth >= world.camera->depth) {
          world = {&o, cam};
        }
      }
    }
  }
  // Plain sorts with the creation order as the last key: stable, and nothing allocated per frame.
  std::sort(overlays_.begin(), overlays_.begin() + static_cast<std::ptrdiff_t>(overlays_used_),
            [](const OverlayLayer& a, const OverlayLayer& b) {
              return a.camera->depth != b.camera->depth ? a.camera->depth < b.camera->depth
                                                        : a.camera_object->id() < b.camera_object->id();
            });
  // A scene without any world camera (the placeholder menus) is a screen of its own.
  if (!world.camera) {
    // Makes sure a spare slot follows the live ones, which the rotation then brings to the front:
    // A, B, spare becomes spare, A, B.
    if (overlays_used_ == overlays_.size()) overlays_.push_back({});
    // It goes under every camera's layer.
    std::rotate(overlays_.begin(), overlays_.begin() + static_cast<std::ptrdiff_t>(overlays_used_),
                overlays_.begin() + static_cast<std::ptrdiff_t>(overlays_used_ + 1));
    ++overlays_used_;
    OverlayLayer& fallback = overlays_[0];
    fallback.camera_object = nullptr;
    fallback.camera = nullptr;
    fallback.items.clear();
  }
  return world;
}

void DrawListBuilder::read_rules(Scenes scenes, bool world_painted) {
  // Props worn by other objects replace those objects' own shapes.
  worn_.clear();
  hidden_.clear();
  gauges_.clear();
  for (engine::Scene* scene : scenes) {
    for (const auto& owned : scene->objects()) {
      const GameObject& o = *owned;
      if (o.destroyed()) continue;
      for (const auto& c : o.components()) {
        // A rule holds objects back only while it is enabled on an active object and its condition
        // fails.
        if (auto* rule = engine::component_cast<const engine::ShowWhen>(c.get());
            rule && !rule->destroyed() && rule->enabled() && o.active_in_hierarchy() && !shown_by(*rule, state_)) {
          for (const GameObject* h : rule->objects) {
            if (h) hidden_.push_back(h);
          }
        }
        if (auto* cue = engine::component_cast<const engine::CueOnShrink>(c.get());
            cue && !cue->destroyed() && cue->enabled() && cue->object && o.active_in_hierarchy()) {
          gauges_.push_back(cue->object);
        }
        auto* prop = world_painted ? engine::component_cast<const engine::Prop>(c.get()) : nullptr;
        if (prop && !prop->destroyed() && prop->enabled() && prop->on && !prop->on->destroyed()) {
          worn_.push_back({prop->on, prop});
        }
      }
    }
  }
  // worn_by and held_back search these lists by binary search, so both must be sorted before any
  // lookup. Duplicates in hidden_ do no harm.
  std::sort(worn_.begin(), worn_.end(), [](const Worn& a, const Worn& b) { return a.object < b.object; });
  std::sort(hidden_.begin(), hidden_.end());
}

DrawListBuilder::Found DrawListBuilder::sort_into_layers(Scenes scenes, bool world_painted, bool fallback) {
  Found found;
  for (engine::Scene* scene : scenes) {
    for (const auto& owned : scene->objects()) {
      const GameObject& o = *owned;
      if (o.destroyed() || !o.active_in_hierarchy()) continue;
      // Without the world, a world object shows nothing (its parts need no look).
      const bool painted = world_painted || fallback || overlay_owner(o);
      const Parts p = painted ? parts_of(o) : Parts{};
      // Taken before the held-back test, so markers count even on a hidden object, while the
      // panels below must not be hidden. The first of each found wins.
      if (p.markers && !found.markers) found.markers = p.markers;
      if (!hidden_.empty() && held_back(o)) continue;
      if (!found.panels) found.panels = o.get_component<engine::ScreenPanels>();
      if (!drawable(p)) continue;
      const int order = sorting_order(p);
      if (const GameObject* owner = overlay_owner(o)) {
        for (std::size_t i = 0; i < overlays_used_; ++i) {
          OverlayLayer& layer = overlays_[i];
          if (layer.camera_object != owner) continue;
          // Depth is measured along the camera's own z axis, so it holds wherever the camera
          // stands or faces.
          const float z = owner->inverse_transform_point(o.position()).z;
          layer.items.push_back({&o, order, z});
          break;
        }
        continue;  // a layer whose camera is off draws nothing
      }
      if (fallback) {
        overlays_[0].items.push_back({&o, order, o.position().z});
      } else if (world_painted) {
        // The top of a unit-high shape in world space: an upright object at height 1 with scale 2
        // gives 2.
        const Vec3 top = o.transform_point({0, 0.5f, 0});
        world_.push_back({&o, order, top.y});
        // A road is listed twice: with order 3, its verge goes in at 2 and its surface at 3, so no
        // verge covers another road of that order.
        if (p.road) world_.push_back({&o, order - 1, top.y, true});
      }
    }
  }
  return found;
}

}  // namespace screen
