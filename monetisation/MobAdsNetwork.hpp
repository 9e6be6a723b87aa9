#pragma once
// The ad manager, as a shell: the single surviving instance and the operations that the
// main menu and the name entry call, which only count what was asked. The ads SDK itself
// (initialisation, banner, interstitial rotation, rewarded videos) replaces this class.

#include "platform/component.hpp"

class MobAdsNetwork : public engine::Component {
 public:
  /// The surviving instance; callers test it before use.
  static MobAdsNetwork* instance;

  /// Set when the ads SDK has finished initialising; never cleared.
  bool initialized = false;

  void awake() override;
  void on_destroy() override;

  /// Initialises the ads SDK once (shell: counts the request).
  void InitializeAds();
  /// Wants the banner shown (shell: counts the request).
  void showBanner();
  /// Shows the current interstitial if it is loaded, else requests the next one.
  void ShowInterstitial();

  int interstitial_requests() const { return interstitial_requests_; }
  int initialize_requests() const { return initialize_requests_; }
  int banner_requests() const { return banner_requests_; }

 private:
  int interstitial_requests_ = 0;
  int initialize_requests_ = 0;
  int banner_requests_ = 0;
};
