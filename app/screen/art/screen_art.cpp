#include "app/screen/art/screen_art.hpp"

#include <algorithm>
#include <cmath>

#include "app/screen/art/garage_art.hpp"
#include "app/screen/art/icon_art.hpp"
#include "app/screen/art/menu_art.hpp"
#include "app/screen/art/world_art.hpp"

namespace screen::art {

using engine::Color;

namespace {

// Sprites that stay plain rects: full-screen shades that catch presses, and the driving
// HUD's own controls (drawn by their own rules).
bool plain(std::string_view name) {
  static constexpr std::string_view kPlain[] = {"shade", "pause", "camera", "video", "speed",
                                                "stop",  "left",  "right",  "stick", "health", "timer",
                                                "loading", "field", "hint", "1"};
  return std::find(std::begin(kPlain), std::end(kPlain), name) != std::end(kPlain);
}

bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::size_t longest_line(std::string_view text) {
  std::size_t longest = 0, line = 0;
  for (char ch : text) {
    if (ch == '\n') {
      line = 0;
    } else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
      longest = std::max(longest, ++line);
    }
  }
  return longest;
}

// The sprites of the game's buttons that take the drawn face.
bool button_sprite(std::string_view name) {
  static constexpr std::string_view kFaces[] = {"button", "play", "rate",  "more", "policy", "settings",
                                                "garage", "ok",   "yes",   "no",   "back",   "quit",
                                                "cracks", "arrow", "menu", "again", "link", "caption_button"};
  return std::find(std::begin(kFaces), std::end(kFaces), name) != std::end(kFaces);
}

SpriteArt button(DrawList& out, const engine::GameObject& o, const SpriteSeen& s) {
  SpriteArt a;
  const Color face = button_face_color(s.color);
  paint_button_face(out, o, s.rect, face, s.state);
  const std::string_view icon = icon_for(s.name, s.label);
  const ButtonLayout l = button_layout(s.rect, !icon.empty() && !s.label.empty());
  const Color ink = label_color(face);
  const float sink = s.state.pressed ? std::max(2.0f, s.rect.h * 0.07f) : 0.0f;
  if (!icon.empty()) {
    Rect at = l.icon.w > 0 ? l.icon : Rect{s.rect.centre().x - s.rect.h * 0.3f, s.rect.y + s.rect.h * 0.2f,
                                           s.rect.h * 0.6f, s.rect.h * 0.6f};
    at.y += sink;
    if (l.icon.w > 0 || s.label.empty()) paint_ui_icon(out, o, icon, at, ink, face);
  }
  a.drawn = true;
  a.styled_label = true;
  // The label in the whole of its box when it leaves the key tag's corner free, else beside
  // the corner or under it, whichever lets it be larger.
  const Rect whole = l.label;
  const Rect beside{whole.x, whole.y, l.tag.x - whole.x - s.rect.h * 0.06f, whole.h};
  const float drop = std::max(2.0f, s.rect.h * 0.07f);
  const Rect under{whole.x, l.tag.y + l.tag.h + 1, whole.w, s.rect.y + s.rect.h - drop - (l.tag.y + l.tag.h + 2)};
  const float full = fitted_label_height(s.label, s.label_px, whole);
  const float w_full = 0.62f * full * static_cast<float>(longest_line(s.label));
  const Rect at_full{whole.centre().x - w_full / 2, whole.centre().y - full / 2, w_full, full};
  a.label_box = whole;
  a.label_height = full;
  if (overlaps(at_full, l.tag)) {
    const float hb = beside.w > 0 ? fitted_label_height(s.label, s.label_px, beside) : 0;
    const float hu = under.h > 0 ? fitted_label_height(s.label, s.label_px, under) : 0;
    // On a small face the corner would cost the label too much: it keeps its size and the
    // tag goes beside the button instead (the tags never cover a text).
    if (std::max(hb, hu) >= 0.75f * full) {
      a.label_box = hb >= hu ? beside : under;
      a.label_height = std::max(hb, hu);
    }
  }
  a.label_box.y += sink;
  a.label_fill = ink;
  a.label_outline = label_outline(face);
  return a;
}

// A level's card: a face, its goal's picture (drawn by the card's GoalPicture), its number on
// a badge in the corner.
SpriteArt level_card(DrawList& out, const engine::GameObject& o, const SpriteSeen& s) {
  const Rect r = s.rect;
  const Color face = button_face_color(s.color);
  paint_button_face(out, o, r, face, s.state);
  // The picture's window (the goal picture comes over it), the number on a badge above it.
  DrawCommand& window = out.add(DrawKind::Polygon, Layer::Overlay, &o);
  chamfered(window, Rect{r.x + r.w * 0.05f, r.y + r.h * 0.235f, r.w * 0.9f, r.h * 0.45f}, r.w * 0.03f);
  window.fill = shade(face, 0.7f);
  const float side = r.h * 0.19f;
  DrawCommand& badge = out.add(DrawKind::Circle, Layer::Overlay, &o);
  badge.centre = {r.centre().x, r.y + r.h * 0.115f};
  badge.radius = side / 2;
  badge.fill = palette::kBarn;
  badge.outline = palette::kCream;
  SpriteArt a;
  a.drawn = true;
  a.styled_label = true;
  a.label_box = {badge.centre.x - side / 2, badge.centre.y - side / 2, side, side};
  a.label_height = fitted_label_height(s.label, side * 0.62f, a.label_box);
  a.label_fill = palette::kCream;
  a.label_outline = {0.2f, 0.05f, 0.02f, 0.6f};
  return a;
}

// A vehicle of the cart chooser: a card with the cart drawn as the game draws it, its name under it.
SpriteArt cart_card(DrawList& out, const engine::GameObject& o, const SpriteSeen& s) {
  const Rect r = s.rect;
  paint_button_face(out, o, r, with_alpha(palette::kCream, 1), s.state);
  WorldView v;
  // The cart and its horses (about 7 m long) fill the card's upper part.
  v.scale = std::min(r.w * 0.85f / 7.0f, r.h * 0.6f / 2.2f);
  v.width = static_cast<float>(out.width());
  v.height = static_cast<float>(out.height());
  v.cx = r.centre().x - r.w * 0.12f;
  v.cy = r.y + r.h * 0.4f;
  // Seen from above, heading right: its forward along +x, its right towards the screen's bottom.
  Footprint f{{0, 0, 0}, {0, 0, -0.9f}, {1.6f, 0, 0}};
  const std::size_t first = out.commands().size();
  paint_prop(out, v, o, engine::PropKind::Cart, f, with_alpha(s.color, 1), {}, 2);
  auto cmds = out.edit();
  for (std::size_t i = first; i < cmds.size(); ++i) cmds[i].layer = Layer::Overlay;
  SpriteArt a;
  a.drawn = true;
  a.styled_label = true;
  a.label_box = {r.x + r.w * 0.05f, r.y + r.h * 0.74f, r.w * 0.9f, r.h * 0.2f};
  a.label_height = fitted_label_height(s.label, s.label_px, a.label_box);
  a.label_fill = palette::kInk;
  a.label_outline = {1, 1, 1, 0.35f};
  return a;
}

// A dialog's icon on a medallion: cream, ringed in the icon's colour; a cup's place (its
// label) sits on the cup's bowl.
SpriteArt medallion(DrawList& out, const engine::GameObject& o, const SpriteSeen& s) {
  const Rect r = s.rect;
  const float radius = std::min(r.w, r.h) / 2;
  DrawCommand& ring = out.add(DrawKind::Circle, Layer::Overlay, &o);
  ring.centre = r.centre();
  ring.radius = radius;
  ring.fill = s.name == "cup" ? palette::kInk : shade(s.color, 0.8f);
  ring.outline = palette::kInk;
  DrawCommand& disc = out.add(DrawKind::Circle, Layer::Overlay, &o);
  disc.centre = r.centre();
  disc.radius = radius * 0.86f;
  disc.fill = palette::kCream;
  const float side = radius * 1.2f;
  const Rect at{r.centre().x - side / 2, r.centre().y - side / 2, side, side};
  paint_ui_icon(out, o, s.name, at, with_alpha(s.color, 1), palette::kCream);
  SpriteArt a;
  a.drawn = true;
  if (s.name == "cup") {
    a.styled_label = true;
    a.label_box = {at.x + side * 0.25f, at.y + side * 0.1f, side * 0.5f, side * 0.3f};
    a.label_height = side * 0.3f;
    a.label_fill = palette::kInk;
    a.label_outline = {1, 1, 1, 0.4f};
  }
  return a;
}

}  // namespace

