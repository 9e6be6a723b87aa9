/*
 * Loads and shows one banner, one interstitial and one rewarded ad at a time, through a single
 * manager object kept across scene loads. Loading normally begins when InitializeAds completes,
 * which starts the ad kinds switched on in the fields; with no network the request is repeated
 * after a delay. SDK events come back into the handler methods, which log them and in several
 * cases load a successor. The ads are static members, while the flags, the rotation counter and
 * the pending reward actions belong to the instance.
 */
#include "monetisation/MobAdsNetwork.hpp"

#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/services.hpp"

using engine::ads::Ad;
using engine::ads::AdErrorEventArgs;
using engine::ads::AdEventArgs;

// Null until a manager awakes and again once it is destroyed, so callers have to check it before
// use.
MobAdsNetwork* MobAdsNetwork::instance = nullptr;
std::shared_ptr<engine::ads::BannerView> MobAdsNetwork::bannerView;
std::shared_ptr<engine::ads::InterstitialAd> MobAdsNetwork::interstitial;
std::shared_ptr<engine::ads::RewardedAd> MobAdsNetwork::rewardedAd;

void MobAdsNetwork::describe(engine::Fields<MobAdsNetwork>& f) {
  f.enumeration("statusOfBanner", &MobAdsNetwork::statusOfBanner,
                {{"Show", BannerStatus::Show}, {"Hide", BannerStatus::Hide}})
      .field("BannerID", &MobAdsNetwork::BannerID)
      .field("RewardedVideoId", &MobAdsNetwork::RewardedVideoId)
      .field("PackageName", &MobAdsNetwork::PackageName)
      .field("InterstitialIds", &MobAdsNetwork::InterstitialIds)
      .field("interstitialCounter", &MobAdsNetwork::interstitialCounter)
      .field("initialized", &MobAdsNetwork::initialized)
      .field("initializedCalled", &MobAdsNetwork::initializedCalled)
      .field("bannerUsed", &MobAdsNetwork::bannerUsed)
      .field("intersitialUsed", &MobAdsNetwork::intersitialUsed)
      .field("rewardedAdUsed", &MobAdsNetwork::rewardedAdUsed);
}

engine::OperationTable MobAdsNetwork::operations() const {
  static constexpr engine::Operation ops[] = {
      ENGINE_OP(MobAdsNetwork, InitializeAds),
      ENGINE_OP(MobAdsNetwork, InitializeWithTimeDelay),
      ENGINE_OP(MobAdsNetwork, loadBanner),
      ENGINE_OP(MobAdsNetwork, showBanner),
      ENGINE_OP(MobAdsNetwork, HideBanner),
      ENGINE_OP(MobAdsNetwork, RateUs),
      // By name alone the advancing form; a binding's argument picks the entry.
      {"LoadInterstitial",
       &engine::detail::call_member<static_cast<void (MobAdsNetwork::*)()>(
           &MobAdsNetwork::LoadInterstitial)>,
       &engine::detail::call_member_with<static_cast<void (MobAdsNetwork::*)(int)>(
           &MobAdsNetwork::LoadInterstitial)>},
      ENGINE_OP(MobAdsNetwork, ShowInterstitial),
      ENGINE_OP(MobAdsNetwork, CreateAndLoadRewardedAd),
      ENGINE_OP(MobAdsNetwork, ShowRewardedVideo),
      ENGINE_OP(MobAdsNetwork, ShowRewardedVideoSelection),
      ENGINE_OP(MobAdsNetwork, RemoveRewardedEvents),
  };
  return ops;
}

engine::ads::AdsSdk& MobAdsNetwork::sdk() { return engine().services().ads; }

void MobAdsNetwork::reset_class_state() {
  // Static members outlive the component, so they are cleared by hand; otherwise instance would
  // dangle after the manager is gone.
  instance = nullptr;
  bannerView.reset();
  interstitial.reset();
  rewardedAd.reset();
}

// ---- start-up, consent and banner ----------------------------------------------------------

void MobAdsNetwork::awake() {
  // A second manager, such as one in a scene loaded again, removes its own game object, and the
  // first stays in place with its ads and counters.
  if (instance && instance != this) {
    engine().destroy_immediate(game_object());
    return;
  }
  instance = this;
  engine().dont_destroy_on_load(game_object());
}

