#include "app/player/focus_ring.hpp"

#include <algorithm>
#include <cmath>

#include "app/core/touch.hpp"
#include "platform/button.hpp"
#include "platform/collider.hpp"
#include "platform/game_object.hpp"
#include "triggers/Drag.hpp"

namespace player {

const void* Focusable::identity() const {
  if (button) return button;
  if (toggle) return toggle;
  if (slider) return slider;
  return draggable;
}

namespace {

// Items [from, to) in `less` order, equal ones kept in their order. A screen holds a few dozen
// buttons at most; and libstdc++ 12's stable_sort takes a buffer clang-19 flags as deprecated.
template <class Less>
void stable_insertion_sort(std::vector<Focusable>& items, std::size_t from, std::size_t to, Less less) {
  for (std::size_t i = from + 1; i < to; ++i) {
    for (std::size_t j = i; j > from && less(items[j], items[j - 1]); --j) std::swap(items[j], items[j - 1]);
  }
}

}  // namespace

void focusables(const DrawList& screen, std::vector<Focusable>& items) {
  items.clear();
  const auto w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
  auto inside = [&](Point p) { return p.x >= 0 && p.y >= 0 && p.x < w && p.y < h; };
  for (const ButtonRegion& region : screen.buttons()) {
    // A button bound to nothing only stops taps reaching what is under it (a panel's backdrop).
    const engine::Button& b = *region.button;
    if (b.on_click.empty() && b.on_press.empty() && b.on_release.empty()) continue;
    const app::Tap tap = app::finger_tap(screen, b, false);
    if (tap) items.push_back({.button = region.button, .rect = region.rect});
  }
  for (const ControlRegion& control : screen.controls()) {
    if (inside(control.rect.centre())) {
      items.push_back({.toggle = control.toggle, .slider = control.slider, .rect = control.rect});
    }
  }
  for (const DrawCommand& c : screen.commands()) {
    if (!c.object || c.kind == DrawKind::Text || !c.object->get_component<Drag>()) continue;
    if (!c.object->get_component<engine::Collider2D>() && !c.object->get_component<engine::Collider>()) continue;
    const Rect r = c.bounds();
    // The one the pointer would grab at its centre (not under another object's collider).
    if (!inside(r.centre()) || screen.pointer_target_at(r.centre()) != c.object) continue;
    auto* object = const_cast<engine::GameObject*>(c.object);  // the draw list only reads the scene
    const bool seen = std::any_of(items.begin(), items.end(), [&](const Focusable& f) { return f.draggable == object; });
    if (!seen) items.push_back({.draggable = object, .rect = r});
  }
  // Reading order: rows by their top, each row left to right. An item joins the row of the
  // one before it while its centre is within that item's height.
  stable_insertion_sort(items, 0, items.size(),
                        [](const Focusable& a, const Focusable& b) { return a.rect.centre().y < b.rect.centre().y; });
  std::size_t row = 0;
  for (std::size_t i = 1; i <= items.size(); ++i) {
    const bool ends = i == items.size() ||
                      items[i].rect.centre().y - items[i - 1].rect.centre().y > std::max(items[i - 1].rect.h / 2, 4.0f);
    if (!ends) continue;
    stable_insertion_sort(items, row, i,
                          [](const Focusable& a, const Focusable& b) { return a.rect.centre().x < b.rect.centre().x; });
    row = i;
  }
}

std::vector<Focusable> focusables(const DrawList& screen) {
  std::vector<Focusable> items;
  focusables(screen, items);
  return items;
}

namespace {

// The items of the screen being looked at, kept from call to call (asked every frame).
std::vector<Focusable>& scratch(const DrawList& screen) {
  static std::vector<Focusable> items;
  focusables(screen, items);
  return items;
}

}  // namespace

std::optional<Focusable> FocusRing::current(const DrawList& screen) const {
  if (!item_) return std::nullopt;
  for (const Focusable& f : scratch(screen)) {
    if (f.identity() == item_) return f;
  }
  return std::nullopt;
}

bool FocusRing::move(Point direction, const DrawList& screen, const engine::Button* start) {
  const std::vector<Focusable> items = focusables(screen);
  if (items.empty()) return false;
  const Focusable* from = nullptr;
  for (const Focusable& f : items) {
    if (f.identity() == item_) from = &f;
  }
  if (!from) {
    // A panel of switches and sliders starts on its first control (they are what the arrows
    // are for there), else the panel's default button, else something to drag (the hammer).
    auto it = std::find_if(items.begin(), items.end(), [](const Focusable& f) { return f.toggle || f.slider; });
    if (it == items.end()) {
      it = std::find_if(items.begin(), items.end(), [&](const Focusable& f) { return start && f.button == start; });
    }
    if (it == items.end()) it = std::find_if(items.begin(), items.end(), [](const Focusable& f) { return f.draggable; });
    focus(it != items.end() ? *it : items.front());
    return true;
  }
  // The nearest item ahead: distance along the arrow, plus three times the distance across
  // it, so the next in a row or a column wins over one further round the corner.
  const Point c = from->rect.centre();
  const Focusable* best = nullptr;
  float best_score = 0;
  for (const Focusable& f : items) {
    if (&f == from) continue;
    const Point p = f.rect.centre();
    const float dx = p.x - c.x, dy = p.y - c.y;
    const float along = dx * direction.x + dy * direction.y;
    const float across = std::fabs(dx * direction.y - dy * direction.x);
    if (along < 1.0f) continue;
    const float score = along + 3 * across;
    if (!best || score < best_score) {
      best = &f;
      best_score = score;
    }
  }
  if (best) focus(*best);
  return true;
}

bool FocusRing::next(const DrawList& screen) {
  const std::vector<Focusable> items = focusables(screen);
  if (items.empty()) return false;
  auto it = std::find_if(items.begin(), items.end(), [&](const Focusable& f) { return f.identity() == item_; });
  focus(it == items.end() || it + 1 == items.end() ? items.front() : *(it + 1));
  return true;
}

}  // namespace player
