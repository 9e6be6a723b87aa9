/*
 * Saves the material's texture offset on the first frame, works out a new one from the game time
 * in update, and puts the saved one back on disable. The offset is computed from the total time
 * instead of being added up, so frame lengths do not build up an error.
 */
#include "frontend/bgScrollling.hpp"

#include <cmath>
#include <cstdio>

#include "platform/engine.hpp"
#include "platform/particles.hpp"
#include "platform/registry.hpp"
#include "platform/render.hpp"

void bgScrollling::describe(engine::Fields<bgScrollling>& f) {
  f.field("speed", &bgScrollling::speed);
}

void bgScrollling::start() {
  savedOffset = game_object().require<engine::Renderer>().shared().texture_offset;
  for (const char* name : {"collision", "partical1"}) {
    auto& particles = find(name).require<engine::ParticleSystem>();
    particles.sorting_order = 50;
    particles.play();
  }
}

void bgScrollling::update() {
  const double turns = engine().time().time * static_cast<double>(speed);
  // Keeps only the fraction of a turn: 2.75 gives 0.75, and -0.25 gives 0.75 too, because floor
  // rounds down.
  const auto x = static_cast<float>(turns - std::floor(turns));
  game_object().require<engine::Renderer>().shared().texture_offset = {x, 0};
  char line[48];
  std::snprintf(line, sizeof line, "X1 :%g", static_cast<double>(x));
  engine().log().info(line);
}

void bgScrollling::on_disable() {
  // The shared material: every object using it is restored together.
  game_object().require<engine::Renderer>().shared().texture_offset = savedOffset;
}