void MobAdsNetwork::start() {
  // start only reports the package name and loads nothing; initialization waits for a call to
  // InitializeAds.
  if (instance && instance->initialized) return;
  if (PackageName.empty()) {
    engine().log().error("Enter a valid package name in inspector view!");
  } else {
    engine().log().info("Package Name IS :" + PackageName);
  }
}

void MobAdsNetwork::on_destroy() {
  // A duplicate is not the instance, so its removal must leave the shared ads and the pointer
  // alone.
  if (instance != this) return;
  // The ads outlive no manager: nothing of theirs may call into this one any more.
  sdk().detach_owner(this);
  reset_class_state();
}

void MobAdsNetwork::InitializeAds() {
  // Counted before the early return, so the number includes requests made after initialization,
  // and also the call the delayed retry makes.
  ++initialize_requests_;
  if (initialized) return;
  engine::Engine& e = engine();
  if (e.services().network_reachable()) {
    // Consent is passed on before initialize, and only when a choice is stored. A stored value
    // other than 1 is passed as false.
    if (e.prefs().has_key("ConsentSet"))
      sdk().set_partner_consent(e.prefs().get_int("ConsentSet") == 1);
    // The completion may come after this manager has gone (the end of the run).
    sdk().initialize(
        [&e, self = this, order = creation_order()](const engine::ads::InitializationStatus&) {
          // self may already dangle, so it is dereferenced only after the engine confirms that
          // this pointer and creation order still belong to a live object.
          if (e.is_live(self, order)) self->InitializationComplete();
        });
    sdk().set_ios_app_pause_on_background(true);
    return;
  }
  InitializeWithTimeDelay();
}

void MobAdsNetwork::InitializationComplete() {
  // Set before the loads, because the banner's loaded handler shows or hides the banner only when
  // this flag is true.
  initialized = true;
  if (intersitialUsed) LoadInterstitial(0);
  if (bannerUsed) loadBanner();
  if (rewardedAdUsed) CreateAndLoadRewardedAd();
  // Matches the load of unit 0 above, so with two or more units the next advance goes to index 1.
  interstitialCounter = 0;
}

void MobAdsNetwork::InitializeWithTimeDelay() {
  engine().start_routine(*this, InitializeWithTimeDelayRoutine());
}

engine::Routine MobAdsNetwork::InitializeWithTimeDelayRoutine() {
  // A retry is already waiting, so this routine ends without starting another: three requests
  // during the wait still lead to one retry.
  if (initializedCalled) {
    co_await engine::wait_real_seconds(0);
    co_return;
  }
  initializedCalled = true;
  co_await engine::wait_real_seconds(5);
  // Must be cleared before the call. If the network is still down, InitializeAds starts this
  // routine again, and a flag left set would end it at once and stop the retries. As it is, an
  // attempt follows about every 5 seconds until the network is reachable.
  initializedCalled = false;
  InitializeAds();
}

engine::ads::AdRequest MobAdsNetwork::CreateAdRequest() {
  int consent = engine().prefs().get_int("ConsentSet", 0);
  engine::ads::AdRequestBuilder builder(sdk());
  builder.add_keyword("game");
  // Only a stored 1 counts as consent. The default 0 for a missing entry, like any other value,
  // adds npa=1, the Google Mobile Ads extra that asks for non-personalized ads.
  if (consent != 1) builder.add_extra("npa", "1");
  return builder.build();
}

void MobAdsNetwork::loadBanner() {
  // A reload replaces the banner: the old view is destroyed before the one pointer kept to it is
  // overwritten.
  if (bannerView) bannerView->destroy();
  bannerView =
      sdk().create_banner(BannerID, engine::ads::AdSize::SmartBanner, engine::ads::AdPosition::Top);
  // Handlers are attached before load, so that no event of this load goes unheard. HandleAdLoaded
  // matters most, as it applies the show or hide requested in the meantime.
  bannerView->on_ad_loaded.attach(*this, &MobAdsNetwork::HandleAdLoaded);
  bannerView->on_ad_failed_to_load.attach(*this, &MobAdsNetwork::HandleAdFailedToLoad);
  bannerView->on_ad_opening.attach(*this, &MobAdsNetwork::HandleAdOpened);
  bannerView->on_ad_closed.attach(*this, &MobAdsNetwork::HandleAdClosed);
  bannerView->on_ad_leaving_application.attach(*this, &MobAdsNetwork::HandleAdLeftApplication);
  bannerView->load(CreateAdRequest());
}

