// The chosen cart's paint: which vehicle number paints which colour (from the game state or
// a preferences key), and the real scenes' paints matching the choosers a player picks from.

#include "frontend/CartPaint.hpp"

#include <string>
#include <vector>

#include "front_end_fixture.hpp"
#include "platform/prefs.hpp"
#include "platform/render.hpp"

namespace {

constexpr engine::Color kAuthored{0.5f, 0.5f, 0.5f, 1};
const std::vector<engine::Color> kColors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};

class CartPaintTest : public FrontEndTest {
 protected:
  /// A cart body in an empty scene and a paint pointing at it, started by one frame.
  engine::Color painted(int bus, const char* key, int stored) {
    reset();
    GameManager::Instance().bus_Number = bus;
    if (key) e->prefs().set_int(key, stored);
    engine::GameObject& body = e->create_object("Body");
    body.add_component<engine::Renderer>().materials = {engine::Material{kAuthored}};
    CartPaint& paint = e->create_object("Paint").add_component<CartPaint>();
    paint.colors = kColors;
    paint.targets = {&body};
    if (key) paint.vehicleKey = key;
    frames(1);
    return body.require<engine::Renderer>().materials[0].color;
  }
  engine::Color sprite_color(const std::string& name) { return any(name).require<engine::Sprite>().color; }
  const CartPaint& paint_on(const std::string& name) { return any(name).require<CartPaint>(); }
};

TEST_F(CartPaintTest, TheVehicleNumberPicksTheColour) {
  struct Case {
    const char* what;
    int bus;
    const char* key;
    int stored;
    engine::Color expected;
  };
  const Case cases[] = {
      {"no choice", 0, nullptr, 0, kAuthored},
      {"vehicle 1", 1, nullptr, 0, kColors[0]},
      {"vehicle 3", 3, nullptr, 0, kColors[2]},
      {"a vehicle without a colour", 4, nullptr, 0, kAuthored},
      {"a negative number", -1, nullptr, 0, kAuthored},
      {"the stored choice, not the game state's", 1, "Metrobuss", 2, kColors[1]},
      {"a stored choice without a colour", 1, "Metrobuss", 9, kAuthored},
  };
  for (const Case& c : cases) EXPECT_EQ(painted(c.bus, c.key, c.stored), c.expected) << c.what;
  // A key never written reads as no choice.
  reset();
  engine::GameObject& body = e->create_object("Body");
  body.add_component<engine::Renderer>().materials = {engine::Material{kAuthored}};
  CartPaint& paint = e->create_object("Paint").add_component<CartPaint>();
  paint.colors = kColors;
  paint.targets = {&body};
  paint.vehicleKey = "Metrobuss";
  GameManager::Instance().bus_Number = 1;
  frames(1);
  EXPECT_EQ(body.require<engine::Renderer>().materials[0].color, kAuthored);
}

// What the choosers show is what the carts wear: the main menu's showcase for the gameplay
// scene, the alternate menu's vehicle buttons for the track.
TEST_F(CartPaintTest, TheScenesPaintTheCartsInTheChoosersColours) {
  ASSERT_TRUE(e->load_scene_now("MainMenu"));
  std::vector<engine::Color> showcase;
  for (int n = 1; n <= 4; ++n) showcase.push_back(sprite_color("Vehicle" + std::to_string(n)));
  ASSERT_TRUE(e->load_scene_now("Gameplay"));
  const CartPaint& gameplay = paint_on("Look Cart Paint");
  EXPECT_EQ(gameplay.colors, showcase);
  EXPECT_TRUE(gameplay.vehicleKey.empty()) << "the main menu's choice is the game state's";
  ASSERT_EQ(gameplay.targets.size(), 2u);
  EXPECT_EQ(gameplay.targets[0], &any("Body"));
  EXPECT_EQ(gameplay.targets[1], &any("Horse Cart1 Model"));

  ASSERT_TRUE(e->load_scene_now("AlternateMenu"));
  std::vector<engine::Color> garage;
  for (const char* n : {"1", "2", "3", "4"}) {
    for (engine::GameObject* g : e->objects_named(n)) {
      if (g->parent() && g->parent()->name() == "Vehicles") garage.push_back(g->require<engine::Sprite>().color);
    }
  }
  ASSERT_TRUE(e->load_scene_now("Track"));
  const CartPaint& track = paint_on("CartBody");
  EXPECT_EQ(track.colors, garage);
  EXPECT_EQ(track.vehicleKey, "Metrobuss");
}

}  // namespace
