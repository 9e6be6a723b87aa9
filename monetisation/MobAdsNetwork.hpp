#pragma once
// The ad manager. It survives scene loads; a copy in a later scene destroys itself.

#include "platform/component.hpp"

class MobAdsNetwork : public engine::Component {
 public:
  /// The surviving instance; callers test it before use.
  static MobAdsNetwork* instance;

  void awake() override;
  void on_destroy() override;

  /// Shows the current interstitial if it is loaded, else requests the next one.
  void ShowInterstitial();
  int interstitial_requests() const { return interstitial_requests_; }

 private:
  int interstitial_requests_ = 0;
};
