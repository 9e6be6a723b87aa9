/*
 * Works out whether a finger could press a button on the drawn screen, and at which point.
 * touch_screen lays the current frame out into a draw list; finger_tap and finger_reaches then
 * look the button's region up in such a list. Both leave the question of covering to cover_at, so
 * a point that one offers is judged by the same test in the other. touch_screen rebuilds one
 * shared list in place, so a Tap taken from it has to be used before the next call.
 */
#include "app/core/touch.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/button.hpp"
#include "platform/game_object.hpp"
#include "platform/registry.hpp"

namespace app {

namespace {

using screen::DrawCommand;
using screen::DrawKind;
using screen::Point;
using screen::Rect;

std::string named(const engine::GameObject& o) { return engine::field_io::quoted(o.name()); }

// The walk starts at `o` itself, so an object counts as within itself; a null `o` gives false.
bool within(const engine::GameObject* o, const engine::GameObject& root) {
  for (; o; o = o->parent()) {
    if (o == &root) return true;
  }
  return false;
}

// What is painted over the region at `at` and is not part of the button, or null. Texts are
// not panels: a caption over a button does not stop a tap.
const engine::GameObject* cover_at(const screen::DrawList& screen, const screen::ButtonRegion& region,
                                   Point at) {
  const engine::GameObject& own = region.button->game_object();
  // A button lying inside this button's own object is not a cover, and the painted commands are
  // then still searched.
  if (const screen::ButtonRegion* top = screen.button_at(at); top && top != &region &&
                                                              !within(&top->button->game_object(), own)) {
    return &top->button->game_object();
  }
  const auto commands = screen.commands();
  // Runs from the last command down to painted_over_from inclusive, so the topmost cover is the
  // one returned. With 5 commands and painted_over_from 3 it looks at 4, then 3; with 5 it looks
  // at none.
  for (std::size_t i = commands.size(); i-- > region.painted_over_from;) {
    const DrawCommand& c = commands[i];
    if (c.kind == DrawKind::Text || !c.object || c.fill.a <= 0) continue;
    if (within(c.object, own) || !c.bounds().contains(at)) continue;
    return c.object;
  }
  return nullptr;
}

// Cuts `r` to a w x h screen. A rect at x -20, 100 wide, becomes x 0, 80 wide; one wholly outside
// would get a negative size, which is raised to 0 so that callers can test for it.
Rect clip(Rect r, float w, float h) {
  const float x0 = std::max(r.x, 0.0f), y0 = std::max(r.y, 0.0f);
  const float x1 = std::min(r.x + r.w, w), y1 = std::min(r.y + r.h, h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

const screen::DrawList& touch_screen(engine::Engine& engine, const engine::StateTable& state) {
  static screen::DrawListBuilder builder;
  static screen::DrawList list;
  builder.set_state(&state);
  builder.build(engine, kTouchScreenWidth, kTouchScreenHeight, list, screen::DrawListBuilder::Extent::Screen);
  return list;
}

Tap finger_tap(const screen::DrawList& screen, const engine::Button& button, bool explain) {
  Tap tap;
  const engine::GameObject& o = button.game_object();
  const screen::ButtonRegion* region = screen.region_of(&button);
  // Leaves before any text is built, which keeps the call without `explain` free of allocation.
  if (!region && !explain) return tap;
  if (!region) {
    if (button.destroyed() || o.destroyed()) {
      tap.refusal = named(o) + " is destroyed";
    } else if (!o.active_in_hierarchy()) {
      tap.refusal = named(o) + " is hidden";
    } else if (!button.enabled()) {
      tap.refusal = "the Button of " + named(o) + " is disabled";
    } else {
      tap.refusal = named(o) + " is not shown (no enabled 2D layer draws it)";
    }
    return tap;
  }
  const Rect visible = clip(region->rect, static_cast<float>(screen.width()),
                            static_cast<float>(screen.height()));
  if ((visible.w <= 0 || visible.h <= 0) && !explain) return tap;
  if (visible.w <= 0 || visible.h <= 0) {
    char where[96];
    std::snprintf(where, sizeof where, " (at x %.0f to %.0f, y %.0f to %.0f on a %dx%d screen)",
                  static_cast<double>(region->rect.x), static_cast<double>(region->rect.x + region->rect.w),
                  static_cast<double>(region->rect.y), static_cast<double>(region->rect.y + region->rect.h),
                  screen.width(), screen.height());
    tap.refusal = named(o) + " is off screen" + where;
    return tap;
  }
  // The centre first, then a grid over the visible part: a half-covered button is still pressed.
  static constexpr float kSteps[] = {0.5f, 1.0f / 6, 5.0f / 6};
  const engine::GameObject* first_cover = nullptr;
  for (float fy : kSteps) {
    for (float fx : kSteps) {
      const Point p{visible.x + visible.w * fx, visible.y + visible.h * fy};
      const engine::GameObject* cover = cover_at(screen, *region, p);
      if (!cover) {
        tap.region = region;
        tap.at = p;
        return tap;
      }
      if (!first_cover) first_cover = cover;
    }
  }
  // Every point tried had a cover, so first_cover is set here; it is the one found at the centre.
  if (explain) tap.refusal = named(o) + " is covered by " + named(*first_cover);
  return tap;
}

bool finger_reaches(const screen::DrawList& screen, const engine::Button& button, Point at) {
  const screen::ButtonRegion* region = screen.region_of(&button);
  if (!region || !region->rect.contains(at)) return false;
  // The region may reach past the screen, so the point is tested on its own. The far edges are
  // outside: x 1280 misses a screen 1280 wide.
  if (at.x < 0 || at.y < 0 || at.x >= static_cast<float>(screen.width()) ||
      at.y >= static_cast<float>(screen.height())) {
    return false;
  }
  return cover_at(screen, *region, at) == nullptr;
}

}  // namespace app
