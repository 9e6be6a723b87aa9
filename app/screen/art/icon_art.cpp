/*
 * Picks and draws small symbols for buttons and dialogs. icon_for() turns a button's sprite or
 * label into an icon name, or an empty one, and paint_ui_icon() checks the name against the same
 * table before drawing it. The drawing goes through Ink, which scales a square of -1 to 1 evenly
 * into the middle of the rect, so shapes keep their proportions. Holes are not cut out but painted
 * over in the paper colour, so the caller has to pass the colour that lies behind the icon, and
 * the order of the strokes matters.
 */
#include "app/screen/art/icon_art.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <initializer_list>

#include "app/screen/art/style.hpp"

namespace screen::art {

using engine::Color;

namespace {

constexpr float kPi = 3.14159265f;

// A name added here also needs a branch in paint_ui_icon(), which returns true for a listed name
// whether or not a branch drew it. Keep the size exact: a spare slot would hold an empty name, and
// has_icon() would then accept an empty string.
constexpr std::array<std::string_view, 25> kIcons = {
    "play",  "settings", "garage", "more",   "rate",   "policy", "quit",         "back",  "next",
    "replay", "menu",    "home",   "ok",     "yes",    "no",     "lock",         "cracks", "flag",
    "cup",   "broken_wheel", "clock_empty", "wheel", "left", "right", "pause_bars"};

// Icon space: x right, y down, -1 to 1 across the icon's square.
class Ink {
 public:
  // The scale is half the shorter side, so an 80 by 40 rect gives 20 and the icon fills the middle
  // 40 by 40 pixels.
  Ink(DrawList& out, const engine::GameObject& o, Rect r, Color ink, Color paper)
      : out_(out), o_(&o), c_(r.centre()), s_(std::min(r.w, r.h) / 2), ink_(ink), paper_(paper) {}

  Point p(float x, float y) const { return {c_.x + x * s_, c_.y + y * s_}; }
  float size() const { return s_; }
  Color ink() const { return ink_; }
  Color paper() const { return paper_; }

  void poly(std::initializer_list<Point> pts, Color fill) {
    DrawCommand& c = out_.add(DrawKind::Polygon, Layer::Overlay, o_);
    std::size_t i = 0;
    for (Point q : pts) {
      // Points past the eighth are dropped; the policy shield uses all eight.
      if (i == 8) break;
      c.points[i++] = p(q.x, q.y);
    }
    c.count = static_cast<std::uint8_t>(i);
    c.fill = fill;
  }
  void poly(std::initializer_list<Point> pts) { poly(pts, ink_); }
  void box(float x0, float y0, float x1, float y1, Color fill) {
    poly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, fill);
  }
  void disc(float x, float y, float r, Color fill) {
    DrawCommand& c = out_.add(DrawKind::Circle, Layer::Overlay, o_);
    c.centre = p(x, y);
    // The radius is in icon units, like the strokes' widths, so discs and strokes grow together.
    c.radius = r * s_;
    c.fill = fill;
  }
  /// A stroke from (x0, y0) to (x1, y1), `w` wide.
  void bar(float x0, float y0, float x1, float y1, float w, Color fill) {
    // The normal can be taken in icon units because both axes share one scale, so right angles
    // survive the step to pixels.
    const float dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    // Without a length there is no direction to divide out, so nothing is drawn.
    if (len < 1e-4f) return;
    const float nx = -dy / len * w / 2, ny = dx / len * w / 2;
    poly({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, fill);
  }
  void bar(float x0, float y0, float x1, float y1, float w) { bar(x0, y0, x1, y1, w, ink_); }
  /// An arc round (x, y) of radius `r` from angle `a0` to `a1` (radians, 0 right, y down).
  void arc(float x, float y, float r, float a0, float a1, float w, Color fill) {
    // One straight stroke for about each 0.35 radians, and at least three: a half circle gets 8, a
    // full one 17. The absolute value lets an arc run backwards too.
    const int n = std::max(3, static_cast<int>(std::fabs(a1 - a0) / 0.35f));
    for (int i = 0; i < n; ++i) {
      // Both angles come from the index rather than a running sum, so rounding does not build up
      // along the arc.
      const float t0 = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n);
      const float t1 = a0 + (a1 - a0) * static_cast<float>(i + 1) / static_cast<float>(n);
      // Overlap a little so the joints close.
      const float e = (t1 - t0) * 0.08f;
      // Widening each stroke at both ends also carries the arc slightly past a0 and a1.
      bar(x + std::cos(t0 - e) * r, y + std::sin(t0 - e) * r, x + std::cos(t1 + e) * r, y + std::sin(t1 + e) * r,
          w, fill);
    }
  }

