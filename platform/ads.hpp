#pragma once
// The mobile ads SDK stand-in: initialisation, banner, interstitial and rewarded ads, the
// request builder and a partner network's consent flag, behaving the way a real SDK does.
// Loads take time and fill or fail with a message; shown ads open and stay up until closed;
// a rewarded video earns its reward when it has run to the end. The SDK works "on its own
// threads": nothing it reports runs at once. Every completion and event is queued and
// handed out on the main thread by the frame loop (Engine::step), after the routines.
//
// Headless runs script the outcomes (AdsScript, per format) and the player's part (close,
// earn now); the windowed player draws the shown ads and closes them from a button.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/tail.hpp"

namespace engine::ads {

enum class AdFormat : std::uint8_t { Banner, Interstitial, Rewarded };
inline constexpr std::size_t kFormatCount = 3;
/// "banner", "interstitial", "rewarded".
std::string_view format_name(AdFormat format);
std::optional<AdFormat> parse_format(std::string_view name);

/// One built ad request: keywords and extras in the order they were added.
struct AdRequest {
  std::vector<std::string> keywords;
  std::vector<std::pair<std::string, std::string>> extras;
  /// The value of extra `key`, or none.
  std::optional<std::string> extra(std::string_view key) const;
};

class AdsSdk;

/// Builds an AdRequest; every built request is recorded by the SDK for tests.
class AdRequestBuilder {
 public:
  explicit AdRequestBuilder(AdsSdk& sdk) : sdk_(&sdk) {}
  AdRequestBuilder& add_keyword(std::string keyword);
  AdRequestBuilder& add_extra(std::string key, std::string value);
  AdRequest build();

 private:
  AdsSdk* sdk_;
  AdRequest request_;
};

struct AdEventArgs {};
/// Failure to load or to show: the SDK's message.
struct AdErrorEventArgs {
  std::string message;
};
struct Reward {
  std::string type;
  double amount = 0;
};
/// The initialisation status handed to the completion callback (callers may ignore it).
struct InitializationStatus {
  bool complete = true;
};

class Ad;

/// One event of an ad: handlers attached by (owner, member function) and detached the same
/// way, the way a C# event takes `+=` and `-=`. Detaching a handler that is not attached
/// does nothing. The handler list is read when the event is delivered, not when it is raised.
template <class Args>
class AdEvent {
 public:
  template <class C>
  void attach(C& owner, void (C::*handler)(Ad& sender, const Args& args)) {
    entries_.push_back({&owner, key_of(handler), &call_member<C>});
  }
  /// Removes the last attachment of this owner's handler, if any.
  template <class C>
  void detach(C& owner, void (C::*handler)(Ad& sender, const Args& args)) {
    auto key = key_of(handler);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->owner == &owner && it->key == key) {
        entries_.erase(std::next(it).base());
        return;
      }
    }
  }
  /// Removes every handler of `owner` (an owner that goes away before its ads).
  void detach_owner(const void* owner) {
    std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; });
  }
  std::size_t handler_count() const { return entries_.size(); }
  /// Calls the handlers attached now, in attachment order, on a copy of the list (a handler
  /// may attach or detach). The few handlers of an event are copied on the stack.
  void raise(Ad& sender, const Args& args) const {
    constexpr std::size_t kOnStack = 8;
    if (entries_.size() > kOnStack) {
      auto copy = entries_;
      for (const Entry& e : copy) e.call(e.owner, e.key, sender, args);
      return;
    }
    std::array<Entry, kOnStack> copy;
    std::copy(entries_.begin(), entries_.end(), copy.begin());
    for (std::size_t i = 0, n = entries_.size(); i < n; ++i) {
      copy[i].call(copy[i].owner, copy[i].key, sender, args);
    }
  }

 private:
  using Key = std::array<unsigned char, 2 * sizeof(void*)>;
  template <class M>
  static Key key_of(M handler) {
    static_assert(sizeof(M) <= sizeof(Key));
    Key k{};
    std::memcpy(k.data(), &handler, sizeof(M));
    return k;
  }
  // The handler is kept as its bytes (the key) and called back through the owner's class.
  template <class C>
  static void call_member(const void* owner, const Key& key, Ad& sender, const Args& args) {
    void (C::*handler)(Ad&, const Args&);
    std::memcpy(&handler, key.data(), sizeof handler);
    (static_cast<C*>(const_cast<void*>(owner))->*handler)(sender, args);
  }
  struct Entry {
    const void* owner = nullptr;
    Key key{};
    void (*call)(const void* owner, const Key& key, Ad& sender, const Args& args) = nullptr;
  };
  std::vector<Entry> entries_;
};

