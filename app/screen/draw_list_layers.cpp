// The draw list builder's 2D layers: each overlay camera's objects in screen units, laid out
// by the layer layout, painted in order by the art, with the rects where presses land.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/screen/art/paint.hpp"
#include "app/screen/art/screen_art.hpp"
#include "app/screen/art/shape_art.hpp"
#include "app/screen/art/world_art.hpp"
#include "app/screen/draw_list.hpp"
#include "app/screen/hud_rules.hpp"
#include "app/screen/layer_layout.hpp"
#include "app/screen/object_parts.hpp"
#include "app/screen/state_text.hpp"
#include "app/screen/text_fit.hpp"
#include "platform/ads.hpp"
#include "platform/button.hpp"
#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/particles.hpp"
#include "platform/render.hpp"
#include "platform/services.hpp"
#include "platform/text_label.hpp"
#include "platform/ui_controls.hpp"

namespace screen {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

namespace {

/// The number `o`'s label reads (a level card's), for a goal picture without a state.
bool label_number(const GameObject* o, long long& out) {
  const auto* label = o ? o->get_component<engine::TextLabel>() : nullptr;
  if (!label || label->text.empty()) return false;
  char* end = nullptr;
  out = std::strtoll(label->text.c_str(), &end, 10);
  return end && *end == '\0';
}

/// What the art needs to know of a sprite of the 2D layers drawn over `r`.
art::SpriteSeen sprite_seen(const Parts& p, Rect r, float ppu, float screen_h, float time) {
  art::SpriteSeen s;
  s.name = p.sprite->sprite;
  s.rect = r;
  s.color = p.sprite->color;
  if (p.renderer) s.tint = art::first_material(*p.renderer);
  s.button = p.button != nullptr;
  s.state.pressed = p.button && p.button->held();
  if (p.label && p.label->enabled()) {
    s.label = p.label->text;
    s.label_px = p.label->size * ppu;
  }
  s.screen_h = screen_h;
  s.time = time;
  return s;
}

}  // namespace

/// Where the objects of one 2D layer land on screen.
struct DrawListBuilder::Placing {
  DrawListBuilder& builder;
  const OverlayLayer& layer;
  float ppu, cx, cy;
  float strip_top, width, layer_height;

  // Where an object of this layer lands: its centre, and its size at scale 1.
  struct Placed {
    Point c;
    Vec3 s;
    bool root;
    Anchor anchor;
  };
  Placed place(const GameObject& g) const {
    const Vec3 local = layer.camera_object ? layer.camera_object->inverse_transform_point(g.position())
                                           : g.position();
    Vec3 s = g.lossy_scale();
    if (layer.camera_object) {
      const Vec3 cs = layer.camera_object->lossy_scale();
      s = {cs.x != 0 ? s.x / cs.x : 0, cs.y != 0 ? s.y / cs.y : 0, s.z};
    }
    const Anchor a = builder.layout_.anchor_of(g);
    const bool root = &builder.layout_.root_of(g) == &g;
    return Placed{Point{cx + (local.x + a.dx) * ppu, cy - (local.y + a.dy) * ppu}, s, root, a};
  }
  // The rect of `b`'s sprite when it is a box to fit a label in.
  bool sprite_rect(const GameObject& b, Rect& r) const {
    // (A sprite drawn clear, kept for its sorting order, is no box to fit in.)
    const auto* sp = b.get_component<engine::Sprite>();
    if (!sp || !sp->enabled() || sp->color.a <= 0.05f || !b.active_in_hierarchy() ||
        (!builder.hidden_.empty() && builder.held_back(b)))
      return false;
    const Placed pb = place(b);
    const float bw = std::fabs(pb.s.x * sp->size.x) * ppu * (pb.root ? pb.anchor.stretch_x : 1);
    const float bh = std::fabs(pb.s.y * sp->size.y) * ppu * (pb.root ? pb.anchor.stretch_y : 1);
    if (bw < 1 || bh < 1) return false;
    r = {pb.c.x - bw / 2, pb.c.y - bh / 2, bw, bh};
    return true;
  }
  // The sprite rect a label of `g` fits in: its own sprite (a button's), else the smallest
  // sprite round it among its parents and their children (a panel's backdrop), the nearest
  // parent first; else the screen. True for its own.
  bool box_of(const GameObject& g, Point at, Rect& box) const {
    if (sprite_rect(g, box)) return true;
    for (const GameObject* b = g.parent(); b; b = b->parent()) {
      bool found = false;
      auto consider = [&](const GameObject& k) {
        Rect r;
        if (&k == &g || !sprite_rect(k, r) || !r.contains(at)) return;
        if (!found || r.w * r.h < box.w * box.h) box = r;
        found = true;
      };
      consider(*b);
      for (const GameObject* k : b->children()) {
        if (k && !k->destroyed()) consider(*k);
      }
      if (found) return false;
      if (b == layer.camera_object) break;
    }
    box = {0, strip_top, width, layer_height};
    return false;
  }
};

/// One object of a 2D layer as it lands: its parts, centre, scale, rect and turn.
struct DrawListBuilder::OnLayer {
  const GameObject& o;
  const Parts& p;
  Point c;
  Vec3 s;
  float w, h, ppu;
  Rect rect;
  engine::Quat turn;
  bool turned;

