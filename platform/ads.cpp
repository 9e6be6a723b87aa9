/*
 * Simulates an ads SDK on a clock that the caller moves. A change of an ad's state happens and is
 * recorded at once, while the event that reports it is only queued, so code polling the state can
 * see the change before a handler hears of it. advance() counts down initialisation, loads and
 * videos and queues their results; deliver() hands out what is due, so it has to follow advance()
 * for results to arrive in the same frame. busy_ keeps loading and showing ads alive, a queued
 * event keeps its own ad alive, and made_ holds weak references for detaching owners and for
 * shutdown.
 */
#include "platform/ads.hpp"

#include <algorithm>

namespace engine::ads {

std::string_view format_name(AdFormat format) {
  switch (format) {
    case AdFormat::Banner:
      return "banner";
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
  }
  return "unknown";
}

// The match is exact and case-sensitive: "banner" parses, "Banner" gives none. A new format has to
// join this list as well as format_name.
std::optional<AdFormat> parse_format(std::string_view name) {
  for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded}) {
    if (format_name(f) == name) return f;
  }
  return std::nullopt;
}

std::string_view state_name(AdState state) {
  switch (state) {
    case AdState::Created:
      return "created";
    case AdState::Loading:
      return "loading";
    case AdState::Loaded:
      return "loaded";
    case AdState::Failed:
      return "failed";
    case AdState::Showing:
      return "showing";
    case AdState::Closed:
      return "closed";
    case AdState::Destroyed:
      return "destroyed";
  }
  return "unknown";
}

std::optional<std::string> AdRequest::extra(std::string_view key) const {
  // The first match wins: a key added twice, with "0" and then "1", reads back as "0".
  for (const auto& [k, v] : extras) {
    if (k == key) return v;
  }
  return std::nullopt;
}

AdRequestBuilder& AdRequestBuilder::add_keyword(std::string keyword) {
  request_.keywords.push_back(std::move(keyword));
  return *this;
}

AdRequestBuilder& AdRequestBuilder::add_extra(std::string key, std::string value) {
  request_.extras.emplace_back(std::move(key), std::move(value));
  return *this;
}

AdRequest AdRequestBuilder::build() {
  // The builder keeps its request, so a second build() returns the same contents again and is
  // recorded as another request.
  sdk_->requests_.push(request_);
  return request_;
}

// ---- ads -----------------------------------------------------------------------------------

void Ad::load(const AdRequest&) {
  // A loaded, failed or closed ad may load again. The request has no influence on the outcome,
  // which comes from the format's script.
  if (!sdk_ || state_ == AdState::Loading || state_ == AdState::Showing ||
      state_ == AdState::Destroyed) {
    return;
  }
  sdk_->start_load(*this);
}

void Ad::destroy() {
  // Makes a repeated destroy harmless, so "destroyed" is counted once per ad. Events already
  // queued for the ad are dropped in deliver().
  if (state_ == AdState::Destroyed) return;
  state_ = AdState::Destroyed;
  if (sdk_) sdk_->record(*this, "destroyed");
}

// Covers the events every format shares. The overrides call this and then clear their own, so an
// event added to a class must be added to its detach_owner too, or a departed owner could still be
// called.
void Ad::detach_owner(const void* owner) {
  on_ad_loaded.detach_owner(owner);
  on_ad_failed_to_load.detach_owner(owner);
  on_ad_opening.detach_owner(owner);
  on_ad_closed.detach_owner(owner);
}

void BannerView::detach_owner(const void* owner) {
  Ad::detach_owner(owner);
  on_ad_leaving_application.detach_owner(owner);
}

void InterstitialAd::detach_owner(const void* owner) {
  Ad::detach_owner(owner);
  on_ad_leaving_application.detach_owner(owner);
}

void RewardedAd::detach_owner(const void* owner) {
  Ad::detach_owner(owner);
  on_ad_failed_to_show.detach_owner(owner);
  on_user_earned_reward.detach_owner(owner);
}

bool Ad::open() {
  if (!sdk_ || state_ != AdState::Loaded) return false;
  sdk_->open(*this);
  return true;
}

void RewardedAd::show() {
  if (!sdk_ || state() != AdState::Loaded) return;
  sdk_->show_rewarded(*this);
}

// ---- the SDK -------------------------------------------------------------------------------