enum class AdState : std::uint8_t { Created, Loading, Loaded, Failed, Showing, Closed, Destroyed };
std::string_view state_name(AdState state);

/// What every format shares. Ads are made by the SDK (AdsSdk::create_*) and shared: the
/// game's slot holds one, and the SDK holds it too while a load, a show or an event of it is
/// under way, so an ad the game has dropped still reports what it was doing.
class Ad : public std::enable_shared_from_this<Ad> {
 public:
  Ad(const Ad&) = delete;
  Ad& operator=(const Ad&) = delete;
  virtual ~Ad() = default;

  AdFormat format() const { return format_; }
  const std::string& unit_id() const { return unit_id_; }
  /// Creation number within the SDK, from 1.
  std::uint64_t serial() const { return serial_; }
  AdState state() const { return state_; }
  /// Loaded and not yet shown.
  bool is_loaded() const { return state_ == AdState::Loaded; }
  /// Starts loading with `request`; ignored while loading or showing and after destroy.
  void load(const AdRequest& request);
  /// Frees the ad in the SDK; it reports nothing after this.
  void destroy();
  /// Removes every handler of `owner` from every event of this ad.
  virtual void detach_owner(const void* owner);

  AdEvent<AdEventArgs> on_ad_loaded;
  AdEvent<AdErrorEventArgs> on_ad_failed_to_load;
  AdEvent<AdEventArgs> on_ad_opening;
  AdEvent<AdEventArgs> on_ad_closed;

 protected:
  Ad(AdsSdk& sdk, AdFormat format, std::string unit_id, std::uint64_t serial)
      : sdk_(&sdk), format_(format), unit_id_(std::move(unit_id)), serial_(serial) {}
  /// Shows a loaded full-screen ad; false when it is not loaded.
  bool open();

  friend class AdsSdk;
  AdsSdk* sdk_;  // null once the SDK has gone
  AdFormat format_;
  std::string unit_id_;
  std::string_view recorded_unit_;  // the same text, kept by the SDK for its records
  std::uint64_t serial_;
  AdState state_ = AdState::Created;
  double load_left_ = 0;  // real seconds until the load ends
  bool load_fills_ = true;
  std::string load_message_;
  double video_left_ = 0;  // rewarded: real seconds of video still to run
  bool reward_earned_ = false;
};

enum class AdSize : std::uint8_t { SmartBanner, Banner };
enum class AdPosition : std::uint8_t { Top, Bottom };

class BannerView : public Ad {
 public:
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  /// Shows the banner (once it has loaded) or hides it.
  void show() { wants_visible_ = true; }
  void hide() { wants_visible_ = false; }
  /// On screen: loaded, not hidden, not destroyed.
  bool visible() const { return state() == AdState::Loaded && wants_visible_; }
  void detach_owner(const void* owner) override;

  AdEvent<AdEventArgs> on_ad_leaving_application;

 private:
  friend class AdsSdk;
  BannerView(AdsSdk& sdk, std::string unit, AdSize size, AdPosition position, std::uint64_t serial)
      : Ad(sdk, AdFormat::Banner, std::move(unit), serial), size_(size), position_(position) {}
  AdSize size_;
  AdPosition position_;
  bool wants_visible_ = true;  // a real banner shows itself when it has loaded
};

class InterstitialAd : public Ad {
 public:
  /// Opens the ad full screen when it is loaded; otherwise nothing.
  void show() { open(); }
  void detach_owner(const void* owner) override;
  AdEvent<AdEventArgs> on_ad_leaving_application;

