// The rewarded-video offer of the clock's last 30 seconds: the watch-video button, the
// permission, check-internet and reward panels, and 3 more minutes on the clock.
#include "gameplay/GameControllerParts.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "platform/action.hpp"
#include "platform/engine.hpp"
#include "platform/services.hpp"

using engine::GameObject;
using gamecontroller::show;

void GameController::WatchVideo() {
  show(PauseButton, "PauseButton", false);
  if (MobAdsNetwork::instance) {
    MobAdsNetwork::instance->ShowRewardedAd(engine::Action(*this, "RewardSuccessfull"),
                                            engine::Action(*this, "RewardFailed"), CheckInternet,
                                            PermissionForAd);
  }
  show(PermissionForAd, "PermissionForAd");
  holdTime();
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
  resumeAfterOffer();
}

void GameController::RewardSuccessfull() {
  show(PermissionForAd, "PermissionForAd", false);
  AdReward();
  // The reward panel holds the game until its OK. A reward reported late, under the pause
  // dialog, leaves the freezing to the pause.
  holdTime();
}

void GameController::AdReward() {
  GameManager::Instance().f_Munites += 3;
  show(youAreRewarded, "youAreRewarded");
  IsRewardedBtn = false;
  show(WatchVideoBtn, "WatchVideoBtn", false);
}

void GameController::RewardFailed() {
  show(CheckInternet, "CheckInternet");
  holdTime();
}

void GameController::Ok_CheckInternet() {
  show(PauseButton, "PauseButton");
  engine().services().listener.set_paused(false);
  // The offer ends here: the permission panel under it goes too.
  show(CheckInternet, "CheckInternet", false);
  show(PermissionForAd, "PermissionForAd", false);
  resumeAfterOffer();
}

void GameController::ok_RewardedPannel() {
  show(PauseButton, "PauseButton");
  engine().services().listener.set_paused(false);
  show(youAreRewarded, "youAreRewarded", false);
  resumeAfterOffer();
}

bool GameController::offerPanelUp() const {
  for (const GameObject* panel : {PermissionForAd, CheckInternet, youAreRewarded}) {
    if (panel && panel->active_self()) return true;
  }
  return false;
}

bool GameController::timeHeldElsewhere() const {
  // The pause dialog freezes the game itself once it is in; an ended level's dialog decides
  // its own time scale.
  return (PauseDialog && PauseDialog->active_self()) || levelEnded();
}

void GameController::holdTime() {
  if (!timeHeldElsewhere()) engine().time().time_scale = 0;
}

void GameController::resumeAfterOffer() {
  if (!offerPanelUp() && !timeHeldElsewhere()) engine().time().time_scale = 1;
}
