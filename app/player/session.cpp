#include "app/player/session.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/core/game_components.hpp"
#include "app/player/ad_standins.hpp"
#include "app/core/game_setup.hpp"
#include "gameplay/GameManager.hpp"
#include "platform/analytics.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/services.hpp"
#include "platform/state_table.hpp"

namespace player {

bool start_level(engine::Engine& engine, int level, std::string& error) {
  if (level < 1 || level > 8) {
    error = "there is no level " + std::to_string(level) + " to play (levels are 1 to 8)";
    return false;
  }
  GameManager& gm = GameManager::Instance();
  gm.i_CurrentLevel = level;
  gm.i_GameMode = 1;
  if (!engine.load_scene_now("Gameplay")) {
    error = "the gameplay scene was refused (see the log)";
    return false;
  }
  return true;
}

std::unique_ptr<Session> Session::start(const StartOptions& options, std::string& error) {
  // Every session starts from the game state a fresh process has.
  app::reset_game_state();
  app::GameOptions game;
  game.scenes_dir = options.scenes_dir;
  game.prefs_path = options.prefs_path;
  game.prefs_in_memory = options.prefs_in_memory;
  game.seed = options.seed;
  auto engine = app::make_game(game, error);
  if (!engine) return nullptr;

  std::unique_ptr<Session> session(new Session());
  session->engine_ = std::move(engine);
  engine::Engine& eng = *session->engine_;
  session->state_ = std::make_unique<engine::StateTable>();
  app::register_game_state(*session->state_);
  session->builder_.set_state(session->state_.get());
  if (!options.analytics_path.empty()) {
    if (engine::IoStatus s = eng.services().analytics.set_file(options.analytics_path); !s.ok()) {
      error = "--analytics: " + s.message;
      return nullptr;
    }
  }
  eng.services().developer = options.developer;
  Input* input = &session->input_;
  input->attach(eng);
  Session* self = session.get();
  eng.add_scene_unload_listener([input, self](const engine::SceneInfo&) {
    input->scene_unloaded();
    self->fresh_scene_ = true;
  });

  if (options.level != 0) {
    if (!start_level(eng, options.level, error)) return nullptr;
  } else if (!options.scene.empty()) {
    if (!eng.load_scene_now(options.scene)) {
      error = "scene \"" + options.scene + "\" is not in the build list or was refused (see the log)";
      return nullptr;
    }
  } else if (eng.build_list().empty()) {
    error = "the build list has no scenes";
    return nullptr;
  } else if (!eng.load_scene_now(0)) {
    error = "scene 0 (\"" + eng.build_list().front().name + "\") was refused (see the log)";
    return nullptr;
  }
  return session;
}

Session::~Session() {
  // The engine goes first, while the input its listener reaches still exists.
  engine_.reset();
}

int StepClock::steps_for(double real_seconds) {
  if (!(real_seconds > 0)) return 0;
  carry_ += std::min(real_seconds, 1.0 / 3.0);
  // A hair of slack, so that a display frame of exactly 1/60 s is a step despite rounding.
  const auto steps = static_cast<int>(std::floor(carry_ / kStep + 1e-6));
  carry_ = std::max(0.0, carry_ - steps * kStep);
  return steps;
}

void Session::frame(float real_seconds) {
  if (!(real_seconds >= 0)) real_seconds = 0;
  played_ += static_cast<double>(real_seconds);
  // The game reads the back key's held state during the frame.
  engine_->services().back_key = input_.back_held();
  input_.hold_drags(real_seconds);
  fresh_scene_ = false;  // this frame is the scene's first (a load during it sets it again)
  engine_->step(real_seconds);
  const int vibrations = engine_->services().vibrations;
  if (vibrations != vibrations_seen_) {
    vibrations_seen_ = vibrations;
    shake_until_ = played_ + 0.35;
  }
}

void Session::play(double seconds, float frame_time, KeyReplay* keys) {
  if (!(frame_time > 0) || !(seconds > 0)) return;
  const auto frames = static_cast<long long>(std::ceil(seconds / static_cast<double>(frame_time) - 1e-6));
  for (long long k = 0; k < frames; ++k) {
    const bool due = keys && keys->due(played_);
    if (due || input_.waiting()) {
      // Input lands on what was on screen when the key went down.
      const DrawList& seen = draw(screen_.width() > 0 ? screen_.width() : 1280,
                                  screen_.height() > 0 ? screen_.height() : 720);
      if (due) keys->deliver(played_, input_, seen);
      input_.refresh(seen);
    }
    frame(frame_time);
  }
}

bool Session::finish(std::string& error) {
  engine::Engine& eng = *engine_;
  std::vector<std::string> lost;
  if (!eng.prefs().memory_only() && !eng.prefs().save_on_exit()) {
    lost.push_back("the last save of the preferences (" + eng.prefs().path() +
                   ") failed: the progress since the last good save is lost");
  }
  const engine::Analytics& analytics = eng.services().analytics;
  if (analytics.lost()) lost.push_back(analytics.failure());
  error.clear();
  for (const std::string& l : lost) error += (error.empty() ? "" : "; ") + l;
  return lost.empty();
}

DrawList closing_notice(int width, int height, std::string_view text) {
  DrawList list;
  list.reset(width, height);
  DrawCommand& c = list.add(DrawKind::Text, Layer::Overlay, nullptr);
  c.text_height = std::max(14.0f, static_cast<float>(height) / 30);
  // Words to lines that fit nine tenths of the width (a glyph is about 0.6 of the height).
  const auto per_line = static_cast<std::size_t>(
      std::max(10.0f, 0.9f * static_cast<float>(width) / (0.6f * c.text_height)));
  std::size_t line = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(at, end - at);
    if (line > 0 && line + 1 + word.size() > per_line) {
      c.text += '\n';
      line = 0;
    } else if (line > 0) {
      c.text += ' ';
      ++line;
    }
    c.text += word;
    line += word.size();
    at = end + 1;
  }
  c.centre = {static_cast<float>(width) / 2, static_cast<float>(height) / 2};
  c.fill = {1, 0.85f, 0.3f, 1};
  c.outline = {0, 0, 0, 1};
  return list;
}

const DrawList& Session::draw(int width, int height) {
  engine_->services().screen_width = width;
  engine_->services().screen_height = height;
  const double shake = shake_until_ - played_;
  if (shake > 0) {
    const auto k = static_cast<float>(shake / 0.35) * static_cast<float>(height) * 0.012f;
    builder_.set_shake(k * std::sin(static_cast<float>(played_) * 90.0f), k * std::cos(static_cast<float>(played_) * 70.0f));
  } else {
    builder_.set_shake(0, 0);
  }
  if (fresh_scene_) {
    // Nothing of a scene shows before its first frame: one plain frame instead.
    screen_.reset(width, height);
    return screen_;
  }
  builder_.build(*engine_, width, height, screen_);
  // Markers move clear of an ad laid over the list (they already are of the rest).
  if (ads_.add(engine_->services().ads, screen_, &engine_->log())) builder_.settle_markers(screen_);
  // Over a full-screen ad nothing of the game shows, its buttons' key tags neither: only the
  // key of the ad's own close control.
  if (input_.touching()) {
    // Fingers on the screen: no keys to show.
  } else if (fullscreen_ad(engine_->services().ads)) {
    const Rect close = ad_close_rect(width, height);
    add_key_hints(screen_, input_, &close);
  } else {
    add_key_hints(screen_, input_);
  }
  return screen_;
}

}  // namespace player
