#include "app/screen/layer_layout.hpp"

#include <algorithm>
#include <cmath>

#include "platform/game_object.hpp"
#include "platform/button.hpp"
#include "platform/collider.hpp"
#include "platform/render.hpp"
#include "platform/text_label.hpp"
#include "platform/ui_controls.hpp"

namespace screen {

using engine::GameObject;
using engine::Vec3;

LayerFrame layer_frame(float width, float top, float height, float view_size) {
  LayerFrame f;
  const float v = view_size > 0 ? view_size : 5.0f;
  // Never narrower than the scenes are made for: a narrower screen shows the layer smaller,
  // and its items only ever move apart, so nothing that is clear of the rest on 16:9 meets it.
  f.ppu = std::min(height / 2 / v, width / 2 / (v * kAuthoredAspect));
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
  roots_.clear();
}

void LayerLayout::add_root(GameObject& root) { roots_.push_back(&root); }

const GameObject& LayerLayout::root_of(const GameObject& o) const {
  // The topmost object under the camera, passing through frames that draw nothing of their own
  // (a menu's group of buttons): their children keep to their own edges.
  path_.clear();
  for (const GameObject* g = &o; g && g != camera_; g = g->parent()) path_.push_back(g);
  std::size_t i = path_.size() - 1;
  while (i > 0 && is_group(*path_[i])) --i;
  return *path_[i];
}

bool LayerLayout::is_group(const GameObject& g) {
  return !g.get_component<engine::Sprite>() && !g.get_component<engine::Renderer>() &&
         !g.get_component<engine::TextLabel>() && !g.get_component<engine::Button>() &&
         !g.get_component<engine::Toggle>() && !g.get_component<engine::Slider>();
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

// The rect `o` draws of its own (a sprite, or a renderer's shape at the object's scale), in
// layer units; zero when it draws none.
void own_rect(const GameObject& o, const Vec3& camera_scale, float& w, float& h) {
  const Vec3 ls = o.lossy_scale();
  const float sx = std::fabs(camera_scale.x != 0 ? ls.x / camera_scale.x : 0);
  const float sy = std::fabs(camera_scale.y != 0 ? ls.y / camera_scale.y : 0);
  w = h = 0;
  if (const auto* s = o.get_component<engine::Sprite>()) {
    w = sx * std::fabs(s->size.x);
    h = sy * std::fabs(s->size.y);
  } else if (o.get_component<engine::Renderer>() && !o.get_component<engine::TextLabel>()) {
    w = sx;
    h = sy;
  }
}

// The largest rect of `o` and everything under it, shown or not (a panel's backdrop may be
// inside a frame that slides).
void largest_rect(const GameObject& o, const Vec3& camera_scale, float& w, float& h) {
  float ow = 0, oh = 0;
  own_rect(o, camera_scale, ow, oh);
  w = std::max(w, ow);
  h = std::max(h, oh);
  for (const GameObject* c : o.children()) {
    if (c && !c->destroyed()) largest_rect(*c, camera_scale, w, h);
  }
}

// 0 in the middle part of the screen, 1 in the outer parts, in between a ramp, so items keep
// their order on any shape.
float outward(float at, float half) {
  const float t = (std::fabs(at) / half - 0.3f) / 0.3f;
  return std::clamp(t, 0.0f, 1.0f) * (at < 0 ? -1.0f : 1.0f);
}

}  // namespace

Anchor LayerLayout::work_out(const GameObject& root) const {
  const LayerFrame& f = frame_;
  const Vec3 at = camera_ ? camera_->inverse_transform_point(root.position()) : root.position();
  const Vec3 cs = camera_ ? camera_->lossy_scale() : Vec3{1, 1, 1};
  const float wider = std::max(1.0f, f.half_w / f.authored_half_w);
  const float taller = std::max(1.0f, f.half_h / f.authored_half_h);
  const float full_w = 2 * f.authored_half_w * 0.98f, full_h = 2 * f.authored_half_h * 0.98f;
  auto is_panel = [&](float w, float h) { return w >= 2 * f.authored_half_w / 3 || h >= 2 * f.authored_half_h * 0.4f; };
  float ow = 0, oh = 0;
  own_rect(root, cs, ow, oh);
  Anchor a;
  // What the pointer drags and what it collides with (the crack game's hammer and cracks)
  // stays where the game places it, so the finger, the physics and the picture agree.
  if (root.get_component<engine::Collider2D>() && !root.get_component<engine::Button>()) return a;
  if (ow >= full_w && oh >= full_h) {  // a cover: the whole screen
    a.stretch_x = wider;
    a.stretch_y = taller;
    return a;
  }
  if (ow >= full_w && oh > 0) {
    // A band across the screen (a wall, a field): as wide as the screen; an edge of it on the
    // screen's edge stays there, another keeps its share of the height, so bands stacked
    // edge to edge stay so.
    a.stretch_x = wider;
    auto edge = [&](float y) {
      return std::fabs(y) >= f.authored_half_h - 0.05f ? (y < 0 ? -f.half_h : f.half_h) : y * taller;
    };
    const float top = edge(at.y + oh / 2), bottom = edge(at.y - oh / 2);
    a.dy = (top + bottom) / 2 - at.y;
    a.stretch_y = (top - bottom) / oh;
    return a;
  }
  // What lies on a panel's backdrop beside it (a title on its ribbon) goes with the backdrop.
  if (!is_panel(ow, oh)) {
    const std::vector<GameObject*>& siblings = root.parent() ? root.parent()->children() : roots_;
    for (const GameObject* k : siblings) {
      if (!k || k == &root || k->destroyed() || is_group(*k)) continue;
      float kw = 0, kh = 0;
      own_rect(*k, cs, kw, kh);
      if (!is_panel(kw, kh) || kw >= full_w) continue;
      const Vec3 kat = camera_ ? camera_->inverse_transform_point(k->position()) : k->position();
      if (std::fabs(at.x - kat.x) <= kw / 2 && std::fabs(at.y - kat.y) <= kh / 2) return work_out(*k);
    }
  }
  float w = 0, h = 0;
  largest_rect(root, cs, w, h);
  if (is_panel(w, h)) {
    a.dx = at.x * (wider - 1);
    a.dy = at.y * (taller - 1);
    return a;
  }
  // A HUD item: the outer parts keep their distance from their edge.
  a.dx = outward(at.x, f.authored_half_w) * (f.half_w - f.authored_half_w);
  a.dy = outward(at.y, f.authored_half_h) * (f.half_h - f.authored_half_h);
  return a;
}

}  // namespace screen
