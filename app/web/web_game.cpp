#include "app/web/web_game.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "app/core/touch.hpp"
#include "app/player/input.hpp"
#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/input_field.hpp"
#include "platform/services.hpp"

namespace web {

namespace {

std::uint32_t byte_of(float v) {
  return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// RGBA bytes, red in the low byte (as the page reads them back).
std::uint32_t packed_colour(engine::Color c) {
  return byte_of(c.r) | byte_of(c.g) << 8 | byte_of(c.b) << 16 | byte_of(c.a) << 24;
}

std::uint32_t word(float f) { return std::bit_cast<std::uint32_t>(f); }

// True when the convex polygon `c` holds (x, y), edges included.
bool polygon_holds(const screen::DrawCommand& c, float x, float y) {
  int sign = 0;
  for (std::size_t i = 0; i < c.count; ++i) {
    const screen::Point a = c.points[i], b = c.points[(i + 1) % c.count];
    const float cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    if (cross == 0) continue;
    const int s = cross > 0 ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  return true;
}

// The last opaque polygon over the whole screen: painting starts there (as the desktop
// painter does), with a clear in its colour.
std::size_t first_visible(const screen::DrawList& list) {
  const auto cmds = list.commands();
  const auto w = static_cast<float>(list.width()), h = static_cast<float>(list.height());
  for (std::size_t i = cmds.size(); i-- > 0;) {
    const screen::DrawCommand& c = cmds[i];
    if (c.kind != screen::DrawKind::Polygon || c.count < 3 || c.fill.a < 1) continue;
    if (polygon_holds(c, 0, 0) && polygon_holds(c, w, 0) && polygon_holds(c, w, h) && polygon_holds(c, 0, h)) {
      return i;
    }
  }
  return cmds.size();
}

// The texts the page has been sent; past this many it starts over (a name typed letter by
// letter makes a new text each time).
constexpr std::size_t kMostTexts = 4096;
// No screen shows more of one label (the desktop painter cuts there too).
constexpr std::size_t kMostTextBytes = 4096;

}  // namespace

std::unique_ptr<WebGame> WebGame::start(const std::string& scenes_dir, const std::string& prefs_path, int level,
                                        std::string& error) {
  player::StartOptions options;
  options.scenes_dir = scenes_dir;
  options.prefs_path = prefs_path;
  options.prefs_in_memory = prefs_path.empty();
  options.level = level;
  auto session = player::Session::start(options, error);
  if (!session) return nullptr;
  std::unique_ptr<WebGame> game(new WebGame());
  game->session_ = std::move(session);
  return game;
}

int WebGame::frame(double real_seconds) {
  const int steps = clock_.steps_for(real_seconds);
  step(steps);
  return steps;
}

void WebGame::step(int steps) {
  player::Input& input = session_->input();
  for (int i = 0; i < steps; ++i) {
    const screen::DrawList& seen = session_->screen();
    // A key held before its button appeared lands on the screen as it is now.
    if (input.waiting() && seen.width() > 0) session_->draw(seen.width(), seen.height());
    input.refresh(session_->screen());
    // The game reads the back key's held state itself (the main menu's quit panel).
    input.take_back();
    session_->frame(static_cast<float>(kStep));
    mixer_.update(session_->engine(), session_->screen().followed(), static_cast<float>(kStep));
  }
}

std::uint32_t WebGame::text_id(const std::string& text) {
  if (auto it = text_ids_.find(text); it != text_ids_.end()) return it->second;
  const std::uint32_t id = next_text_id_++;
  text_ids_.emplace(text, id);
  std::size_t n = std::min(text.size(), kMostTextBytes);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  for (std::uint32_t v : {id, static_cast<std::uint32_t>(n)}) {
    for (int b = 0; b < 4; ++b) new_texts_.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
  }
  new_texts_.insert(new_texts_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  return id;
}

void WebGame::draw(int width, int height) {
  const screen::DrawList& list = session_->draw(width, height);
  const auto all = list.commands();
  const std::size_t cover = first_visible(list);
  const std::size_t from = cover < all.size() ? cover + 1 : 0;
  packed_.assign(kHeaderWords + (all.size() - from) * kCommandWords, 0);
  new_texts_.clear();
  if (text_ids_.size() >= kMostTexts) {
    text_ids_.clear();
    packed_[2] = 1;  // the page forgets the texts it has
  }
  packed_[0] = static_cast<std::uint32_t>(all.size() - from);
  packed_[1] = packed_colour(cover < all.size() ? all[cover].fill : list.background());
  packed_[3] = static_cast<std::uint32_t>(list.width());
  packed_[4] = static_cast<std::uint32_t>(list.height());
  std::size_t at = kHeaderWords;
  for (const screen::DrawCommand& c : all.subspan(from)) {
    std::uint32_t* w = packed_.data() + at;
    w[0] = static_cast<std::uint32_t>(c.kind);
    w[1] = packed_colour(c.fill);
    w[2] = packed_colour(c.outline);
    w[3] = c.count;
    for (std::size_t i = 0; i < c.count && i < 8; ++i) {
      w[4 + 2 * i] = word(c.points[i].x);
      w[5 + 2 * i] = word(c.points[i].y);
    }
    w[20] = word(c.centre.x);
    w[21] = word(c.centre.y);
    w[22] = word(c.radius);
    w[23] = word(c.text_height);
    if (c.kind == screen::DrawKind::Text && !c.text.empty()) w[24] = text_id(c.text);
    w[25] = c.font == screen::TextFont::Title ? 1 : 0;
    at += kCommandWords;
  }
}

void WebGame::pointer(int phase, std::int64_t id, float x, float y) {
  player::Input& input = session_->input();
  const screen::DrawList& seen = session_->screen();
  const screen::Point at{x, y};
  switch (phase) {
    case 0: input.pointer_down(id, at, seen, engine().services().multi_touch); break;
    case 1: input.pointer_move(id, at); break;
    default: input.pointer_up(id, at, seen); break;
  }
}

void WebGame::key(int key, bool down) {
  if (key < 0 || key >= static_cast<int>(player::Key::Count)) return;
  session_->input().key(static_cast<player::Key>(key), down, session_->screen());
}

std::size_t WebGame::text(const std::string& utf8) { return session_->input().text(utf8); }

void WebGame::erase() { session_->input().erase(); }

void WebGame::release_all() { session_->input().release_all(); }

bool WebGame::pause_for_hide() {
  release_all();
  const screen::DrawList& seen = session_->screen();
  const player::ActionBinding pause{player::Action::Pause, "PauseBtnUp", false};
  for (const screen::ButtonRegion& b : seen.buttons()) {
    if (!player::button_matches(*b.button, pause)) continue;
    const app::Tap tap = app::finger_tap(seen, *b.button);
    if (!tap) continue;
    // A tap of a finger of its own, as the player's would be.
    constexpr std::int64_t kHideFinger = -2;
    pointer(0, kHideFinger, tap.at.x, tap.at.y);
    pointer(2, kHideFinger, tap.at.x, tap.at.y);
    // The dialog slides in and then the game freezes: at most two seconds.
    for (int i = 0; i < 120 && engine().time().time_scale != 0.0f; ++i) {
      step(1);
      session_->draw(seen.width(), seen.height());
    }
    return true;
  }
  return false;
}

bool WebGame::field(float rect[4], std::string& text) const {
  const engine::InputField* field = nullptr;
  for (const auto& o : session_->engine().active_scene_object().objects()) {
    if (o->destroyed() || !o->active_in_hierarchy()) continue;
    if (auto* f = o->get_component<engine::InputField>(); f && f->enabled()) {
      field = f;
      break;
    }
  }
  if (!field) return false;
  const engine::GameObject* object = &field->game_object();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const screen::DrawCommand& c : screen().commands()) {
    if (c.object != object || c.kind == screen::DrawKind::Text) continue;
    const screen::Rect r = c.bounds();
    x0 = std::min(x0, r.x);
    y0 = std::min(y0, r.y);
    x1 = std::max(x1, r.x + r.w);
    y1 = std::max(y1, r.y + r.h);
  }
  if (x1 < x0) return false;  // not drawn on this screen
  rect[0] = x0;
  rect[1] = y0;
  rect[2] = x1 - x0;
  rect[3] = y1 - y0;
  text = field->text;
  return true;
}

void WebGame::mix(std::size_t count) {
  audio_.resize(count);
  mixer_.render({audio_.data(), count});
}

bool WebGame::quit_requested() { return engine().services().quit_requested; }

}  // namespace web