namespace {
void raise_reward(Ad& a, const std::string&) {
  // The cast holds because earn() and close() queue this for rewarded ads only.
  static_cast<RewardedAd&>(a).on_user_earned_reward.raise(a, Reward{"Reward", 1});
}
}  // namespace

AdsSdk::AdsSdk(std::function<bool()> online) : online_(std::move(online)) {
  // Room for the callbacks of a session, so that an ad shown in play allocates nothing.
  queue_.reserve(64);
  due_.reserve(64);
  busy_.reserve(16);
  script(AdFormat::Banner).load_seconds = 1.0;
  script(AdFormat::Interstitial).load_seconds = 2.0;
  script(AdFormat::Rewarded).load_seconds = 3.0;
}

AdsSdk::~AdsSdk() {
  // The game may hold ads longer than the SDK lives. With sdk_ null, their load and show do
  // nothing and destroy only changes the state.
  for (auto& weak : made_) {
    if (auto ad = weak.lock()) ad->sdk_ = nullptr;
  }
}

void AdsSdk::initialize(std::function<void(const InitializationStatus&)> done) {
  ++initialize_calls_;
  // The wait is copied now, so a later change of init_seconds leaves calls already under way
  // alone.
  init_calls_.push_back({init_seconds, std::move(done)});
}

std::shared_ptr<BannerView> AdsSdk::create_banner(std::string unit_id, AdSize size,
                                                  AdPosition position) {
  std::shared_ptr<BannerView> ad(
      new BannerView(*this, std::move(unit_id), size, position, next_serial_++));
  ad->recorded_unit_ = recorded_unit(ad->unit_id_);
  // Forgets ads that nobody holds any more, so the list does not grow with every ad ever made.
  std::erase_if(made_, [](const auto& w) { return w.expired(); });
  made_.push_back(ad);
  return ad;
}

std::shared_ptr<InterstitialAd> AdsSdk::create_interstitial(std::string unit_id) {
  std::shared_ptr<InterstitialAd> ad(new InterstitialAd(*this, std::move(unit_id), next_serial_++));
  ad->recorded_unit_ = recorded_unit(ad->unit_id_);
  std::erase_if(made_, [](const auto& w) { return w.expired(); });
  made_.push_back(ad);
  return ad;
}

std::shared_ptr<RewardedAd> AdsSdk::create_rewarded(std::string unit_id) {
  std::shared_ptr<RewardedAd> ad(new RewardedAd(*this, std::move(unit_id), next_serial_++));
  ad->recorded_unit_ = recorded_unit(ad->unit_id_);
  std::erase_if(made_, [](const auto& w) { return w.expired(); });
  made_.push_back(ad);
  return ad;
}

void AdsSdk::detach_owner(const void* owner) {
  for (auto& weak : made_) {
    if (auto ad = weak.lock()) ad->detach_owner(owner);
  }
}

std::string_view AdsSdk::recorded_unit(const std::string& unit_id) {
  for (const std::string& u : unit_ids_) {
    if (u == unit_id) return u;
  }
  // Records and map keys are views into this deque. Adding at its end never moves the existing
  // strings, which a vector could do.
  const std::string_view unit = unit_ids_.emplace_back(unit_id);
  // Every count a unit can have exists from its first ad on, so recording one allocates nothing.
  for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded}) {
    for (std::string_view what : kRecordWhats) counts_.try_emplace({f, what, unit}, 0);
  }
  return unit;
}

void AdsSdk::record(const Ad& ad, std::string_view what) {
  ++counts_[{ad.format(), what, ad.recorded_unit_}];
  if (what == "shown") last_shown_[static_cast<std::size_t>(ad.format())] = ad.recorded_unit_;
  records_.push({ad.format(), ad.recorded_unit_, ad.serial(), what});
}

void AdsSdk::keep(const std::shared_ptr<Ad>& ad) {
  // An ad closed and loaded again before the next advance() is still listed. A second entry would
  // run its time down twice as fast.
  if (std::find(busy_.begin(), busy_.end(), ad) == busy_.end()) busy_.push_back(ad);
}

void AdsSdk::post(Pending p) {
  p.due = now_ + callback_delay;
  if (deliver_twice) {
    Pending copy = p;
    // The copy takes the lower number, say 7, and the original 8, so the two are handed out in
    // that order at the same due time.
    copy.seq = next_seq_++;
    queue_.push_back(std::move(copy));
  }
  p.seq = next_seq_++;
  queue_.push_back(std::move(p));
}

