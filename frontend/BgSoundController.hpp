#pragma once
// Keeps the holder of a background sound set up in the scene alive across scene
// loads, with a single instance; a copy in a later scene destroys itself.

#include "platform/component.hpp"

class BgSoundController final : public engine::Component {
 public:
  /// The surviving instance, or null.
  static BgSoundController* instance;
  static BgSoundController* Instance() { return instance; }

  void awake() override;
  void on_destroy() override;
};