 private:
  DrawList& out_;
  const engine::GameObject* o_;
  Point c_;
  float s_;
  Color ink_, paper_;
};

// Multiplying x by dir mirrors the one drawing. The shaft runs to 0.1 and the head starts at 0.05,
// so no seam shows between them.
void arrow(Ink& k, float dir) {  // dir 1: right, -1: left
  k.bar(-0.7f * dir, 0, 0.1f * dir, 0, 0.36f);
  k.poly({{0.85f * dir, 0}, {0.05f * dir, -0.62f}, {0.05f * dir, 0.62f}});
}

void star(Ink& k, Color fill) {
  Point outer[5], inner[5];
  for (int i = 0; i < 5; ++i) {
    // The tips are 72 degrees apart, starting straight up because y points down; the inner corners
    // sit 36 degrees further on. The 0.06 moves the star down so that it spans about -0.89 to 0.83
    // and looks centred.
    const float a = -kPi / 2 + static_cast<float>(i) * 2 * kPi / 5;
    outer[i] = {std::cos(a) * 0.95f, std::sin(a) * 0.95f + 0.06f};
    inner[i] = {std::cos(a + kPi / 5) * 0.4f, std::sin(a + kPi / 5) * 0.4f + 0.06f};
  }
  // A star has ten corners, more than poly() keeps, and is not convex, so it is built from a
  // pentagon and five triangles.
  k.poly({inner[0], inner[1], inner[2], inner[3], inner[4]}, fill);
  // Tip i stands between inner corners i - 1 and i; adding 4 modulo 5 steps back one and takes 0
  // round to 4.
  for (int i = 0; i < 5; ++i) k.poly({outer[i], inner[i], inner[(i + 4) % 5]}, fill);
}

// Drawn in wood and iron colours, so the icon's ink has no effect on it.
void wheel(Ink& k, bool broken) {
  const Color wood = palette::kWood, iron = shade(palette::kInk, 0.9f);
  const float gap = broken ? 0.9f : 0.0f;
  // Whole, the rim makes a full turn from the top. Broken, it starts 0.9 radians late and stops
  // 0.25 early, leaving an opening of 1.15 radians at the upper right.
  k.arc(0, 0, 0.78f, -kPi / 2 + gap, 1.5f * kPi - (broken ? 0.25f : 0), 0.22f, iron);
  for (int i = 0; i < 6; ++i) {
    const float a = static_cast<float>(i) * kPi / 3 + 0.3f;
    // Spoke 5 points to about 317 degrees, into the opening of the rim, so it is left out and the
    // cracked one below takes its place.
    if (broken && i == 5) continue;
    k.bar(0, 0, std::cos(a) * 0.7f, std::sin(a) * 0.7f, 0.12f, wood);
  }
  k.disc(0, 0, 0.18f, iron);
  if (broken) {
    // The broken-off piece of rim, fallen beside the wheel, and a cracked spoke.
    k.arc(0.25f, -0.1f, 0.78f, -kPi / 2 + 0.05f, -kPi / 2 + 0.75f, 0.2f, iron);
    k.bar(0.0f, 0.0f, 0.28f, -0.3f, 0.12f, wood);
    // Flatter than the piece before it, so the spoke shows a kink where it cracked.
    k.bar(0.28f, -0.3f, 0.42f, -0.38f, 0.1f, wood);
  }
}

}  // namespace

bool has_icon(std::string_view name) {
  return std::find(kIcons.begin(), kIcons.end(), name) != kIcons.end();
}

// The result points into the caller's sprite text or at constant text, so it must not be kept
// longer than the sprite's characters.
std::string_view icon_for(std::string_view sprite, std::string_view label) {
  // Tested ahead of has_icon(), which would accept both names.
  if (sprite == "left" || sprite == "right") return {};  // the steering pads draw their own
  if (has_icon(sprite)) return sprite;
  std::string lower;
  // The cast matters: std::tolower is undefined for a negative char, which bytes above 127 can be.
  for (char ch : label) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  struct Named {
    std::string_view label, icon;
  };
  // The whole label has to match after lowering its case: "Main Menu" finds "menu", but "Play now"
  // finds nothing.
  static constexpr Named kByLabel[] = {
      {"next", "next"},     {"replay", "replay"}, {"again", "replay"},   {"retry", "replay"},
      {"restart", "replay"}, {"menu", "menu"},     {"main menu", "menu"}, {"resume", "play"},
      {"play", "play"},     {"ok", "ok"},         {"yes", "yes"},        {"accept", "yes"},
      {"no", "no"},         {"decline", "no"},    {"back", "back"},      {"quit", "quit"},
      {"free drive", "wheel"}, {"settings", "settings"}, {"garage", "garage"},
      {"break the cracks", "cracks"}, {"rate us", "rate"}, {"more games", "more"},
      {"privacy", "policy"}};
  for (const Named& n : kByLabel) {
    if (lower == n.label) return n.icon;
  }
  return {};
}