void AdsSdk::post(std::string_view what, std::function<void()> call) {
  Pending p;
  p.what = what;
  p.call = std::move(call);
  post(std::move(p));
}

void AdsSdk::post_event(Ad& ad, std::string_view what, Raise raise, std::string message) {
  Pending p;
  p.what = what;
  p.ad = ad.shared_from_this();
  p.raise = raise;
  p.message = std::move(message);
  post(std::move(p));
}

void AdsSdk::start_load(Ad& ad) {
  const AdsScript& s = script(ad.format());
  // The outcome is settled here: losing the network or changing the script during the load no
  // longer affects it. Without an online_ function the network counts as reachable.
  bool online = !online_ || online_();
  ad.state_ = AdState::Loading;
  ad.load_left_ = s.load_seconds;
  ad.load_fills_ = online && s.fill;
  ad.load_message_ = online ? s.fail_message : "Network error";
  record(ad, "load");
  keep(ad.shared_from_this());
}

void AdsSdk::end_load(Ad& ad) {
  if (ad.load_fills_) {
    ad.state_ = AdState::Loaded;
    record(ad, "loaded");
    post_event(ad, "loaded", [](Ad& a, const std::string&) { a.on_ad_loaded.raise(a, {}); });
  } else {
    ad.state_ = AdState::Failed;
    record(ad, "failed");
    post_event(
        ad, "failed to load",
        [](Ad& a, const std::string& message) { a.on_ad_failed_to_load.raise(a, AdErrorEventArgs{message}); },
        ad.load_message_);
  }
}

void AdsSdk::open(Ad& ad) {
  ad.state_ = AdState::Showing;
  record(ad, "shown");
  keep(ad.shared_from_this());
  post_event(ad, "opening", [](Ad& a, const std::string&) { a.on_ad_opening.raise(a, {}); });
}

void AdsSdk::show_rewarded(RewardedAd& ad) {
  const AdsScript& s = script(AdFormat::Rewarded);
  // Read at show time, unlike the load outcome. A failed show uses up the ad, which must load
  // again before another try.
  if (s.show_fails) {
    ad.state_ = AdState::Failed;
    record(ad, "show failed");
    post_event(
        ad, "failed to show",
        [](Ad& a, const std::string& message) {
          static_cast<RewardedAd&>(a).on_ad_failed_to_show.raise(a, AdErrorEventArgs{message});
        },
        s.show_fail_message);
    return;
  }
  // Reset on every show, since the same ad can be loaded and shown again with an earned reward
  // left from last time.
  ad.video_left_ = s.video_seconds;
  ad.reward_earned_ = false;
  open(ad);
}

void AdsSdk::advance(double real_seconds) {
  // The clock moves first, so callbacks queued below are stamped with the new time. A load ending
  // at 2.0 with a delay of 0.5 is handed out from 2.5 on.
  now_ += real_seconds;
  for (auto it = init_calls_.begin(); it != init_calls_.end();) {
    it->left -= real_seconds;
    if (it->left > 0) {
      ++it;
      continue;
    }
    initialized_ = true;
    post("initialization complete", [done = std::move(it->done)] {
      if (done) done(InitializationStatus{});
    });
    it = init_calls_.erase(it);
  }
  // Ending a load or a video only queues callbacks: the list does not change in the walk.
  for (std::size_t i = 0; i < busy_.size(); ++i) {
    Ad* ad = busy_[i].get();
    if (ad->state_ == AdState::Loading) {
      // A load time of kNever is infinite and stays so after any subtraction, so that load never
      // ends.
      ad->load_left_ -= real_seconds;
      if (ad->load_left_ <= 0) end_load(*ad);
    } else if (ad->state_ == AdState::Showing && ad->format_ == AdFormat::Rewarded &&
               !ad->reward_earned_) {
      ad->video_left_ -= real_seconds;
      if (ad->video_left_ <= 0) earn(static_cast<RewardedAd&>(*ad));
    }
  }
  std::erase_if(busy_, [](const auto& ad) {
    return ad->state_ != AdState::Loading && ad->state_ != AdState::Showing;
  });
}

