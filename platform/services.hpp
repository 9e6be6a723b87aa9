#pragma once
// Device-side stand-ins: network, vibration, links, screen, quitting. Headless runs
// record what the game asked for; the windowed player may act on it.

#include <functional>
#include <string>
#include <vector>

#include "platform/ads.hpp"
#include "platform/analytics.hpp"
#include "platform/audio.hpp"

namespace engine {

enum class NetworkReachability : std::uint8_t { NotReachable, ViaCarrier, ViaLocalArea };
enum class RuntimePlatform : std::uint8_t { Desktop, Android, IPhone };

class Services {
 public:
  /// Reachability as the device reports it; scenarios switch it with `network`.
  NetworkReachability network = NetworkReachability::ViaLocalArea;
  /// The platform the game runs on; the desktop is not Android. Scenarios set it with `platform`.
  RuntimePlatform platform = RuntimePlatform::Desktop;
  /// The one audio listener (master volume and pause switch).
  AudioListener listener;
  /// The application's store identifier (a setting, not built into the game code).
  std::string store_identifier = "com.farmcart.game";
  /// The store's details page; the identifier is appended as the value of its "id" key.
  std::string store_details_address = "market://details?id=";
  /// The store's web details page of an application; its identifier is appended.
  std::string store_web_details_address = "https://play.google.com/store/apps/details?id=";
  /// The publisher's developer page in the store, and its privacy-policy page.
  std::string developer_page_address = "https://play.google.com/store/apps/developer?id=Farm+Cart+Games";
  std::string privacy_policy_address = "https://farmcart-games.github.io/privacy-policy.html";
  int screen_width = 1280;
  int screen_height = 720;
  bool multi_touch = true;
  int sleep_timeout = -2;  // system setting until the game changes it
  /// Whether the pointer's cursor shows; the windowed player follows it.
  bool cursor_visible = true;
  static constexpr int kNeverSleep = -1;
  /// The device's back key (escape) is held down this frame; the player or a scenario sets it.
  bool back_key = false;
  /// Developer panels are offered (the player's --dev, a scenario's `developer on`).
  bool developer = false;

  /// Records the link; the windowed player hands it to the desktop's opener.
  void open_url(const std::string& url) {
    opened_links.push_back(url);
    if (link_opener) link_opener(url);
  }
  /// Records a vibration request.
  void vibrate() { ++vibrations; }
  /// True when the network can be reached by carrier data or a local network.
  bool network_reachable() const { return network != NetworkReachability::NotReachable; }
  void quit() { quit_requested = true; }

  Analytics analytics;
  /// The mobile ads SDK; the frame loop runs it and hands out its callbacks.
  ads::AdsSdk ads{[this] { return network_reachable(); }};
  std::vector<std::string> opened_links;
  int vibrations = 0;
  bool quit_requested = false;
  std::function<void(const std::string&)> link_opener;
};

}  // namespace engine
