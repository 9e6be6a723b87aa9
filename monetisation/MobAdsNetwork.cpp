#include "monetisation/MobAdsNetwork.hpp"

#include "platform/engine.hpp"

MobAdsNetwork* MobAdsNetwork::instance = nullptr;

void MobAdsNetwork::awake() {
  if (instance && instance != this) {
    engine().destroy_immediate(game_object());
    return;
  }
  instance = this;
  engine().dont_destroy_on_load(game_object());
}

void MobAdsNetwork::on_destroy() {
  if (instance == this) instance = nullptr;
}

void MobAdsNetwork::InitializeAds() { ++initialize_requests_; }

void MobAdsNetwork::showBanner() { ++banner_requests_; }

void MobAdsNetwork::ShowInterstitial() { ++interstitial_requests_; }
