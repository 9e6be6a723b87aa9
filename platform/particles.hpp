#pragma once
// A particle system: headless it only keeps whether it plays; the windowed player draws
// its particles around the object while it does.

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace engine {

class ParticleSystem final : public Component {
 public:
  bool play_on_awake = false;  ///< Starts playing when the object first wakes.
  bool loop = false;           ///< Plays until stopped; otherwise for `duration` seconds.
  float duration = 1.0f;       ///< Seconds of scaled time one play lasts (without loop).
  Color color{1, 1, 1, 1};     ///< Colour of the particles.
  float radius = 1.0f;         ///< How far the particles fly from the object (object units).
  int sorting_order = 0;       ///< Its renderer's sorting order: higher draws on top.

  void awake() override;

  /// Starts (or restarts) a play from its beginning.
  void play();
  /// Stops the play; the particles are gone at once.
  void stop();
  /// True from play() until stop(), or until `duration` has passed for a system without loop.
  bool is_playing() const;
  /// Scaled seconds since the play started (0 when not playing).
  float playing_time() const;
  /// How many times a play was started.
  int plays() const { return plays_; }

 private:
  bool playing_ = false;
  double started_ = 0;
  int plays_ = 0;
};

}  // namespace engine
