#include "app/screen/draw_commands.hpp"

#include <algorithm>

#include "platform/collider.hpp"
#include "platform/game_object.hpp"

namespace screen {

using engine::GameObject;

Rect DrawCommand::bounds() const {
  if (kind == DrawKind::Circle) return {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius};
  if (kind == DrawKind::Text || count == 0) return {centre.x, centre.y, 0, 0};
  float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (std::size_t i = 1; i < count; ++i) {
    x0 = std::min(x0, points[i].x);
    x1 = std::max(x1, points[i].x);
    y0 = std::min(y0, points[i].y);
    y1 = std::max(y1, points[i].y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

const ButtonRegion* DrawList::button_at(Point p) const {
  for (const ButtonRegion& b : buttons_) {
    if (b.rect.contains(p)) return &b;
  }
  return nullptr;
}

const ButtonRegion* DrawList::region_of(const engine::Button* button) const {
  for (const ButtonRegion& b : buttons_) {
    if (b.button == button) return &b;
  }
  return nullptr;
}

const ControlRegion* DrawList::control_at(Point p) const {
  for (const ControlRegion& c : controls_) {
    if (c.rect.contains(p)) return &c;
  }
  return nullptr;
}

const GameObject* DrawList::pointer_target_at(Point p) const {
  for (std::size_t i = used_; i-- > 0;) {
    const DrawCommand& c = commands_[i];
    if (!c.object || c.kind == DrawKind::Text || !c.bounds().contains(p)) continue;
    if (c.object->get_component<engine::Collider>() || c.object->get_component<engine::Collider2D>()) {
      return c.object;
    }
  }
  return nullptr;
}

void DrawList::reset(int width, int height) {
  if (commands_.empty()) {
    // Room for a busy screen from the first frame on, so a list that grows as the cart drives
    // into a fuller part of the map does not reach for the heap.
    commands_.resize(1024);
    // Texts up to a panel's few lines fit without reaching for the heap in whichever slot
    // they land.
    for (DrawCommand& c : commands_) c.text.reserve(160);
  }
  width_ = width;
  height_ = height;
  background_ = kBackground;
  used_ = 0;
  buttons_.clear();
  controls_.clear();
  overlay_scale_ = static_cast<float>(height) / 10.0f;
  world_camera_ = nullptr;
  followed_ = nullptr;
}

DrawCommand& DrawList::add(DrawKind kind, Layer layer, const GameObject* object) {
  if (used_ == commands_.size()) commands_.emplace_back();
  DrawCommand& c = commands_[used_++];
  c.kind = kind;
  c.layer = layer;
  c.fill = {};
  c.outline = {0, 0, 0, 0};
  c.count = 0;
  c.centre = {};
  c.radius = 0;
  c.text_height = 0;
  c.font = TextFont::Body;
  c.text.clear();  // keeps its capacity for the next frame
  if (kind == DrawKind::Text && c.text.capacity() < 160) c.text.reserve(160);  // once per slot
  c.object = object;
  return c;
}

}  // namespace screen