void MobAdsNetwork::showBanner() {
  ++banner_requests_;
  ApplyShow();
}

void MobAdsNetwork::ApplyShow() {
  // The wish is recorded first, because a banner still loading cannot appear yet; HandleAdLoaded
  // reads the status when the ad arrives. With no banner at all, a load begins and showing is left
  // to that handler.
  statusOfBanner = BannerStatus::Show;
  if (!bannerView) {
    loadBanner();
    return;
  }
  if (initialized) bannerView->show();
}

void MobAdsNetwork::HideBanner() { ApplyHide(); }

void MobAdsNetwork::ApplyHide() {
  statusOfBanner = BannerStatus::Hide;
  // The status above counts even when nothing can be hidden yet. If showBanner starts a load and
  // HideBanner follows before it finishes, HandleAdLoaded finds Hide and hides the banner on
  // arrival.
  if (initialized && bannerView) bannerView->hide();
}

void MobAdsNetwork::HandleAdLoaded(Ad&, const AdEventArgs&) {
  engine().log().info("HandleAdLoaded event received");
  // The same steps as HideBanner and showBanner; only callers' requests are counted.
  if (statusOfBanner == BannerStatus::Hide) {
    ApplyHide();
  } else {
    ApplyShow();
  }
}

void MobAdsNetwork::HandleAdFailedToLoad(Ad&, const AdErrorEventArgs& args) {
  engine().log().info("HandleFailedToReceiveAd event received with message: " + args.message);
}

void MobAdsNetwork::HandleAdOpened(Ad&, const AdEventArgs&) {
  engine().log().info("HandleAdOpened event received");
}

void MobAdsNetwork::HandleAdClosed(Ad&, const AdEventArgs&) {
  engine().log().info("HandleAdClosed event received");
}

void MobAdsNetwork::HandleAdLeftApplication(Ad&, const AdEventArgs&) {
  engine().log().info("HandleAdLeftApplication event received");
}

void MobAdsNetwork::RateUs() {
  engine::Services& s = engine().services();
  // The package name is appended with nothing in between, so the address must end exactly where
  // the name begins.
  s.open_url(s.store_details_address + PackageName);
}

// ---- interstitial rotation -----------------------------------------------------------------

void MobAdsNetwork::LoadInterstitial(int id) {
  // Index 0 is out of range for an empty list. Without the empty checks in the two overloads, they
  // would call each other without end.
  if (InterstitialIds.empty()) {
    engine().log().warning("MobAdsNetwork: no interstitial ad units in InterstitialIds");
    return;
  }
  // A negative id (a binding's argument) is out of range the same way as one past the end.
  if (id < 0 || static_cast<std::size_t>(id) >= InterstitialIds.size()) {
    // An id out of range falls back to the rotation, which brings its counter into range before
    // calling back here, so the detour ends after one round.
    LoadInterstitial();
    return;
  }
  // One interstitial is held at a time. This overload leaves interstitialCounter alone, so loading
  // a chosen valid id does not shift the rotation.
  if (interstitial) interstitial->destroy();
  interstitial = sdk().create_interstitial(InterstitialIds[static_cast<std::size_t>(id)]);
  interstitial->on_ad_loaded.attach(*this, &MobAdsNetwork::HandleInterstitialLoaded);
  interstitial->on_ad_failed_to_load.attach(*this, &MobAdsNetwork::HandleInterstitialFailedToLoad);
  interstitial->on_ad_opening.attach(*this, &MobAdsNetwork::HandleInterstitialOpened);
  interstitial->on_ad_closed.attach(*this, &MobAdsNetwork::HandleInterstitialClosed);
  interstitial->on_ad_leaving_application.attach(*this,
                                                 &MobAdsNetwork::HandleInterstitialLeftApplication);
  interstitial->load(CreateAdRequest());
}

