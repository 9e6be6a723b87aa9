// The key tags and the focus ring drawn over the screen (add_key_hints, app/player/input.hpp).

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "app/player/input.hpp"
#include "platform/button.hpp"
#include "platform/game_object.hpp"
#include "platform/ui_controls.hpp"

namespace player {

namespace {

constexpr engine::Color kRing{1, 0.85f, 0.2f, 1};

std::size_t glyphs(std::string_view text) {
  std::size_t n = 0, line = 0;
  for (const char c : text) {
    if (c == '\n') {
      n = std::max(n, line);
      line = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++line;
    }
  }
  return std::max(n, line);
}

// Roughly where a text is painted (the painter's font is about 0.6 of its height wide).
Rect text_box(const DrawCommand& c) {
  const auto lines = static_cast<float>(1 + std::count(c.text.begin(), c.text.end(), '\n'));
  const float w = 0.6f * c.text_height * static_cast<float>(glyphs(c.text));
  const float h = c.text_height * lines;
  return {c.centre.x - w / 2, c.centre.y - h / 2, w, h};
}

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

void rect_shape(DrawList& screen, Rect r, engine::Color fill, engine::Color outline, const engine::GameObject* of) {
  DrawCommand& c = screen.add(DrawKind::Polygon, Layer::Overlay, of);
  c.points = {Point{r.x, r.y}, Point{r.x + r.w, r.y}, Point{r.x + r.w, r.y + r.h}, Point{r.x, r.y + r.h}};
  c.count = 4;
  c.fill = fill;
  c.outline = outline;
}

void caption(DrawList& screen, Point at, float height, std::string_view text, engine::Color colour,
             const engine::GameObject* of) {
  DrawCommand& c = screen.add(DrawKind::Text, Layer::Overlay, of);
  c.text.assign(text);
  c.centre = at;
  c.text_height = height;
  c.fill = colour;
}

// A tag reading `text` beside the button at `r`, where it covers no text and no other button:
// inside the button's top-right corner when its label leaves room, else just outside it.
// A tag is drawn as its button's (and kept off the other buttons, so it never covers one).
void place_tag(DrawList& screen, const Rect& r, bool labelled, std::string_view text, const std::vector<Rect>& texts,
               const std::vector<Rect>& buttons, std::vector<Rect>& placed, const engine::GameObject* of) {
  const float h = std::clamp(r.h * 0.3f, 13.0f, 20.0f);
  const float w = h * (0.5f + 0.62f * static_cast<float>(glyphs(text)));
  const auto sw = static_cast<float>(screen.width()), sh = static_cast<float>(screen.height());
  // Kept on the screen, for a button that reaches past its edge.
  auto fit = [&](Rect c) {
    c.x = std::clamp(c.x, 0.0f, std::max(0.0f, sw - c.w));
    c.y = std::clamp(c.y, 0.0f, std::max(0.0f, sh - c.h));
    return c;
  };
  const std::array<Rect, 7> candidates = {
      fit({r.x + r.w - w - 2, r.y + 2, w, h}),  // inside, top right
      fit({r.x + r.w - w, r.y - h - 2, w, h}),  // above
      fit({r.x + r.w - w, r.y + r.h + 2, w, h}),  // below
      fit({r.x + r.w + 2, r.y, w, h}),          // right
      fit({r.x - w - 2, r.y, w, h}),            // left
      fit({r.x, r.y - h - 2, w, h}),            // above, on the left
      fit({r.x, r.y + r.h + 2, w, h}),          // below, on the left
  };
  // The place that covers least: a text worst, then another button, then another tag.
  const Rect* chosen = nullptr;
  int best = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Rect& c = candidates[i];
    // Inside only beside a label with room to spare; a picture alone is not covered.
    if (i == 0 && (!labelled || c.w > r.w * 0.6f || c.h > r.h * 0.6f)) continue;
    int cost = 0;
    for (const Rect& t : texts) cost += overlap(c, t) ? 100 : 0;
    if (i > 0) {
      for (const Rect& o : buttons) cost += overlap(c, o) ? 10 : 0;
    }
    for (const Rect& p : placed) cost += overlap(c, p) ? 5 : 0;
    if (!chosen || cost < best) {
      chosen = &c;
      best = cost;
    }
    if (cost == 0) break;
  }
  placed.push_back(*chosen);
  rect_shape(screen, *chosen, {0.12f, 0.12f, 0.16f, 0.85f}, {1, 1, 1, 0.8f}, of);
  caption(screen, chosen->centre(), h * 0.8f, text, {1, 1, 1, 1}, of);
}

bool labelled_as(const DrawList& screen, const engine::Button& button, std::string_view text) {
  return std::any_of(screen.commands().begin(), screen.commands().end(), [&](const DrawCommand& c) {
    return c.kind == DrawKind::Text && c.object == &button.game_object() && c.text == text;
  });
}

}  // namespace

namespace {
std::vector<KeyTag> g_placed_tags;
}  // namespace

const std::vector<KeyTag>& last_key_tags() { return g_placed_tags; }

