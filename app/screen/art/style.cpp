/*
 * Computes the shared look of buttons and panels and appends it to a DrawList as overlay polygons.
 * paint_button_face and paint_panel shape their layers with chamfered, after deriving cuts and
 * rims from the rectangle's size. Layers go in back to front, the one covering the whole rectangle
 * first, with lighter and darker tones made from the one colour passed in. The layout and colour
 * functions only compute and add nothing to the list.
 */
#include "app/screen/art/style.hpp"

#include <algorithm>
#include <array>

#include "app/screen/art/icon_art.hpp"

namespace screen::art {

using engine::Color;

Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Color lighten(Color c, float k) {
  return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}
Color with_alpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
float luminance(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

float title_px(float screen_h) { return std::max(18.0f, screen_h * 0.075f); }
float body_px(float screen_h) { return std::max(12.0f, screen_h * 0.04f); }

ButtonLayout button_layout(Rect face, bool has_icon) {
  ButtonLayout l;
  const float pad = face.h * 0.14f;
  // The key tag's corner: as the tags are drawn (a third of the face high, room for "Enter").
  const float tag_h = std::clamp(face.h * 0.3f, 13.0f, 20.0f), tag_w = tag_h * (0.5f + 0.62f * 5);
  l.tag = {face.x + face.w - tag_w - 2, face.y + 2, tag_w, tag_h};
  float left = face.x + pad;
  // A face no wider than 1.6 times its height gets no icon, leaving its width to the label. A 200
  // by 50 face has pad 7, an icon of side 36 and a label starting 47.2 from the left.
  if (has_icon && face.w > face.h * 1.6f) {
    const float side = face.h - 2 * pad;
    l.icon = {left, face.y + pad, side, side};
    left += side + pad * 0.6f;
  }
  l.label = {left, face.y + pad, face.x + face.w - pad - left, face.h - 2 * pad};
  return l;
}

Color button_face_color(Color c) {
  const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  // Near grey means a channel spread under 0.12, and the brightest channel must pass 0.55, so dark
  // greys keep their own colour. (0.8, 0.8, 0.85) turns to straw with its alpha kept.
  if (hi - lo < 0.12f && hi > 0.55f) return with_alpha(palette::kStraw, c.a);
  return c;
}

Color label_color(Color face) { return luminance(face) > 0.6f ? palette::kInk : palette::kCream; }

Color label_outline(Color face) {
  return luminance(face) > 0.6f ? Color{1, 1, 1, 0.35f} : Color{0.1f, 0.06f, 0.02f, 0.55f};
}

void chamfered(DrawCommand& c, Rect r, float cut) {
  // A cut beyond half the shorter side would make the corners cross. The sides must not be
  // negative, as std::clamp needs an upper bound no lower than 0.
  cut = std::clamp(cut, 0.0f, std::min(r.w, r.h) / 2);
  const float x0 = r.x, x1 = r.x + r.w, y0 = r.y, y1 = r.y + r.h;
  c.points = {Point{x0 + cut, y0}, Point{x1 - cut, y0}, Point{x1, y0 + cut}, Point{x1, y1 - cut},
              Point{x1 - cut, y1}, Point{x0 + cut, y1}, Point{x0, y1 - cut}, Point{x0, y0 + cut}};
  c.count = 8;
}

void paint_button_face(DrawList& out, const engine::GameObject& o, Rect r, Color face, ButtonState state) {
  const float cut = std::min(r.h * 0.22f, 14.0f);
  const float drop = std::max(2.0f, r.h * 0.07f);
  // The face first, over the whole rect, so hit tests and finders see the button's colour.
  DrawCommand& base = out.add(DrawKind::Polygon, Layer::Overlay, &o);
  chamfered(base, r, cut);
  base.fill = state.pressed ? shade(face, 0.9f) : face;
  base.outline = with_alpha(palette::kInk, 0.8f * face.a);
  // The face's thickness along its foot; pressed, the face sinks and the edge shows above.
  DrawCommand& edge = out.add(DrawKind::Polygon, Layer::Overlay, &o);
  const Rect strip = state.pressed ? Rect{r.x + cut * 0.5f, r.y + 1, r.w - cut, drop}
                                   : Rect{r.x + cut * 0.5f, r.y + r.h - drop - 1, r.w - cut, drop};
  chamfered(edge, strip, drop * 0.5f);
  edge.fill = with_alpha(shade(face, 0.62f), face.a);
  const float top = state.pressed ? r.y + drop : r.y;
  DrawCommand& shine = out.add(DrawKind::Polygon, Layer::Overlay, &o);
  chamfered(shine, Rect{r.x + cut * 0.6f, top + r.h * 0.08f, r.w - cut * 1.2f, r.h * 0.3f}, cut * 0.5f);
  shine.fill = with_alpha(lighten(face, 0.45f), 0.5f * face.a);
  if (state.focused) {
    DrawCommand& ring = out.add(DrawKind::Polygon, Layer::Overlay, &o);
    const float g = std::max(3.0f, r.h * 0.06f);
    chamfered(ring, Rect{r.x - g, r.y - g, r.w + 2 * g, r.h + 2 * g}, cut + g);
    // The ring comes last and has a clear fill, so just its outline shows over the face.
    ring.fill = {0, 0, 0, 0};
    ring.outline = palette::kGold;
  }
}

void paint_panel(DrawList& out, const engine::GameObject& o, Rect r, Color fill) {
  const float rim = std::clamp(std::min(r.w, r.h) * 0.025f, 3.0f, 14.0f);
  const float cut = rim * 2.2f;
  DrawCommand& frame = out.add(DrawKind::Polygon, Layer::Overlay, &o);
  chamfered(frame, r, cut);
  frame.fill = with_alpha(shade(fill, 0.55f), fill.a);
  frame.outline = with_alpha(palette::kInk, fill.a);
  DrawCommand& face = out.add(DrawKind::Polygon, Layer::Overlay, &o);
  // The inner cut is smaller than the outer one to keep the rim even round the corners: a 400 by
  // 300 panel has rim 7.5, outer cut 16.5 and inner cut 12.
  chamfered(face, Rect{r.x + rim, r.y + rim, r.w - 2 * rim, r.h - 2 * rim}, cut - rim * 0.6f);
  face.fill = fill;
  // A lighter band across the top, as on the buttons.
  DrawCommand& band = out.add(DrawKind::Polygon, Layer::Overlay, &o);
  chamfered(band, Rect{r.x + rim * 2, r.y + rim * 1.6f, r.w - 4 * rim, std::min(r.h * 0.12f, rim * 5)}, rim);
  band.fill = with_alpha(lighten(fill, 0.25f), 0.5f * fill.a);
}

bool has_button_icon(std::string_view sprite) { return has_icon(sprite); }

}  // namespace screen::art