bool paint_ui_icon(DrawList& out, const engine::GameObject& o, std::string_view name, Rect r, Color ink,
                   Color paper) {
  // Leaves before any command is added, also for a known icon whose rect has no area.
  if (!has_icon(name) || r.w <= 0 || r.h <= 0) return false;
  Ink k(out, o, r, ink, paper);
  if (name == "play") {
    k.poly({{-0.5f, -0.75f}, {0.8f, 0}, {-0.5f, 0.75f}});
  } else if (name == "settings") {
    for (int i = 0; i < 8; ++i) {
      const float a = static_cast<float>(i) * kPi / 4;
      // Eight teeth, 45 degrees apart; the disc painted next covers their inner ends and the paper
      // disc makes the hole.
      k.bar(std::cos(a) * 0.4f, std::sin(a) * 0.4f, std::cos(a) * 0.9f, std::sin(a) * 0.9f, 0.3f);
    }
    k.disc(0, 0, 0.66f, ink);
    k.disc(0, 0, 0.27f, paper);
  } else if (name == "garage") {
    k.poly({{-0.85f, -0.15f}, {0, -0.85f}, {0.85f, -0.15f}, {0.85f, 0.85f}, {-0.85f, 0.85f}});
    k.box(-0.4f, 0.1f, 0.4f, 0.85f, paper);
    // The braces are in ink over the paper door, so they must follow it.
    k.bar(-0.4f, 0.1f, 0.4f, 0.85f, 0.12f);
    k.bar(0.4f, 0.1f, -0.4f, 0.85f, 0.12f);
  } else if (name == "more") {
    for (float y : {-0.45f, 0.45f}) {
      // Centres at 0.45 with half sides of 0.33 leave a gap of 0.24 between the squares.
      for (float x : {-0.45f, 0.45f}) k.box(x - 0.33f, y - 0.33f, x + 0.33f, y + 0.33f, ink);
    }
  } else if (name == "rate") {
    star(k, ink);
  } else if (name == "policy") {
    k.poly({{0, -0.9f}, {0.75f, -0.6f}, {0.7f, 0.1f}, {0.35f, 0.6f}, {0, 0.9f}, {-0.35f, 0.6f}, {-0.7f, 0.1f},
            {-0.75f, -0.6f}});
    k.bar(-0.35f, 0, -0.08f, 0.3f, 0.2f, paper);
    k.bar(-0.08f, 0.3f, 0.4f, -0.3f, 0.2f, paper);
  } else if (name == "quit") {
    // Open for 0.6 radians on either side of the top, where the upright bar passes through.
    k.arc(0, 0.1f, 0.7f, -kPi / 2 + 0.6f, 1.5f * kPi - 0.6f, 0.24f, ink);
    k.bar(0, -0.85f, 0, 0.05f, 0.26f);
  } else if (name == "back" || name == "left") {
    arrow(k, -1);
  } else if (name == "next" || name == "right") {
    arrow(k, 1);
  } else if (name == "replay") {
    // The arc covers 297 degrees, from -63 to 234; the triangle sits over its starting end as the
    // arrow's head.
    k.arc(0, 0, 0.62f, -kPi * 0.35f, kPi * 1.3f, 0.26f, ink);
    k.poly({{0.22f, -0.95f}, {0.8f, -0.5f}, {0.15f, -0.2f}});
  } else if (name == "menu" || name == "home") {
    k.poly({{-0.9f, -0.02f}, {0, -0.85f}, {0.9f, -0.02f}});
    k.box(-0.6f, -0.05f, 0.6f, 0.85f, ink);
    k.box(-0.18f, 0.3f, 0.18f, 0.85f, paper);
  } else if (name == "ok" || name == "yes") {
    k.bar(-0.7f, 0.05f, -0.2f, 0.55f, 0.3f);
    // Starts at -0.3, left of where the short stroke ends at -0.2, so the corner of the tick is
    // filled.
    k.bar(-0.3f, 0.55f, 0.75f, -0.6f, 0.3f);
  } else if (name == "no") {
    k.bar(-0.6f, -0.6f, 0.6f, 0.6f, 0.3f);
    k.bar(0.6f, -0.6f, -0.6f, 0.6f, 0.3f);
  } else if (name == "lock") {
    // With y down, angles from pi to two pi are the upper half. The two bars carry the shackle
    // down into the body, which is painted after them and covers their ends.
    k.arc(0, -0.2f, 0.42f, kPi, 2 * kPi, 0.2f, ink);
    k.bar(-0.42f, -0.22f, -0.42f, 0.05f, 0.2f);
    k.bar(0.42f, -0.22f, 0.42f, 0.05f, 0.2f);
    k.box(-0.7f, 0.0f, 0.7f, 0.9f, ink);
    k.disc(0, 0.35f, 0.13f, paper);
    k.box(-0.05f, 0.35f, 0.05f, 0.65f, paper);
  } else if (name == "cracks") {
    k.bar(-0.55f, 0.75f, 0.25f, -0.25f, 0.2f, palette::kWood);
    k.poly({{-0.15f, -0.6f}, {0.25f, -0.95f}, {0.85f, -0.25f}, {0.45f, 0.1f}}, ink);
  } else if (name == "flag") {
    k.bar(-0.65f, -0.9f, -0.65f, 0.95f, 0.14f, palette::kWood);
    // A chequered flag: four by three squares.
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 4; ++col) {
        const float x0 = -0.58f + static_cast<float>(col) * 0.37f, y0 = -0.88f + static_cast<float>(row) * 0.3f;
        // Odd columns hang 0.05 lower, which makes the cloth ripple.
        const float wave = (col % 2 == 0) ? 0.0f : 0.05f;
        // Squares alternate by the parity of row plus column: (0, 0) is ink, (0, 1) paper, (1, 1)
        // ink again.
        k.box(x0, y0 + wave, x0 + 0.37f, y0 + 0.3f + wave, (row + col) % 2 == 0 ? ink : paper);
      }
    }
  } else if (name == "cup") {
    const Color gold = ink;
    // The two handles are outward half circles, drawn before the bowl so that it overlaps them
    // where they join.
    k.arc(-0.62f, -0.42f, 0.25f, kPi * 0.5f, kPi * 1.5f, 0.12f, shade(gold, 0.8f));
    k.arc(0.62f, -0.42f, 0.25f, -kPi * 0.5f, kPi * 0.5f, 0.12f, shade(gold, 0.8f));
    k.poly({{-0.68f, -0.8f}, {0.68f, -0.8f}, {0.6f, -0.2f}, {0.35f, 0.15f}, {-0.35f, 0.15f}, {-0.6f, -0.2f}},
           gold);
    k.box(-0.1f, 0.1f, 0.1f, 0.55f, shade(gold, 0.85f));
    k.box(-0.45f, 0.55f, 0.45f, 0.85f, shade(gold, 0.7f));
    k.box(-0.4f, -0.72f, -0.25f, -0.25f, lighten(gold, 0.5f));
  } else if (name == "broken_wheel") {
    wheel(k, true);
  } else if (name == "wheel") {
    k.arc(0, 0, 0.75f, 0, 2 * kPi, 0.22f, ink);
    for (int i = 0; i < 3; ++i) {
      // The first spoke points straight down, the others 120 degrees to either side.
      const float a = kPi / 2 + static_cast<float>(i) * 2 * kPi / 3;
      k.bar(0, 0, std::cos(a) * 0.72f, std::sin(a) * 0.72f, 0.2f);
    }
    k.disc(0, 0, 0.22f, ink);
  } else if (name == "clock_empty") {
    k.disc(0, 0, 0.9f, ink);
    // A smaller paper disc over the ink one leaves a rim 0.15 wide.
    k.disc(0, 0, 0.75f, paper);
    for (int i = 0; i < 12; ++i) {
      const float a = static_cast<float>(i) * kPi / 6;
      k.bar(std::cos(a) * 0.6f, std::sin(a) * 0.6f, std::cos(a) * 0.7f, std::sin(a) * 0.7f, 0.08f);
    }
    // Both hands at twelve: the time has run out.
    k.bar(0, 0.05f, 0, -0.6f, 0.12f);
    // Shorter and thicker than the hand under it, so the long one still shows above it.
    k.bar(0, 0.05f, 0, -0.42f, 0.2f);
    k.disc(0, 0, 0.1f, palette::kBarn);
  } else if (name == "pause_bars") {
    k.box(-0.55f, -0.7f, -0.15f, 0.7f, ink);
    k.box(0.15f, -0.7f, 0.55f, 0.7f, ink);
  }
  return true;
}

}  // namespace screen::art
