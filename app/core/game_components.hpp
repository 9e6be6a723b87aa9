#pragma once
// Wiring of the game into the engine: its component classes and its process-wide state.

namespace engine {
class ComponentRegistry;
class Engine;
class StateTable;
}  // namespace engine

namespace app {

/// Registers every component class of the game under its scene-file name.
void register_game_components(engine::ComponentRegistry& registry);
/// Publishes the game state's fields and the class-wide flags by name ("GameManager.i").
void register_game_state(engine::StateTable& table);
/// Puts the game state and every class-wide field of the game back to what a fresh process
/// starts with, so that games started one after another in one process start alike.
void reset_game_state();
/// Hooks the game's process-wide state to the engine's scene events.
void connect_game_state(engine::Engine& engine);

}  // namespace app
