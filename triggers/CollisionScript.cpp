/*
 * Removes whatever object enters this trigger and, if its name is in the crack table, starts the
 * particle systems listed for it. The handler logs both names, requests the destruction, then
 * scans the table and stops at the first match. An object with an unlisted name is still
 * destroyed, but plays nothing.
 */
#include "triggers/CollisionScript.hpp"

#include <array>
#include <string>
#include <string_view>

#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/particles.hpp"

namespace {

// Where a crack's log line goes among its particles.
enum class LogAt : std::uint8_t { None, Before, AfterFirst };

struct Crack {
  std::string_view name;
  std::array<std::string_view, 3> particles;
  LogAt log_at;
  std::string_view log;
};

// The size is fixed at 11, so a new row needs a larger count. Particle slots left out of a row
// become empty views.
constexpr std::array<Crack, 11> kCracks = {{
    {"crack1", {"crackParticle1", "crackParticle2"}, LogAt::Before, "crack1*******"},
    {"crack2", {"crackParticle3", "crackParticle4", "crackParticle5"}, LogAt::AfterFirst, "crack2"},
    {"crack3", {"crackParticle6"}, LogAt::None, {}},
    {"crack4", {"crackParticle7", "crackParticle8"}, LogAt::None, {}},
    {"crack5", {"crackParticle9"}, LogAt::None, {}},
    {"crack6", {"crackParticle10", "crackParticle11", "crackParticle12"}, LogAt::None, {}},
    {"crack7", {"crackParticle13", "crackParticle14"}, LogAt::None, {}},
    {"crack8", {"crackParticle15"}, LogAt::None, {}},
    {"crack9", {"crackParticle16"}, LogAt::None, {}},
    {"crack10", {"crackParticle17", "crackParticle18"}, LogAt::None, {}},
    {"crack11", {"crackParticle19", "crackParticle20"}, LogAt::None, {}},
}};

}  // namespace

void CollisionScript::start() {}

void CollisionScript::update() {}

void CollisionScript::on_trigger_enter_2d(engine::Collider2D& other) {
  engine::GameObject& touched = other.game_object();
  engine::Log& log = engine().log();
  log.info("Trigger " + game_object().name());
  log.info("Trigger " + touched.name());
  // Gone at the end of the frame; its name is still read below.
  engine().destroy(touched);
  for (const Crack& crack : kCracks) {
    // Whole names are compared, so "crack10" does not match the "crack1" row.
    if (touched.name() != crack.name) continue;
    if (crack.log_at == LogAt::Before) log.info(std::string(crack.log));
    // The first empty slot ends the list: crack1 fills two of three, so the loop stops at k = 2.
    for (std::size_t k = 0; k < crack.particles.size() && !crack.particles[k].empty(); ++k) {
      auto& particles = find(crack.particles[k]).require<engine::ParticleSystem>();
      if (!particles.is_playing()) particles.play();
      // For crack2 the line lands after crackParticle3 and before crackParticle4.
      if (k == 0 && crack.log_at == LogAt::AfterFirst) log.info(std::string(crack.log));
    }
    return;
  }
}