 private:
  friend class AdsSdk;
  InterstitialAd(AdsSdk& sdk, std::string unit, std::uint64_t serial)
      : Ad(sdk, AdFormat::Interstitial, std::move(unit), serial) {}
};

class RewardedAd : public Ad {
 public:
  /// Opens the video when it is loaded (or reports a failure to show, as scripted).
  void show();
  /// Real seconds of video still to run while it shows.
  double video_left() const { return video_left_; }
  bool reward_earned() const { return reward_earned_; }
  void detach_owner(const void* owner) override;

  AdEvent<AdErrorEventArgs> on_ad_failed_to_show;
  AdEvent<Reward> on_user_earned_reward;

 private:
  friend class AdsSdk;
  RewardedAd(AdsSdk& sdk, std::string unit, std::uint64_t serial)
      : Ad(sdk, AdFormat::Rewarded, std::move(unit), serial) {}
};

/// How loads and shows of one format turn out. Changes apply to loads started later.
struct AdsScript {
  static constexpr double kNever = std::numeric_limits<double>::infinity();
  /// Real seconds a load takes; kNever: the load never ends.
  double load_seconds = 1.0;
  bool fill = true;
  std::string fail_message = "No fill";
  /// Rewarded: show() fails with this message instead of opening.
  bool show_fails = false;
  std::string show_fail_message = "Ad failed to show";
  /// Rewarded: real seconds the video runs before the reward is earned.
  double video_seconds = 5.0;
};

/// What happened to ads, in order, for tests and the scenario runner. The texts live as long
/// as the SDK.
struct AdRecord {
  AdFormat format;
  std::string_view unit_id;
  std::uint64_t serial;
  std::string_view
      what;  // "load", "loaded", "failed", "shown", "closed", "reward", "destroyed", "show failed"
};

class AdsSdk {
 public:
  /// `online` tells whether the network is reachable (the device's reachability).
  explicit AdsSdk(std::function<bool()> online = {});
  AdsSdk(const AdsSdk&) = delete;
  AdsSdk& operator=(const AdsSdk&) = delete;
  ~AdsSdk();

  // What the game calls.
  /// Starts initialisation; `done` is queued when it completes (every call gets its own).
  void initialize(std::function<void(const InitializationStatus&)> done);
  bool initialized() const { return initialized_; }
  int initialize_calls() const { return initialize_calls_; }
  void set_ios_app_pause_on_background(bool pause) { ios_pause_on_background_ = pause; }
  bool ios_app_pause_on_background() const { return ios_pause_on_background_; }
  /// The partner network's mediation adapter: its GDPR consent flag.
  void set_partner_consent(bool consent) { partner_consent_ = consent; }
  /// The flag as last set, none when never set.
  std::optional<bool> partner_consent() const { return partner_consent_; }
  std::shared_ptr<BannerView> create_banner(std::string unit_id, AdSize size, AdPosition position);
  std::shared_ptr<InterstitialAd> create_interstitial(std::string unit_id);
  std::shared_ptr<RewardedAd> create_rewarded(std::string unit_id);
  /// Cuts `owner` (a component going away) off every ad's events, dropped ads included.
  void detach_owner(const void* owner);

  // The frame loop.
  /// Runs the SDK for `real_seconds` (loads, videos, initialisation) and queues what it reports.
  void advance(double real_seconds);
  /// Hands out the queued callbacks that are due, each through the dispatcher.
  void deliver();
  /// Every callback runs through this (the engine's guard); plain call when unset.
  void set_dispatcher(std::function<void(std::string_view what, const std::function<void()>&)> d) {
    dispatcher_ = std::move(d);
  }
  std::size_t queued() const { return queue_.size(); }

  // Scripting: the outcomes and the player's part.
  AdsScript& script(AdFormat format) { return scripts_[static_cast<std::size_t>(format)]; }
  double init_seconds = 0.5;
  /// Every callback is handed out this many real seconds after it is raised.
  double callback_delay = 0;
  /// Every callback is handed out twice (a misbehaving SDK).
  bool deliver_twice = false;
  /// Rewarded: the reward is reported after the close instead of before it.
  bool reward_after_close = false;
  /// The full-screen ad of `format` that is showing, or null.
  Ad* showing(AdFormat format) const;
  /// The banner on screen, or null.
  BannerView* visible_banner() const;
  /// The player closes the full-screen ad of `format`; false when none is showing.
  bool close(AdFormat format);
  /// The rewarded video runs to its end now; false when none is showing.
  bool finish_video();

