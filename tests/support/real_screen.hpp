#pragma once
// A player session over the real scenes, for screen tests: start it, play it in frames, look
// at what it draws, and write the screen as a PNG when FARMCART_SCREENSHOT_DIR is set.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/screen/draw_list.hpp"
#include "app/player/input.hpp"
#include "app/player/painter.hpp"
#include "app/player/png.hpp"
#include "app/player/session.hpp"
#include "platform/engine.hpp"

namespace test_support {

class RealScreen : public ::testing::Test {
 protected:
  static constexpr int kW = 1280, kH = 720;
  static constexpr float kFrame = 1.0f / 60.0f;

  /// The real scenes with the preferences in memory; `level` 0 starts at the first scene.
  static player::StartOptions real_scenes(int level = 0) {
    player::StartOptions o;
    o.scenes_dir = std::string(FARMCART_SOURCE_DIR) + "/scenes";
    o.prefs_in_memory = true;
    o.level = level;
    return o;
  }
  void start(const player::StartOptions& o) {
    std::string error;
    session = player::Session::start(o, error);
    ASSERT_TRUE(session) << error;
    look();
  }

  engine::Engine& game() { return session->engine(); }
  engine::GameObject& object(const std::string& name) {
    const auto& all = game().objects_named(name);
    EXPECT_FALSE(all.empty()) << "no object " << name;
    return *all.front();
  }
  const player::DrawList& look() { return session->draw(kW, kH); }
  void play(double seconds, player::KeyReplay* keys = nullptr) { session->play(seconds, kFrame, keys); }

  /// The screen now, painted; also written as NAME.png when FARMCART_SCREENSHOT_DIR is set.
  player::Image shoot(const char* name = nullptr) {
    player::Canvas canvas(kW, kH);
    EXPECT_TRUE(canvas.ok()) << canvas.error();
    canvas.paint(look());
    player::Image img = canvas.image();
    if (const char* dir = std::getenv("FARMCART_SCREENSHOT_DIR"); name && dir && *dir) {
      std::string error;
      EXPECT_TRUE(player::write_png(img, std::string(dir) + "/" + name + ".png", error)) << error;
    }
    return img;
  }

  std::unique_ptr<player::Session> session;
};

}  // namespace test_support
