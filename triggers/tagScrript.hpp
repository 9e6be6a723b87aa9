#pragma once
// First-time hint tags: the six tags grow in when a scene holding this starts for the first
// time on this installation, and shrink away a few seconds later.

#include "platform/component.hpp"

class tagScrript final : public engine::Component {
 public:
  void start() override;
  void update() override;
  /// Starts the tags' shrink (a tween completion callback of each grow).
  void hidetags();

  engine::OperationTable operations() const override;
};