SpriteArt paint_sprite(DrawList& out, const engine::GameObject& o, const SpriteSeen& s) {
  // A sprite without a name is its plain rect.
  if (s.name.empty() || plain(s.name) || s.rect.w <= 0 || s.rect.h <= 0) return {};
  if (s.name == "panel" || s.name == "dialog") {
    paint_panel(out, o, s.rect, s.color);
    return {.drawn = true};
  }
  if (s.button && s.name == "level") return level_card(out, o, s);
  if (s.button && s.name == "cart") return cart_card(out, o, s);
  if (s.button && !s.label.empty() && button_sprite(s.name)) return button(out, o, s);
  // A panel's picture-only button (the home button of the start panel and the game-over dialog).
  if (s.button && s.label.empty() && s.name == "home") return button(out, o, s);
  if (s.name == "menu_bg") {
    // The farm pans slowly, a few metres a second.
    paint_menu_farm(out, o, s.rect, s.time * s.screen_h * 0.02f);
    return {.drawn = true};
  }
  if (s.name == "plate" && s.label.empty()) return {.drawn = true};  // a plate with nothing on it is not shown
  if (paint_menu_sprite(out, o, s.name, s.rect, s.color)) return {.drawn = true};
  if (!s.button && (s.name == "flag" || s.name == "cup" || s.name == "broken_wheel" || s.name == "clock_empty" ||
                    s.name == "pause_bars")) {
    return medallion(out, o, s);
  }
  if (paint_garage_sprite(out, o, s.name, s.rect, s.color, s.tint)) return {.drawn = true};
  return {};
}

void turn_commands(DrawList& out, std::size_t first, Point centre, Point ax, Point ay) {
  auto cmds = out.edit();
  const float det = std::fabs(ax.x * ay.y - ax.y * ay.x);
  auto map = [&](Point p) {
    const float u = p.x - centre.x, v = centre.y - p.y;
    return Point{centre.x + u * ax.x + v * ay.x, centre.y - (u * ax.y + v * ay.y)};
  };
  for (std::size_t i = first; i < cmds.size(); ++i) {
    DrawCommand& c = cmds[i];
    for (std::size_t k = 0; k < c.count; ++k) c.points[k] = map(c.points[k]);
    if (c.kind != DrawKind::Polygon) c.centre = map(c.centre);
    if (c.kind == DrawKind::Circle) c.radius *= std::sqrt(det);
  }
}

float fitted_label_height(std::string_view text, float height, Rect box) {
  const std::size_t longest = longest_line(text);
  if (longest == 0) return height;
  const auto lines = static_cast<float>(1 + std::count(text.begin(), text.end(), '\n'));
  const float by_width = box.w / (0.62f * static_cast<float>(longest));
  return std::max(1.0f, std::min({height, by_width, box.h / lines}));
}

}  // namespace screen::art
