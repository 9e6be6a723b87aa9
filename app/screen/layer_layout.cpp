#include "app/screen/layer_layout.hpp"

#include <algorithm>
#include <cmath>

#include "platform/game_object.hpp"
#include "platform/render.hpp"

namespace screen {

using engine::GameObject;
using engine::Vec3;

LayerFrame layer_frame(float width, float top, float height, float view_size) {
  LayerFrame f;
  const float v = view_size > 0 ? view_size : 5.0f;
  f.ppu = std::min(height / 2 / v, width / 2 / (v * kNarrowestAspect));
  if (!(f.ppu > 0)) f.ppu = 1;
  f.cx = width / 2;
  f.cy = top + height / 2;
  f.half_w = width / 2 / f.ppu;
  f.half_h = height / 2 / f.ppu;
  f.authored_half_w = v * kAuthoredAspect;
  f.authored_half_h = v;
  return f;
}

void LayerLayout::begin(const LayerFrame& frame, const GameObject* camera) {
  frame_ = frame;
  camera_ = camera;
  known_.clear();
}

const GameObject& LayerLayout::root_of(const GameObject& o) const {
  const GameObject* g = &o;
  while (g->parent() && g->parent() != camera_) g = g->parent();
  return *g;
}

Anchor LayerLayout::anchor_of(const GameObject& o) {
  const GameObject& root = root_of(o);
  for (const Known& k : known_) {
    if (k.root == &root) return k.anchor;
  }
  known_.push_back({&root, work_out(root)});
  return known_.back().anchor;
}

namespace {

// The largest sprite of `o` and everything under it, shown or not (a panel's backdrop may be
// inside a frame that slides), in layer units.
void largest_sprite(const GameObject& o, const Vec3& camera_scale, float& w, float& h) {
  if (const auto* s = o.get_component<engine::Sprite>()) {
    const Vec3 ls = o.lossy_scale();
    const float sx = camera_scale.x != 0 ? ls.x / camera_scale.x : 0;
    const float sy = camera_scale.y != 0 ? ls.y / camera_scale.y : 0;
    w = std::max(w, std::fabs(sx * s->size.x));
    h = std::max(h, std::fabs(sy * s->size.y));
  }
  for (const GameObject* c : o.children()) {
    if (c && !c->destroyed()) largest_sprite(*c, camera_scale, w, h);
  }
}

}  // namespace

Anchor LayerLayout::work_out(const GameObject& root) const {
  const LayerFrame& f = frame_;
  const Vec3 at = camera_ ? camera_->inverse_transform_point(root.position()) : root.position();
  const Vec3 cs = camera_ ? camera_->lossy_scale() : Vec3{1, 1, 1};
  float w = 0, h = 0;
  largest_sprite(root, cs, w, h);
  const float wider = std::max(1.0f, f.half_w / f.authored_half_w);
  const float taller = std::max(1.0f, f.half_h / f.authored_half_h);
  Anchor a;
  if (w >= 2 * f.authored_half_w * 0.98f && h >= 2 * f.authored_half_h * 0.98f) {
    a.stretch_x = wider;
    a.stretch_y = taller;
    return a;
  }
  if (w >= 2 * f.authored_half_w / 3 || h >= 2 * f.authored_half_h * 0.4f) {
    a.dx = at.x * (wider - 1);
    a.dy = at.y * (taller - 1);
    return a;
  }
  // A HUD item: the outer parts keep their distance from their edge.
  if (std::fabs(at.x) > f.authored_half_w / 3)
    a.dx = (at.x < 0 ? -1.0f : 1.0f) * (f.half_w - f.authored_half_w);
  if (std::fabs(at.y) > f.authored_half_h / 3)
    a.dy = (at.y < 0 ? -1.0f : 1.0f) * (f.half_h - f.authored_half_h);
  return a;
}

}  // namespace screen