void add_key_hints(DrawList& screen, const Input& input, const Rect* ad_close) {
  // Kept from frame to frame: the hints are worked out every frame without the heap.
  struct Tag {
    const engine::Button* button = nullptr;
    std::string text;
  };
  static std::vector<Rect> placed, texts, buttons, others;
  static std::vector<Tag> tags;
  placed.clear();
  g_placed_tags.clear();
  if (ad_close) {
    // Over a full-screen ad only its close control takes a key.
    texts.clear();
    buttons.clear();
    // Beside it on the left, where the ad leaves the corner free.
    const Rect c = *ad_close;
    const float h = std::clamp(c.h * 0.35f, 13.0f, 20.0f), w = h * (0.5f + 0.62f * 3);
    const Rect tag{std::max(0.0f, c.x - w - 6), c.y + (c.h - h) / 2, w, h};
    rect_shape(screen, tag, {0.12f, 0.12f, 0.16f, 0.85f}, {1, 1, 1, 0.8f}, nullptr);
    caption(screen, tag.centre(), h * 0.8f, action_tag(Action::Back), {1, 1, 1, 1}, nullptr);
    g_placed_tags.push_back({nullptr, tag});
    return;
  }
  texts.clear();
  buttons.clear();
  for (const DrawCommand& c : screen.commands()) {
    if (c.layer != Layer::Overlay) continue;
    if (c.kind == DrawKind::Text && c.object && !c.text.empty()) texts.push_back(text_box(c));
    // What the list holds of no object is the ads' (a banner): no tag goes over it.
    if (!c.object && c.kind != DrawKind::Text) placed.push_back(c.bounds());
  }
  for (const ButtonRegion& region : screen.buttons()) buttons.push_back(region.rect);

  // The focus ring, and what the keys do to the item in it.
  const std::optional<Focusable> focused = input.focus().current(screen);
  if (focused) {
    const Rect r = focused->rect;
    // Drawn as the focused item's, and clear, so the ring covers nothing a finger could press.
    const engine::GameObject* of = focused->button     ? &focused->button->game_object()
                                   : focused->toggle   ? &focused->toggle->game_object()
                                   : focused->slider   ? &focused->slider->game_object()
                                                       : focused->draggable;
    rect_shape(screen, {r.x - 4, r.y - 4, r.w + 8, r.h + 8}, {0, 0, 0, 0}, kRing, of);
    rect_shape(screen, {r.x - 2, r.y - 2, r.w + 4, r.h + 4}, {0, 0, 0, 0}, kRing, of);
    std::string_view how;
    if (focused->toggle || focused->slider) how = "\u2191\u2193 choose  \u2190\u2192 change";
    if (focused->draggable) how = input.key_grab() ? "\u2190\u2191\u2193\u2192 move  Enter let go" : "Enter: take it";
    if (!how.empty()) {
      // Below, above, right or left of the ring, wherever it covers the least text.
      const float h = 14, w = 0.6f * h * static_cast<float>(glyphs(how));
      const std::array<Point, 4> at = {Point{r.x + r.w / 2, r.y + r.h + 6 + h / 2}, Point{r.x + r.w / 2, r.y - 6 - h / 2},
                                       Point{r.x + r.w + 8 + w / 2, r.y + r.h / 2}, Point{r.x - 8 - w / 2, r.y + r.h / 2}};
      const auto sw = static_cast<float>(screen.width()), sh = static_cast<float>(screen.height());
      Point best = at[0];
      int best_cost = -1;
      for (const Point& p : at) {
        const Rect box{p.x - w / 2, p.y - h / 2, w, h};
        int cost = box.x < 0 || box.y < 0 || box.x + w > sw || box.y + h > sh ? 1000 : 0;
        for (const Rect& t : texts) cost += overlap(box, t) ? 100 : 0;
        for (const Rect& b : buttons) cost += overlap(box, b) ? 10 : 0;
        if (best_cost < 0 || cost < best_cost) {
          best = p;
          best_cost = cost;
        }
      }
      caption(screen, best, h, how, kRing, of);
    }
  }

  // One tag a button, with every key that presses it now.
  std::size_t used = 0;
  for (std::size_t a = 0; a < static_cast<std::size_t>(Action::Count); ++a) {
    const auto action = static_cast<Action>(a);
    const std::string_view tag = action_tag(action);
    if (tag.empty()) continue;
    // While a text field is in view, the letters and digits type (the tag shows the first key).
    if (input.typing() && tag.size() == 1) continue;
    // Enter presses the focused button (nothing, on a focused control), else the default.
    const engine::Button* button = action == Action::Ok && focused ? focused->button : key_target(action, screen);
    const ButtonRegion* region = button ? screen.region_of(button) : nullptr;
    if (!region) continue;
    // A button whose picture is hidden (its mesh off) still takes presses, but shows no tag.
    const bool pictured = std::any_of(screen.commands().begin(), screen.commands().end(),
                                      [&](const DrawCommand& c) { return c.object == &button->game_object(); });
    if (!pictured) continue;
    // A numbered button's number is its key: its label already shows it.
    if (pick_number(action) != 0 && button_number(*button) == pick_number(action) && labelled_as(screen, *button, tag)) {
      continue;
    }
    auto it = std::find_if(tags.begin(), tags.begin() + static_cast<std::ptrdiff_t>(used),
                           [&](const Tag& t) { return t.button == button; });
    if (it != tags.begin() + static_cast<std::ptrdiff_t>(used)) {
      it->text += ' ';
      it->text += tag;
      continue;
    }
    if (used == tags.size()) tags.emplace_back();
    tags[used].button = button;
    tags[used].text.assign(tag);
    ++used;
  }
  for (std::size_t t = 0; t < used; ++t) {
    const engine::Button* button = tags[t].button;
    const Rect r = screen.region_of(button)->rect;
    others.clear();
    for (const Rect& b : buttons) {
      if (b.x != r.x || b.y != r.y || b.w != r.w || b.h != r.h) others.push_back(b);
    }
    const bool labelled = std::any_of(screen.commands().begin(), screen.commands().end(), [&](const DrawCommand& c) {
      return c.kind == DrawKind::Text && c.object == &button->game_object() && !c.text.empty();
    });
    place_tag(screen, r, labelled, tags[t].text, texts, others, placed, &button->game_object());
    g_placed_tags.push_back({button, placed.back()});
  }
}

}  // namespace player
