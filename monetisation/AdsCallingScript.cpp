/*
 * Forwards button presses to the ad manager through MobAdsNetwork::instance and turns the outcome
 * of a rewarded offer into two counts, each with its label. A rewarded offer goes out with two
 * actions on this component; the manager runs the matching one when the ad pays out or fails,
 * which raises the count and rewrites its label.
 */
#include "monetisation/AdsCallingScript.hpp"

#include <string>

#include "monetisation/MobAdsNetwork.hpp"
#include "platform/action.hpp"
#include "platform/errors.hpp"
#include "platform/registry.hpp"
#include "platform/text_label.hpp"

void AdsCallingScript::describe(engine::Fields<AdsCallingScript>& f) {
  f.field("success", &AdsCallingScript::success)
      .field("fails", &AdsCallingScript::fails)
      .field("successCount", &AdsCallingScript::successCount)
      .field("failCOunt", &AdsCallingScript::failCOunt);
}

engine::OperationTable AdsCallingScript::operations() const {
  static constexpr engine::Operation ops[] = {
      ENGINE_OP(AdsCallingScript, InitializeAds),  ENGINE_OP(AdsCallingScript, ShowIntersitial),
      ENGINE_OP(AdsCallingScript, ShowBanner),     ENGINE_OP(AdsCallingScript, HideBanner),
      ENGINE_OP(AdsCallingScript, ShowRewardedAd), ENGINE_OP(AdsCallingScript, RewardSuccessfull),
      ENGINE_OP(AdsCallingScript, RewardFailed),
  };
  return ops;
}

void AdsCallingScript::InitializeAds() {
  // Without a manager the request is dropped, but both labels are still set to 0.
  if (MobAdsNetwork::instance) MobAdsNetwork::instance->InitializeAds();
  // Only the texts go back to 0: the next success shows the old count plus one.
  engine::must(successCount, "successCount").text = "0";
  engine::must(failCOunt, "failCOunt").text = "0";
}

void AdsCallingScript::ShowIntersitial() {
  if (MobAdsNetwork::instance) MobAdsNetwork::instance->ShowInterstitial();
}

void AdsCallingScript::ShowBanner() {
  if (MobAdsNetwork::instance) MobAdsNetwork::instance->showBanner();
}

void AdsCallingScript::HideBanner() {
  if (MobAdsNetwork::instance) MobAdsNetwork::instance->HideBanner();
}

void AdsCallingScript::ShowRewardedAd() {
  MobAdsNetwork* ads = MobAdsNetwork::instance;
  // Without a manager the offer ends here: neither action runs and neither count moves.
  if (!ads) return;
  // Must come before the show call below, because the manager runs the pair of actions it stored
  // last. With no ad ready, this call runs the fail action itself: fails goes from 0 to 1 and its
  // label reads "1". The actions refer to the methods by name, so renaming either method means
  // changing its string here.
  ads->ShowRewardedAd(engine::Action(*this, "RewardSuccessfull"),
                      engine::Action(*this, "RewardFailed"), nullptr, nullptr);
  ads->ShowRewardedVideo();  // does nothing when no ad is ready
}

void AdsCallingScript::RewardSuccessfull() {
  ++success;
  engine::must(successCount, "successCount").text = std::to_string(success);
}

void AdsCallingScript::RewardFailed() {
  ++fails;
  engine::must(failCOunt, "failCOunt").text = std::to_string(fails);
}
