#pragma once
// The ad test panel: buttons that drive the ad manager, and counters of rewarded successes
// and failures.
//
// Its ShowRewardedAd button makes a whole offer on its own: the panel has no permission or
// check-internet popup, so a ready ad is shown at once, and RewardSuccessfull and
// RewardFailed are the offer's two actions (each counts and shows its number).

#include "platform/component.hpp"

namespace engine {
class TextLabel;
template <class T>
class Fields;
}  // namespace engine

class AdsCallingScript final : public engine::Component {
 public:
  int success = 0;
  int fails = 0;
  engine::TextLabel* successCount = nullptr;
  engine::TextLabel* failCOunt = nullptr;

  static void describe(engine::Fields<AdsCallingScript>& f);
  engine::OperationTable operations() const override;

  void InitializeAds();
  void ShowIntersitial();
  void ShowBanner();
  void HideBanner();
  void ShowRewardedAd();
  void RewardSuccessfull();
  void RewardFailed();
};
