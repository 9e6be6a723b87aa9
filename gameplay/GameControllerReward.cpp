// The rewarded-video offer of the clock's last 30 seconds: the watch-video button, the
// permission, check-internet and reward panels, and 3 more minutes on the clock.
#include "gameplay/GameControllerParts.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "platform/action.hpp"
#include "platform/engine.hpp"
#include "platform/services.hpp"

using gamecontroller::show;

void GameController::WatchVideo() {
  show(PauseButton, "PauseButton", false);
  if (MobAdsNetwork::instance) {
    MobAdsNetwork::instance->ShowRewardedAd(engine::Action(*this, "RewardSuccessfull"),
                                            engine::Action(*this, "RewardFailed"), CheckInternet,
                                            PermissionForAd);
  }
  show(PermissionForAd, "PermissionForAd");
  engine().time().time_scale = 0;
}

void GameController::WatchVideo_yes() {
  if (!engine().services().network_reachable()) {
    show(CheckInternet, "CheckInternet");
    show(PermissionForAd, "PermissionForAd", false);
    return;
  }
  // The permission panel stays up until the reward arrives or the player declines.
  if (MobAdsNetwork::instance) MobAdsNetwork::instance->ShowRewardedVideo();
}

void GameController::WatchVideo_No() {
  show(PauseButton, "PauseButton");
  engine().services().listener.set_paused(false);
  show(PermissionForAd, "PermissionForAd", false);
  show(CheckInternet, "CheckInternet", false);
  engine().time().time_scale = 1;
}

void GameController::RewardSuccessfull() {
  // A reward reported late, after the player has closed the offer (and perhaps paused),
  // still counts but must not unfreeze a game that something else has frozen.
  bool offer_open = PermissionForAd && PermissionForAd->active_self();
  show(PermissionForAd, "PermissionForAd", false);
  AdReward();
  if (offer_open) engine().time().time_scale = 1;
}

void GameController::AdReward() {
  GameManager::Instance().f_Munites += 3;
  show(youAreRewarded, "youAreRewarded");
  IsRewardedBtn = false;
  show(WatchVideoBtn, "WatchVideoBtn", false);
}

void GameController::RewardFailed() {
  show(CheckInternet, "CheckInternet");
  engine().time().time_scale = 0;
}

void GameController::Ok_CheckInternet() {
  show(PauseButton, "PauseButton");
  engine().services().listener.set_paused(false);
  show(CheckInternet, "CheckInternet", false);
  engine().time().time_scale = 1;
}

void GameController::ok_RewardedPannel() {
  show(PauseButton, "PauseButton");
  engine().services().listener.set_paused(false);
  show(youAreRewarded, "youAreRewarded", false);
}
