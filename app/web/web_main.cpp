// farmcart-web: the game for the browser page (app/web/index.html). The page's script calls
// these functions; docs/web.md tells the whole page.

#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/core/touch.hpp"
#include "app/player/ad_standins.hpp"
#include "app/web/web_game.hpp"
#include "platform/button.hpp"
#include "platform/game_object.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/services.hpp"

namespace {

std::unique_ptr<web::WebGame> game;
std::string last_error;
std::string field_text;
float field_rect[4] = {};

// The page shows what went wrong (the store's lines among them) over the game.
EM_JS(void, page_log, (int level, const char* text, int size), {
  if (Module.onGameLog) Module.onGameLog(level, UTF8ToString(text, size));
});

EM_JS(void, page_open_link, (const char* url), {
  if (Module.onOpenLink) Module.onOpenLink(UTF8ToString(url));
});

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int fc_start(const char* scenes, const char* prefs_path, int level) {
  last_error.clear();
  game = web::WebGame::start(scenes, prefs_path, level, last_error);
  if (!game) return 0;
  engine::Log& log = game->engine().log();
  auto sink = [](const engine::LogLine& l) {
    if (l.level == engine::LogLevel::Info) return;
    page_log(l.level == engine::LogLevel::Error ? 2 : 1, l.text.data(), static_cast<int>(l.text.size()));
  };
  for (const engine::LogLine& l : log.lines()) sink(l);
  log.set_sink(sink);
  log.set_capacity(10000);
  game->engine().services().link_opener = [](const std::string& url) { page_open_link(url.c_str()); };
  return 1;
}

EMSCRIPTEN_KEEPALIVE const char* fc_error() { return last_error.c_str(); }

EMSCRIPTEN_KEEPALIVE int fc_frame(double real_seconds) { return game->frame(real_seconds); }
EMSCRIPTEN_KEEPALIVE void fc_step(int steps) { game->step(steps); }

EMSCRIPTEN_KEEPALIVE const std::uint32_t* fc_draw(int width, int height) {
  game->draw(width, height);
  return game->commands().data();
}

EMSCRIPTEN_KEEPALIVE int fc_draw_words() { return static_cast<int>(game->commands().size()); }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* fc_new_texts() { return game->new_texts().data(); }
EMSCRIPTEN_KEEPALIVE int fc_new_texts_size() { return static_cast<int>(game->new_texts().size()); }

EMSCRIPTEN_KEEPALIVE void fc_pointer(int phase, int id, float x, float y) { game->pointer(phase, id, x, y); }
EMSCRIPTEN_KEEPALIVE void fc_key(int key, int down) { game->key(key, down != 0); }
EMSCRIPTEN_KEEPALIVE int fc_text(const char* utf8) { return static_cast<int>(game->text(utf8)); }
EMSCRIPTEN_KEEPALIVE void fc_erase() { game->erase(); }
EMSCRIPTEN_KEEPALIVE void fc_release_all() { game->release_all(); }
EMSCRIPTEN_KEEPALIVE int fc_pause_for_hide() { return game->pause_for_hide() ? 1 : 0; }

/// 1 with the field's rect (fc_field_rect) and text (fc_field_text) when a name field is in view.
EMSCRIPTEN_KEEPALIVE int fc_field() { return game->field(field_rect, field_text) ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE const float* fc_field_rect() { return field_rect; }
EMSCRIPTEN_KEEPALIVE const char* fc_field_text() { return field_text.c_str(); }

EMSCRIPTEN_KEEPALIVE const float* fc_mix(int count) {
  game->mix(static_cast<std::size_t>(count > 0 ? count : 0));
  return game->audio().data();
}

/// The buttons a finger could press now, as JSON: [{"name": ..., "x": ..., "y": ...}] with
/// where the finger lands (for the browser tests, which tap them with real touches).
EMSCRIPTEN_KEEPALIVE const char* fc_buttons() {
  static std::string json;
  json = "[";
  const player::DrawList& seen = game->screen();
  if (player::fullscreen_ad(game->engine().services().ads)) {
    // A full-screen ad takes every press: only its close button counts.
    const screen::Rect close = player::ad_close_rect(seen.width(), seen.height());
    json += "{\"name\":\"(ad close)\",\"x\":" + std::to_string(close.centre().x) + ",\"y\":" +
            std::to_string(close.centre().y) + "}]";
    return json.c_str();
  }
  for (const screen::ButtonRegion& b : seen.buttons()) {
    const app::Tap tap = app::finger_tap(seen, *b.button);
    if (!tap) continue;
    if (json.size() > 1) json += ',';
    json += "{\"name\":" + json_string(b.button->game_object().name()) + ",\"x\":" + std::to_string(tap.at.x) +
            ",\"y\":" + std::to_string(tap.at.y) + "}";
  }
  json += "]";
  return json.c_str();
}

/// 1 when an object called `name` is drawn on the last screen (for the browser tests).
EMSCRIPTEN_KEEPALIVE int fc_drawn(const char* name) {
  for (const screen::DrawCommand& c : game->screen().commands()) {
    if (c.object && c.object->name() == name) return 1;
  }
  return 0;
}

EMSCRIPTEN_KEEPALIVE int fc_quit_requested() { return game->quit_requested() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int fc_cursor_visible() { return game->engine().services().cursor_visible ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int fc_keep_awake() { return game->engine().services().sleep_timeout == -1 ? 1 : 0; }
/// Saves what is unsaved now (the page is being closed).
EMSCRIPTEN_KEEPALIVE void fc_save() {
  if (!game->engine().prefs().memory_only()) game->engine().prefs().save();
}

}  // extern "C"

int main() { return 0; }
