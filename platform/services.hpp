#pragma once
// Device-side stand-ins: network, vibration, links, screen, quitting. Headless runs
// record what the game asked for; the windowed player may act on it.

#include <functional>
#include <string>
#include <vector>

#include "platform/analytics.hpp"

namespace engine {

enum class NetworkReachability : std::uint8_t { NotReachable, ViaCarrier, ViaLocalArea };
enum class RuntimePlatform : std::uint8_t { Desktop, Android, IPhone };

class Services {
 public:
  NetworkReachability network = NetworkReachability::ViaLocalArea;
  RuntimePlatform platform = RuntimePlatform::Desktop;
  /// The application's store identifier (a setting, not built into the game code).
  std::string store_identifier = "com.farmcart.game";
  /// The store's details page; the identifier is appended as the value of its "id" key.
  std::string store_details_address = "market://details?id=";
  int screen_width = 1280;
  int screen_height = 720;
  bool multi_touch = true;
  int sleep_timeout = -2;  // system setting until the game changes it

  /// Records the link; the windowed player hands it to the desktop's opener.
  void open_url(const std::string& url) {
    opened_links.push_back(url);
    if (link_opener) link_opener(url);
  }
  /// Records a vibration request.
  void vibrate() { ++vibrations; }
  void quit() { quit_requested = true; }

  Analytics analytics;
  std::vector<std::string> opened_links;
  int vibrations = 0;
  bool quit_requested = false;
  std::function<void(const std::string&)> link_opener;
};

}  // namespace engine
