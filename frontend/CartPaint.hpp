#pragma once
// Paints the cart a player sees in the colour of the vehicle chosen in a menu: the main
// menu's choice (the game state's bus_Number) or, with `vehicleKey`, the number a menu
// stored under that preferences key. Vehicle n takes colors[n - 1]; a number without a
// colour leaves the carts as authored.

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace engine {
class GameObject;
template <class T>
class Fields;
}  // namespace engine

class CartPaint final : public engine::Component {
 public:
  std::vector<engine::Color> colors;         // vehicle n at n - 1
  std::vector<engine::GameObject*> targets;  // their renderers' first material takes the colour
  std::string vehicleKey;                    // empty: the game state's bus_Number

  static void describe(engine::Fields<CartPaint>& f);

  void start() override;

  /// The vehicle number the paint follows.
  int vehicle() const;
};
