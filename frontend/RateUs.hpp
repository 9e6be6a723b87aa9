#pragma once
// The rate-the-game prompt of the gameplay scene: every third race win in a run it hides
// the win dialog and shows its popup, until the player has gone to the store from it.

#include <cstdint>
#include <string>

#include "platform/component.hpp"

namespace engine {
class GameObject;
template <class T>
class Fields;
}  // namespace engine

class RateUs final : public engine::Component {
 public:
  /// Chances counted in this run since the popup last showed; never stored.
  static std::int32_t RateUsCount;
  engine::GameObject* RateUsPopup = nullptr;
  std::string RateUsLink;  ///< The game's store page, opened by the rate button.
  /// The prompt of the current scene, set on its first frame; null once it is gone.
  static RateUs* instance;
  engine::GameObject* LevelWin = nullptr;  ///< Scaled to zero while the popup shows.

  void start() override;
  void on_destroy() override;

  /// One chance to ask (a race win); the third one shows the popup.
  void CheckForRateUs();
  /// The popup's rate button: the store page, and never again.
  void GoToStoreLink();
  /// The popup's not-now button: closed until the next third chance.
  void NotNow();

  engine::OperationTable operations() const override;
  static void describe(engine::Fields<RateUs>& f);
};