void MobAdsNetwork::LoadInterstitial() {
  if (InterstitialIds.empty()) {
    engine().log().warning("MobAdsNetwork: no interstitial ad units in InterstitialIds");
    return;
  }
  ++interstitialCounter;
  // Past the last unit the rotation wraps to the first: with three units the counter runs 0, 1, 2,
  // 0. With a single unit it is 0 each time.
  if (interstitialCounter < 0 ||
      static_cast<std::size_t>(interstitialCounter) >= InterstitialIds.size()) {
    interstitialCounter = 0;
  }
  LoadInterstitial(interstitialCounter);
}

void MobAdsNetwork::ShowInterstitial() {
  ++interstitial_requests_;
  if (interstitial && interstitial->is_loaded()) {
    interstitial->show();
    return;
  }
  // A request that finds nothing ready is not queued. It only starts loading the next unit, in
  // place of the interstitial held so far, so that a later request can succeed.
  if (engine().services().network_reachable() && initialized) LoadInterstitial();
}

namespace {
// Mirrors the attach list in LoadInterstitial(int); a handler added there needs its detach here.
void detach_interstitial(MobAdsNetwork& m, engine::ads::InterstitialAd& ad) {
  ad.on_ad_loaded.detach(m, &MobAdsNetwork::HandleInterstitialLoaded);
  ad.on_ad_failed_to_load.detach(m, &MobAdsNetwork::HandleInterstitialFailedToLoad);
  ad.on_ad_opening.detach(m, &MobAdsNetwork::HandleInterstitialOpened);
  ad.on_ad_closed.detach(m, &MobAdsNetwork::HandleInterstitialClosed);
  ad.on_ad_leaving_application.detach(m, &MobAdsNetwork::HandleInterstitialLeftApplication);
}
}  // namespace

void MobAdsNetwork::HandleInterstitialLoaded(Ad&, const AdEventArgs&) {
  engine().log().info("HandleInterstitialLoaded event received");
}

void MobAdsNetwork::HandleInterstitialFailedToLoad(Ad&, const AdErrorEventArgs& args) {
  engine().log().info("HandleInterstitialFailedToLoad event received with message: " +
                      args.message);
  // Unlike closing, a failed load starts no new one here. The next ShowInterstitial finds no
  // loaded ad and moves on to the following unit, provided the network is reachable and the SDK is
  // initialized.
  if (interstitial) detach_interstitial(*this, *interstitial);
}

void MobAdsNetwork::HandleInterstitialOpened(Ad&, const AdEventArgs&) {
  engine().log().info("HandleInterstitialOpened event received");
}

void MobAdsNetwork::HandleInterstitialClosed(Ad&, const AdEventArgs&) {
  engine().log().info("HandleInterstitialClosed event received");
  // The handlers come off first, so that destroying the finished ad inside LoadInterstitial calls
  // none of them. The load then prepares the next unit for a later request.
  if (interstitial) detach_interstitial(*this, *interstitial);
  LoadInterstitial();
}

void MobAdsNetwork::HandleInterstitialLeftApplication(Ad&, const AdEventArgs&) {
  engine().log().info("HandleInterstitialLeftApplication event received");
}

// ---- rewarded ads --------------------------------------------------------------------------

void MobAdsNetwork::CreateAndLoadRewardedAd() {
  // The previous ad is dropped, not destroyed: it keeps its handlers and reports on.
  rewardedAd = sdk().create_rewarded(RewardedVideoId);
  // RemoveRewardedEvents must list the same six pairs of event and handler as are attached here.
  rewardedAd->on_ad_loaded.attach(*this, &MobAdsNetwork::HandleRewardedAdLoaded);
  rewardedAd->on_ad_failed_to_load.attach(*this, &MobAdsNetwork::HandleRewardedAdFailedToLoad);
  rewardedAd->on_ad_opening.attach(*this, &MobAdsNetwork::HandleRewardedAdOpening);
  rewardedAd->on_ad_failed_to_show.attach(*this, &MobAdsNetwork::HandleRewardedAdFailedToShow);
  rewardedAd->on_user_earned_reward.attach(*this, &MobAdsNetwork::OnSuccess);
  rewardedAd->on_ad_closed.attach(*this, &MobAdsNetwork::HandleRewardedAdClosed);
  rewardedAd->load(CreateAdRequest());
}