  // A rect of `rw` x `rh` round the centre, as the camera sees it: turned in the screen's
  // plane, or narrowed when it turns out of it.
  void shape(float rw, float rh, DrawCommand& q) const {
    if (!turned) {
      art::set_rect(q, Rect{c.x - rw / 2, c.y - rh / 2, rw, rh});
      return;
    }
    const Vec3 ax = turn * Vec3::right() * (rw / 2), ay = turn * Vec3::up() * (rh / 2);
    q.points = {Point{c.x - ax.x + ay.x, c.y + ax.y - ay.y}, Point{c.x + ax.x + ay.x, c.y - ax.y - ay.y},
                Point{c.x + ax.x - ay.x, c.y - ax.y + ay.y}, Point{c.x - ax.x - ay.x, c.y + ax.y + ay.y}};
    q.count = 4;
  }
};

void DrawListBuilder::paint_layers(engine::Engine& engine, Scenes scenes, const engine::ScreenPanels* panels,
                                   const GameObject* followed, DrawList& out) {
  const int width = out.width(), height = out.height();
  // A shown banner takes its strip of the screen; the 2D layers fit in what is left.
  float strip_top = 0, strip_bottom = 0;
  if (const engine::ads::BannerView* banner = engine.services().ads.visible_banner()) {
    (banner->position() == engine::ads::AdPosition::Top ? strip_top : strip_bottom) = banner_height(height);
  }
  hud_->begin(panels, strip_top);
  const float layer_height = static_cast<float>(height) - strip_top - strip_bottom;
  bool scale_set = false;
  for (std::size_t li = 0; li < overlays_used_; ++li) {
    OverlayLayer& layer = overlays_[li];
    const float view_size = layer.camera && layer.camera->view_size > 0 ? layer.camera->view_size : 5.0f;
    layout_.begin(layer_frame(static_cast<float>(width), strip_top, layer_height, view_size), layer.camera_object);
    if (!layer.camera_object) {
      for (engine::Scene* scene : scenes) {
        for (const auto& owned : scene->objects()) {
          if (!owned->destroyed() && !owned->parent()) layout_.add_root(*owned);
        }
      }
    }
    const float ppu = layout_.frame().ppu;
    if (!scale_set && layer.camera) {
      out.overlay_scale_ = ppu;
      scale_set = true;
    }
    const Placing placing{*this, layer, ppu, layout_.frame().cx, layout_.frame().cy,
                          strip_top, static_cast<float>(width), layer_height};
    // Farther from the camera first; equal distances keep the scene's order.
    std::sort(layer.items.begin(), layer.items.end(), [](const Item& a, const Item& b) {
      if (a.sorting_order != b.sorting_order) return a.sorting_order < b.sorting_order;
      if (a.depth != b.depth) return a.depth > b.depth;
      return a.object->id() < b.object->id();
    });
    for (const Item& item : layer.items) paint_layer_item(engine, placing, item, followed, out);
  }
}

void DrawListBuilder::paint_layer_item(engine::Engine& engine, const Placing& placing, const Item& item,
                                       const GameObject* followed, DrawList& out) {
  const GameObject& o = *item.object;
  const Parts p = parts_of(o);
  const Placing::Placed at = placing.place(o);
  const float ppu = placing.ppu;
  // A cover (a loading screen) stretches to the whole screen; its children do not.
  const float w = std::fabs(at.s.x) * ppu * (at.root ? at.anchor.stretch_x : 1);
  const float h = std::fabs(at.s.y) * ppu * (at.root ? at.anchor.stretch_y : 1);
  // An object turned against its camera shows its rect as the camera sees it.
  const GameObject* cam = placing.layer.camera_object;
  const engine::Quat turn = cam ? cam->rotation().inverse() * o.rotation() : o.rotation();
  const OnLayer on{o, p, at.c, at.s, w, h, ppu, Rect{at.c.x - w / 2, at.c.y - h / 2, w, h}, turn,
                   std::fabs(turn.w) < 0.99999f};

  // Its sprite or its shape, its particles, its text (or its button's picture), its picture
  // of a level's task, its control; then where a press on its button lands.
  art::SpriteArt look;
  const bool sprite_drawn = p.sprite && paint_layer_sprite(engine, placing, on, look, out);
  if (!p.sprite && p.renderer && !p.label && p.renderer->enabled() && w > 0 && h > 0) {
    const Color color = art::first_material(*p.renderer);
    if (p.renderer->shape == engine::Shape::Stripes) {
      DrawCommand corners{};
      on.shape(w, h, corners);
      art::paint_stripes(out, Layer::Overlay, o, corners.points, color, art::texture_offset_x(*p.renderer));
    } else {
      DrawCommand& q = out.add(DrawKind::Polygon, Layer::Overlay, &o);
      if (p.renderer->shape == engine::Shape::Sphere) {
        q.kind = DrawKind::Circle;
        q.centre = on.c;
        q.radius = std::max(w, h) / 2;
      } else {
        on.shape(w, h, q);
      }
      q.fill = color;
    }
  }
  if (particles_shown(p)) {
    const float reach = p.particles->radius * std::max(std::fabs(on.s.x), std::fabs(on.s.y)) * ppu;
    art::paint_particles(out, Layer::Overlay, o, *p.particles, on.c, reach);
  }
  if (p.label && p.label->enabled() && mesh_shown(p) && on.s.x != 0 && on.s.y != 0) {
    paint_layer_label(engine, placing, on, look, followed, out);
  } else if (p.button && sprite_drawn && !look.drawn && !p.label && !p.sprite->sprite.empty() &&
             !art::paint_icon(out, o, p.sprite->sprite, on.rect)) {
    // A button without a label or a picture of its own shows the name of its sprite.
    art::paint_text(out, Layer::Overlay, o, p.sprite->sprite, on.c, h * 0.32f,
                    art::opaque(art::contrast(p.sprite->color)));
  }
  if (p.goal && p.goal->enabled() && w > 0 && h > 0) paint_goal(on, out);
  if ((p.toggle && p.toggle->is_active_and_enabled()) || (p.slider && p.slider->is_active_and_enabled())) {
    out.add_control(art::paint_control(out, o, p.toggle, p.slider, on.c, on.rect, ppu));
  }
  if (p.button && p.button->is_active_and_enabled()) {
    Rect hit = on.rect;
    if (p.box2d) {
      const float bw = std::fabs(p.box2d->size.x * on.s.x) * ppu, bh = std::fabs(p.box2d->size.y * on.s.y) * ppu;
      const Point bc{on.c.x + p.box2d->offset.x * on.s.x * ppu, on.c.y - p.box2d->offset.y * on.s.y * ppu};
      hit = {bc.x - bw / 2, bc.y - bh / 2, bw, bh};
    }
    if (hit.w > 0 && hit.h > 0) out.add_button({p.button, o.id(), hit, out.used_});
  }
}

bool DrawListBuilder::paint_layer_sprite(engine::Engine& engine, const Placing& placing, const OnLayer& at,
                                         art::SpriteArt& look, DrawList& out) {
  const GameObject& o = at.o;
  const engine::Sprite& sprite = *at.p.sprite;
  const float sw = at.w * sprite.size.x, sh = at.h * sprite.size.y;
  if (!sprite.enabled() || !mesh_shown(at.p) || sw <= 0 || sh <= 0) return false;
  const bool gauge = std::find(gauges_.begin(), gauges_.end(), &o) != gauges_.end();
  const bool flash = gauge && gauge_flashes(o, engine.time().unscaled_time);
  if (gauge && std::fabs(o.local_scale().x) > 1e-4f) {
    // A gauge of knocks (the health bar) shows against its full length, its scale 1.
    DrawCommand& back = out.add(DrawKind::Polygon, Layer::Overlay, &o);
    const float full = sw / std::fabs(o.local_scale().x);
    at.shape(full + 4, sh + 4, back);
    back.fill = {0, 0, 0, 0.55f};
    back.outline = flash ? Color{1, 0.2f, 0.15f, 1} : Color{1, 1, 1, 0.85f};
  }
  // The sprite's picture when the art has one (turned as the object is), else its rect.
  const std::size_t first = out.used_;
  if (!gauge) {
    const float clock = static_cast<float>(std::fmod(engine.time().unscaled_time, 3600.0));
    look = art::paint_sprite(
        out, o, sprite_seen(at.p, Rect{at.c.x - sw / 2, at.c.y - sh / 2, sw, sh}, at.ppu, placing.layer_height, clock));
  }
  if (look.drawn && at.turned) {
    const Vec3 ax = at.turn * Vec3::right(), ay = at.turn * Vec3::up();
    art::turn_commands(out, first, at.c, {ax.x, ax.y}, {ay.x, ay.y});
  }
  if (!look.drawn) {
    DrawCommand& q = out.add(DrawKind::Polygon, Layer::Overlay, &o);
    at.shape(sw, sh, q);
    q.fill = sprite.color;
    q.outline = art::shade(sprite.color, 0.55f);
    if (flash) {
      // A knock: the bar flashes red and white for a moment.
      const bool red = std::fmod(engine.time().unscaled_time, 0.24) < 0.12;
      q.fill = red ? Color{1, 0.15f, 0.1f, 1} : Color{1, 1, 1, 1};
    }
  }
  hud_->sprite_drawn(out, o, Rect{at.c.x - sw / 2, at.c.y - sh / 2, sw, sh});
  return true;
}

void DrawListBuilder::paint_layer_label(engine::Engine& engine, const Placing& placing, const OnLayer& at,
                                        const art::SpriteArt& look, const GameObject* followed, DrawList& out) {
  const Parts& p = at.p;
  const Point c = at.c;
  const float ppu = at.ppu;
  const int width = out.width(), height = out.height();
  // A label's size is in layer units whatever the scale; a collapsed object hides it.
  const Color tint = p.renderer ? art::first_material(*p.renderer) : Color{};
  const std::string* caption = p.caption && p.caption->enabled() ? p.caption->current(state_) : nullptr;
  // (Texts off screen, like a dialog's waiting to slide in, are not worked out.)
  const bool seen = c.x > -static_cast<float>(width) / 2 && c.x < static_cast<float>(width) * 1.5f &&
                    c.y > -static_cast<float>(height) / 2 && c.y < static_cast<float>(height) * 1.5f;
  if (p.state_text && p.state_text->enabled() && seen) {
    state_text(*p.state_text, state_, engine, followed, text_scratch_);
    caption = &text_scratch_;
  }
  const std::string& shown = caption ? *caption : p.label->text;
  const std::size_t before = out.used_;
  if (look.styled_label) {
    // On a drawn button face: in the face's ink, inside the room its icon and key tag leave.
    const float want = shown == p.label->text ? look.label_height
                                              : art::fitted_label_height(shown, p.label->size * ppu, look.label_box);
    const float th = fit_text(shown, want, look.label_box.w, look.label_box.h, false, fit_scratch_);
    art::paint_text(out, Layer::Overlay, at.o, fit_scratch_, look.label_box.centre(), th, look.label_fill);
    if (out.used_ > before) out.commands_[before].outline = look.label_outline;
  } else {
    // A label fits the sprite it is on (a button's), or else the panel it is in, or the
    // screen: it breaks at spaces inside a panel and gets smaller where it must.
    Rect box;
    const bool own = placing.box_of(at.o, c, box);
    const float room = 2 * std::min(c.x - box.x, box.x + box.w - c.x) - (own ? 0.16f : 0.6f) * ppu;
    const float tall = own ? box.h * 0.9f : box.h * 0.6f;
    const float th = fit_text(shown, p.label->size * ppu, std::max(room, ppu * 0.5f), tall, !own, fit_scratch_);
    art::paint_text(out, Layer::Overlay, at.o, fit_scratch_, c, th, art::times(p.label->color, tint));
  }
  if (out.used_ > before && p.label->size >= art::kTitleLabelSize) out.commands_[before].font = TextFont::Title;
}

void DrawListBuilder::paint_goal(const OnLayer& at, DrawList& out) const {
  const engine::GoalPicture& goal = *at.p.goal;
  long long level = 0;
  if (!(goal.state.empty() ? label_number(at.o.parent(), level) : state_number(state_, goal.state, level))) return;
  const long long i = level - goal.first;
  auto pick = [&](const std::vector<int>& v) {
    return i >= 0 && i < static_cast<long long>(v.size()) ? v[static_cast<std::size_t>(i)] : 0;
  };
  art::paint_goal_picture(out, at.o, at.rect, pick(goal.gates), pick(goal.rivals));
}

}  // namespace screen