bool AdsSdk::finish_video() {
  auto* ad = static_cast<RewardedAd*>(showing(AdFormat::Rewarded));
  if (!ad) return false;
  // A video that has already run out keeps showing until it is closed; this still returns true
  // then, without a second reward.
  if (!ad->reward_earned_) earn(*ad);
  return true;
}

void AdsSdk::earn(RewardedAd& ad) {
  ad.video_left_ = 0;
  ad.reward_earned_ = true;
  record(ad, "reward");
  // When the reward comes after the close, close() queues it instead.
  if (!reward_after_close) {
    post_event(ad, "earned reward", &raise_reward);
  }
}

bool AdsSdk::close(AdFormat format) {
  Ad* ad = showing(format);
  if (!ad) return false;
  ad->state_ = AdState::Closed;
  record(*ad, "closed");
  post_event(*ad, "closed", [](Ad& a, const std::string&) { a.on_ad_closed.raise(a, {}); });
  // Queued after "closed", so its higher sequence number puts it second. Closing before the video
  // has run out earns nothing.
  if (format == AdFormat::Rewarded && ad->reward_earned_ && reward_after_close) {
    post_event(*ad, "earned reward", &raise_reward);
  }
  return true;
}

Ad* AdsSdk::showing(AdFormat format) const {
  for (const auto& ad : busy_) {
    if (ad->format_ == format && ad->state_ == AdState::Showing) return ad.get();
  }
  return nullptr;
}

BannerView* AdsSdk::visible_banner() const {
  // Newest first, so the latest of several visible banners is returned. The plain pointer is good
  // only while someone else holds the ad.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
    auto ad = it->lock();
    if (ad && ad->format_ == AdFormat::Banner && static_cast<BannerView&>(*ad).visible()) {
      return static_cast<BannerView*>(ad.get());
    }
  }
  return nullptr;
}

void AdsSdk::deliver() {
  // Only what is due and was queued before this call: a callback that raises another (a show
  // from a loaded handler) is handed out in a later frame, as from a real SDK's thread.
  std::vector<Pending> due = std::move(due_);
  // The vector is taken from due_ and given back at the end, so its capacity serves every frame.
  due.clear();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < queue_.size(); ++i) {
    if (queue_[i].due <= now_) {
      // Entries not yet due slide down in order. With due, later, due, later, the entries at 1 and
      // 3 move to 0 and 1, and the erase below cuts the queue to two.
      due.push_back(std::move(queue_[i]));
    } else if (kept++ != i) {
      queue_[kept - 1] = std::move(queue_[i]);
    }
  }
  queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(kept), queue_.end());
  // The order is total (seq breaks ties), so a plain sort gives what a stable one would; and
  // libstdc++ 12's stable_sort uses get_temporary_buffer, which clang-19 flags as deprecated.
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.due < b.due || (a.due == b.due && a.seq < b.seq);
  });
  for (Pending& p : due) {
    // An event's description is its ad's format and what happened: "interstitial opening".
    char text[64];
    std::string_view what = p.what;
    if (p.ad) {
      const std::string_view format = format_name(p.ad->format());
      // Cuts the description to the 64-byte buffer.
      const std::size_t n = std::min(format.size() + 1 + p.what.size(), sizeof text);
      std::copy(format.begin(), format.end(), text);
      text[format.size()] = ' ';
      std::copy_n(p.what.begin(), n - format.size() - 1, text + format.size() + 1);
      what = {text, n};
    }
    // Refers to the loop's entry, so the dispatcher has to call it before returning.
    auto run = [&p] {
      if (!p.ad) {
        // The state is checked at the moment of the call, so a handler that destroys the ad also
        // silences its events later in this same batch.
        p.call();
      } else if (p.ad->state_ != AdState::Destroyed) {
        p.raise(*p.ad, p.message);
      }
    };
    if (dispatcher_) {
      dispatcher_(what, run);
    } else {
      run();
    }
  }
  due.clear();
  due_ = std::move(due);
}

int AdsSdk::count(AdFormat format, std::string_view what, std::string_view unit_id) const {
  int n = 0;
  for (const auto& [key, times] : counts_) {
    const auto& [f, w, unit] = key;
    // An empty unit_id adds up the counts of all units.
    if (f == format && w == what && (unit_id.empty() || unit == unit_id)) n += times;
  }
  return n;
}

std::string AdsSdk::last_shown(AdFormat format) const {
  return std::string(last_shown_[static_cast<std::size_t>(format)]);
}

}  // namespace engine::ads
