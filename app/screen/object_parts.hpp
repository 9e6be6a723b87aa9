#pragma once
// The parts of an object the player looks at, found in one pass over its components, and what
// they say about how it shows. For the draw list builder's own files.

#include "app/screen/art/world_art.hpp"
#include "platform/map.hpp"
#include "platform/render.hpp"

namespace engine {
class BoxCollider;
class BoxCollider2D;
class Button;
class Camera;
class ChaseCamera;
class GameObject;
class GoalPicture;
class ParticleSystem;
class Renderer;
class Slider;
class SphereCollider;
class Sprite;
class SpriteCaption;
class StateText;
class TargetMarkers;
class TextLabel;
class Toggle;
}  // namespace engine

namespace screen {

// The parts of an object the player looks at, found in one pass over its components.
struct Parts {
  engine::Renderer* renderer = nullptr;
  engine::Sprite* sprite = nullptr;
  engine::TextLabel* label = nullptr;
  engine::Button* button = nullptr;
  engine::Camera* camera = nullptr;
  engine::BoxCollider* box = nullptr;
  engine::SphereCollider* sphere = nullptr;
  engine::BoxCollider2D* box2d = nullptr;
  engine::TargetMarkers* markers = nullptr;
  engine::ChaseCamera* chase = nullptr;
  engine::GroundArea* ground = nullptr;
  engine::RoadLine* road = nullptr;
  engine::Prop* prop = nullptr;
  engine::SpriteCaption* caption = nullptr;
  engine::StateText* state_text = nullptr;
  engine::Toggle* toggle = nullptr;
  engine::Slider* slider = nullptr;
  engine::GoalPicture* goal = nullptr;
  engine::ParticleSystem* particles = nullptr;
};

Parts parts_of(const engine::GameObject& o);
/// True when the parts give the object anything to show.
bool drawable(const Parts& p);
/// Particles show only while their system plays.
bool particles_shown(const Parts& p);
/// The overlay camera whose 2D layer holds `o` (itself or the nearest parent with one).
const engine::GameObject* overlay_owner(const engine::GameObject& o);
/// True when `o` or a parent is a body of the physics (a cart).
bool on_body(const engine::GameObject& o);
/// A Renderer beside a Sprite or a TextLabel is its mesh: disabled, it hides them.
bool mesh_shown(const Parts& p);
/// The sorting order of what the object shows first (its sprite, mesh, ground, road, prop...).
int sorting_order(const Parts& p);
/// The ground rectangle a shape covers: its mesh bounds at the object's scale and heading.
art::Footprint footprint_of(const engine::GameObject& o, const Parts& p, engine::Shape shape);

}  // namespace screen
