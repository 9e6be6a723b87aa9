#pragma once
// The map as a level designer authors it: ground areas, roads and props. They are plain
// data on scene objects (no physics, no hooks), so they change what a player sees and never
// what the game does; the windowed player draws them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace engine {

class ComponentRegistry;
class StateTable;
class GameObject;

enum class GroundKind : std::uint8_t { Grass, Meadow, Field, Crops, Yard, Dirt, Water, Sand };

/// A flat area of ground: a `size` (x across, y along the object's forward, in metres)
/// rectangle centred on the object and turned with it.
class GroundArea final : public Component {
 public:
  GroundKind kind = GroundKind::Grass;
  Vec2 size{10, 10};
  int sorting_order = -6;  ///< Lower orders draw first; areas draw over the base ground.
};

enum class RoadKind : std::uint8_t { Dirt, Gravel, Track, Bridge };

/// A road: a line through `points` (local to the object, metres), `width` wide.
class RoadLine final : public Component {
 public:
  RoadKind kind = RoadKind::Dirt;
  std::vector<Vec3> points;
  float width = 4;
  int sorting_order = -4;
};

enum class PropKind : std::uint8_t {
  Tree,
  Bush,
  Hedge,
  Fence,
  Barn,
  House,
  Shed,
  Silo,
  Bale,
  Haystack,
  Barrel,
  Crate,
  Rock,
  Log,
  Post,
  Cow,
  Bull,
  Tractor,
  Car,
  Van,
  Cart,
  Horse,
  Pond,
  Mud,
  Ditch,
  Flowers,
  Well,
  Hidden
};

/// Something standing on the map, drawn as its `kind`. Placed by its own object, or worn by
/// another object (`on`): then it is drawn in that object's place and footprint, only while
/// that object is shown, instead of that object's own shape.
class Prop final : public Component {
 public:
  PropKind kind = PropKind::Tree;
  /// Footprint in metres (x across, y along the forward); (0, 0): the worn object's own.
  Vec2 size{0, 0};
  /// Main colour; alpha 0: the kind's own colour (or the worn object's material).
  Color color{0, 0, 0, 0};
  GameObject* on = nullptr;
  int sorting_order = 0;
  /// Horses drawn in front of a Cart that has none of its own.
  int horses = 0;
};

class Sprite;

/// A text chosen from a list, drawn in place of the object's TextLabel text: with `state` set,
/// texts[n - first] while the named game-state value (an int, see StateTable) is n; else
/// texts[n] while `source` shows the n-th sprite of its collection. Without a text for the
/// value, the label's own text shows. The level start panel names its level and goal so.
class SpriteCaption final : public Component {
 public:
  Sprite* source = nullptr;
  std::string state;
  int first = 1;
  std::vector<std::string> texts;

  /// The text to draw now, or null for the label's own; `state_table` resolves `state`.
  const std::string* current(const StateTable* state_table) const;
};

/// The panels that take the screen while they are up (a dialog, the pause panel): while one
/// of them is shown and on screen, nothing else of the 2D layers is drawn or takes presses,
/// and no marker or minimap shows.
class ScreenPanels final : public Component {
 public:
  std::vector<GameObject*> panels;
};

/// Objects of the 2D layers (and their children) drawn only while the named game-state value
/// (an int or a flag, 1 for true) is one of `values`; with no `state`, never (a placeholder
/// that has nothing to show). Only what is drawn changes, never what the game does.
class ShowWhen final : public Component {
 public:
  std::vector<GameObject*> objects;
  std::string state;
  std::vector<int> values;
};

/// A text drawn in place of the object's TextLabel text: texts[i] for the first i whose
/// states[i] has the value values[i], else `otherwise`. In a text, {STATE} is the state's
/// value, {STATE:02} the same as a whole number of at least two digits, and
/// {followed:Class.field} a field of the cart the camera follows (or of its first child
/// that has the class).
class StateText final : public Component {
 public:
  std::vector<std::string> states;
  std::vector<int> values;
  std::vector<std::string> texts;
  std::string otherwise;
};

/// A picture of a level's task for its start panel, drawn over the object's rect: the cart on
/// a road with the level's gates ahead (gates[n - first] while the named state is n) and, in a
/// race, its rivals (rivals[n - first]), and a clock.
class GoalPicture final : public Component {
 public:
  std::string state;
  int first = 1;
  std::vector<int> gates;
  std::vector<int> rivals;
};

/// A sound the player plays when `object` shrinks along x (a health bar losing a step): clip
/// `clip`, at the sounds' level. Only what is heard changes.
class CueOnShrink final : public Component {
 public:
  GameObject* object = nullptr;
  std::string clip = "hit";
};

class Camera;

/// The camera button's views: each NextView sets the camera's view size to the next of
/// `view_sizes` (close, far, wide...), in turn. Only the picture changes.
class CameraViews final : public Component {
 public:
  Camera* camera = nullptr;
  std::vector<float> view_sizes;

  void NextView();
  OperationTable operations() const override;

 private:
  std::size_t next_ = 0;
};

/// Registers GroundArea, RoadLine, Prop, SpriteCaption, ScreenPanels, ShowWhen, StateText,
/// GoalPicture, CueOnShrink and CameraViews with their fields.
void register_map_components(ComponentRegistry& registry);

}  // namespace engine