  // What tests read.
  /// The requests built and the records (the latest ones, at least kHistoryKept, of a long
  /// run: its memory stays flat); count() and last_shown() cover the whole run.
  const std::vector<AdRequest>& requests() const { return requests_.items(); }
  const std::vector<AdRecord>& records() const { return records_.items(); }
  /// The requests with the count of all built and their numbers.
  const Tail<AdRequest>& request_history() const { return requests_; }
  static constexpr std::size_t kHistoryKept = 4096;
  /// Records of `format` saying `what`, for one unit or (empty) any.
  int count(AdFormat format, std::string_view what, std::string_view unit_id = {}) const;
  /// The unit of the last ad of `format` that was shown, "" when none.
  std::string last_shown(AdFormat format) const;

 private:
  friend class Ad;
  friend class AdRequestBuilder;
  friend class RewardedAd;
  // A queued callback: an event of an ad (raised with the ad and `message`), or a call. An ad's
  // event is queued without a heap allocation, so that showing an ad in play makes none.
  using Raise = void (*)(Ad& ad, const std::string& message);
  struct Pending {
    double due = 0;
    std::uint64_t seq = 0;
    std::string_view what;  // after the ad's format name for an event
    std::shared_ptr<Ad> ad;
    Raise raise = nullptr;
    std::string message;
    std::function<void()> call;
  };
  void record(const Ad& ad, std::string_view what);
  void keep(const std::shared_ptr<Ad>& ad);
  /// The SDK's own copy of a unit id, for the records.
  std::string_view recorded_unit(const std::string& unit_id);
  /// Queues `p` (and a second copy when deliver_twice) to be handed out after the delay.
  void post(Pending p);
  /// Queues `call`, described by `what` (a text that lives as long as the program).
  void post(std::string_view what, std::function<void()> call);
  /// Queues the raising of one event of `ad`; nothing is raised once the ad is destroyed.
  void post_event(Ad& ad, std::string_view what, Raise raise, std::string message = {});
  void start_load(Ad& ad);
  void open(Ad& ad);
  void show_rewarded(RewardedAd& ad);
  void end_load(Ad& ad);
  void earn(RewardedAd& ad);

  std::function<bool()> online_;
  std::function<void(std::string_view, const std::function<void()>&)> dispatcher_;
  std::array<AdsScript, kFormatCount> scripts_{};
  std::vector<std::shared_ptr<Ad>> busy_;  // ads with a load or a show under way
  std::vector<std::weak_ptr<Ad>> made_;    // every ad made, to cut them off when the SDK goes
  std::vector<Pending> queue_;
  std::vector<Pending> due_;  // the ones being handed out, kept for their room
  std::deque<std::string> unit_ids_;  // every unit id seen; the records point into it
  static constexpr std::array<std::string_view, 8> kRecordWhats = {
      "load", "loaded", "failed", "shown", "closed", "reward", "destroyed", "show failed"};
  struct InitCall {
    double left;
    std::function<void(const InitializationStatus&)> done;
  };
  std::vector<InitCall> init_calls_;
  Tail<AdRequest> requests_{kHistoryKept};
  Tail<AdRecord> records_{kHistoryKept};
  // Per (format, what, unit): how many records said so, over the whole run.
  // (The texts are the SDK's own: its words and its copies of the unit ids.)
  std::map<std::tuple<AdFormat, std::string_view, std::string_view>, int> counts_;
  std::array<std::string_view, kFormatCount> last_shown_{};
  std::optional<bool> partner_consent_;
  double now_ = 0;
  std::uint64_t next_seq_ = 1;
  std::uint64_t next_serial_ = 1;
  int initialize_calls_ = 0;
  bool initialized_ = false;
  bool ios_pause_on_background_ = false;
};

}  // namespace engine::ads
