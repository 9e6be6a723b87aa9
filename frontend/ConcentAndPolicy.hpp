#pragma once
// The consent panel: asks on every start, until the player has answered once, for consent
// to personalised advertising. The answer ("ConsentSet" = 1 or 0) is stored before the ad
// manager is initialised, because the ad manager reads it itself.

#include "platform/component.hpp"

namespace engine {
class GameObject;
template <class T>
class Fields;
}  // namespace engine

class ConcentAndPolicy final : public engine::Component {
 public:
  engine::GameObject* consentPanel = nullptr;
  engine::GameObject* privacyPanel = nullptr;

  static void describe(engine::Fields<ConcentAndPolicy>& f);
  engine::OperationTable operations() const override;

  void start() override;

  void Accept();
  void Decline();
  void ShowPrivacy();
  void PrivacyOkay();
};
