#pragma once
// The ad manager. It survives scene loads; a copy in a later scene destroys itself.
// It fronts the ads SDK for a top banner, interstitials taken in turn from InterstitialIds,
// and rewarded videos, and asks for non-personalised ads until the player consents
// ("ConsentSet" = 1).
//
// An empty InterstitialIds list makes no interstitial at all: the rotation has nothing to
// take, so every load of one writes a warning and returns (the counter is left alone).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/action.hpp"
#include "platform/ads.hpp"
#include "platform/component.hpp"
#include "platform/routine.hpp"

namespace engine {
template <class T>
class Fields;
}

enum class BannerStatus : std::int32_t { Show = 0, Hide = 1 };

class MobAdsNetwork final : public engine::Component {
 public:
  BannerStatus statusOfBanner = BannerStatus::Show;
  std::string BannerID = "ca-app-pub-3940256099942544/6300978111";
  std::string RewardedVideoId = "ca-app-pub-3940256099942544/5224354917";
  std::string PackageName;
  std::vector<std::string> InterstitialIds;
  int interstitialCounter = -1;
  static std::shared_ptr<engine::ads::BannerView> bannerView;
  static std::shared_ptr<engine::ads::InterstitialAd> interstitial;
  static std::shared_ptr<engine::ads::RewardedAd> rewardedAd;
  bool initialized = false;
  bool initializedCalled = false;
  bool bannerUsed = true;
  bool intersitialUsed = true;
  bool rewardedAdUsed = true;
  /// The surviving instance; callers test it before use.
  static MobAdsNetwork* instance;
  engine::Action successAction;
  engine::Action failAction;

  static void describe(engine::Fields<MobAdsNetwork>& f);
  engine::OperationTable operations() const override;

  void awake() override;
  void start() override;
  void on_destroy() override;

  // Start-up, consent and banner.
  void InitializeAds();
  /// Starts the retry routine (5 s of real time).
  void InitializeWithTimeDelay();
  engine::ads::AdRequest CreateAdRequest();
  void loadBanner();
  void showBanner();
  void HideBanner();
  void HandleAdLoaded(engine::ads::Ad& sender, const engine::ads::AdEventArgs& args);
  void HandleAdFailedToLoad(engine::ads::Ad& sender, const engine::ads::AdErrorEventArgs& args);
  void HandleAdOpened(engine::ads::Ad& sender, const engine::ads::AdEventArgs& args);
  void HandleAdClosed(engine::ads::Ad& sender, const engine::ads::AdEventArgs& args);
  void HandleAdLeftApplication(engine::ads::Ad& sender, const engine::ads::AdEventArgs& args);
  void RateUs();

  // Interstitial rotation.
  void LoadInterstitial(int id);
  void LoadInterstitial();
  void ShowInterstitial();
  void HandleInterstitialLoaded(engine::ads::Ad& sender, const engine::ads::AdEventArgs& args);
  void HandleInterstitialFailedToLoad(engine::ads::Ad& sender,
                                      const engine::ads::AdErrorEventArgs& args);
  void HandleInterstitialOpened(engine::ads::Ad& sender, const engine::ads::AdEventArgs& args);
  void HandleInterstitialClosed(engine::ads::Ad& sender, const engine::ads::AdEventArgs& args);
  void HandleInterstitialLeftApplication(engine::ads::Ad& sender,
                                         const engine::ads::AdEventArgs& args);

  // Rewarded ads.
  void CreateAndLoadRewardedAd();
  /// Keeps the two actions for the offer; shows `permissionPopup` when an ad is ready, else
  /// `CheckInternet` and runs `Fail`. Either popup may be null (not shown).
  void ShowRewardedAd(engine::Action Success, engine::Action Fail,
                      engine::GameObject* CheckInternet, engine::GameObject* permissionPopup);
  void ShowRewardedVideo();
  void ShowRewardedVideoSelection();
  void RemoveRewardedEvents();
  void HandleRewardedAdLoaded(engine::ads::Ad& sender, const engine::ads::AdEventArgs& args);
  void HandleRewardedAdFailedToLoad(engine::ads::Ad& sender,
                                    const engine::ads::AdErrorEventArgs& args);
  void HandleRewardedAdOpening(engine::ads::Ad& sender, const engine::ads::AdEventArgs& args);
  void HandleRewardedAdFailedToShow(engine::ads::Ad& sender,
                                    const engine::ads::AdErrorEventArgs& args);
  void HandleRewardedAdClosed(engine::ads::Ad& sender, const engine::ads::AdEventArgs& args);
  void OnSuccess(engine::ads::Ad& sender, const engine::ads::Reward& reward);

  /// ShowInterstitial calls so far (what the game asked for, shown or not).
  int interstitial_requests() const { return interstitial_requests_; }
  /// InitializeAds and showBanner calls so far.
  int initialize_requests() const { return initialize_requests_; }
  int banner_requests() const { return banner_requests_; }
  /// Drops the class-wide slots and the instance (tests, a fresh engine).
  static void reset_class_state();

 private:
  engine::Routine InitializeWithTimeDelayRoutine();
  void InitializationComplete();
  void ApplyShow();
  void ApplyHide();
  engine::ads::AdsSdk& sdk();
  int interstitial_requests_ = 0;
  int initialize_requests_ = 0;
  int banner_requests_ = 0;
  std::uint64_t rewarded_serial_ = 0;  // the ad whose reward last ran
};