void MobAdsNetwork::ShowRewardedAd(engine::Action Success, engine::Action Fail,
                                   engine::GameObject* CheckInternet,
                                   engine::GameObject* permissionPopup) {
  // Stored before the readiness check, because both branches need them: an ad that is not ready
  // runs failAction below, while a ready one leaves the pair for OnSuccess or
  // HandleRewardedAdFailedToShow. A new offer replaces the pair of the previous one.
  successAction = std::move(Success);
  failAction = std::move(Fail);
  if (rewardedAd && rewardedAd->is_loaded()) {
    // The ad itself is not shown by this method; the popup or the caller has to go on to
    // ShowRewardedVideo.
    if (permissionPopup) permissionPopup->set_active(true);
    return;
  }
  // Read before the reload below, which fills rewardedAd and would make the answer true even if
  // there had been no ad.
  bool existed = rewardedAd != nullptr;
  if (engine().services().network_reachable() && initialized && rewardedAdUsed) {
    CreateAndLoadRewardedAd();
  }
  if (CheckInternet) CheckInternet->set_active(true);
  // This offer ends as failed even when a load has just begun; the new ad serves a later offer.
  failAction.run();
  if (existed) engine().log().info("Rewarded ad is not ready yet");
}

void MobAdsNetwork::ShowRewardedVideo() {
  if (rewardedAd && rewardedAd->is_loaded()) rewardedAd->show();
}

void MobAdsNetwork::ShowRewardedVideoSelection() { ShowRewardedVideo(); }

void MobAdsNetwork::RemoveRewardedEvents() {
  // Works on whichever ad rewardedAd holds now, so the handlers call it before
  // CreateAndLoadRewardedAd. In the other order it would strip the new ad of its handlers and
  // leave those of the old one attached.
  if (!rewardedAd) return;
  rewardedAd->on_ad_loaded.detach(*this, &MobAdsNetwork::HandleRewardedAdLoaded);
  rewardedAd->on_ad_failed_to_load.detach(*this, &MobAdsNetwork::HandleRewardedAdFailedToLoad);
  rewardedAd->on_ad_opening.detach(*this, &MobAdsNetwork::HandleRewardedAdOpening);
  rewardedAd->on_ad_failed_to_show.detach(*this, &MobAdsNetwork::HandleRewardedAdFailedToShow);
  rewardedAd->on_user_earned_reward.detach(*this, &MobAdsNetwork::OnSuccess);
  rewardedAd->on_ad_closed.detach(*this, &MobAdsNetwork::HandleRewardedAdClosed);
}

void MobAdsNetwork::HandleRewardedAdLoaded(Ad&, const AdEventArgs&) {
  engine().log().info("RewardedAdLoaded event received");
}

void MobAdsNetwork::HandleRewardedAdFailedToLoad(Ad&, const AdErrorEventArgs& args) {
  RemoveRewardedEvents();
  CreateAndLoadRewardedAd();
  engine().log().info("RewardedAdFailedToLoad event received with message: " + args.message);
}

void MobAdsNetwork::HandleRewardedAdOpening(Ad&, const AdEventArgs&) {
  engine().log().info("RewardedAdOpening event received");
}

void MobAdsNetwork::HandleRewardedAdFailedToShow(Ad&, const AdErrorEventArgs& args) {
  RemoveRewardedEvents();
  // A failed show ends the offer in the same way as an ad that was not ready, so the caller gets
  // its fail action in both cases.
  failAction.run();
  CreateAndLoadRewardedAd();
  engine().log().info("RewardedAdFailedToShow event received with message: " + args.message);
}

void MobAdsNetwork::HandleRewardedAdClosed(Ad&, const AdEventArgs&) {
  // Closing runs neither of the stored actions; it lets go of the finished ad and readies the
  // next.
  RemoveRewardedEvents();
  CreateAndLoadRewardedAd();
  engine().log().info("RewardedAdClosed event received");
}

void MobAdsNetwork::OnSuccess(Ad& sender, const engine::ads::Reward&) {
  // One view earns one reward, even when the SDK reports it twice.
  if (sender.serial() == rewarded_serial_) return;
  // Recorded before the action runs, so a repeat arriving during successAction is turned away too.
  // If the ad's serial is 7, the first report stores 7 and pays out, and the second finds 7 and
  // returns.
  rewarded_serial_ = sender.serial();
  successAction.run();
}
