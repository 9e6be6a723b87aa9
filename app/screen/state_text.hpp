#pragma once
// Reading the game's named state for what the screen shows (ShowWhen, StateText).

#include <string>
#include <string_view>

namespace engine {
class Engine;
class GameObject;
class ShowWhen;
class StateTable;
class StateText;
}  // namespace engine

namespace screen {

/// The value of the named state as a whole number (flags 1 or 0); false when it is unknown
/// or not a number.
bool state_number(const engine::StateTable* table, std::string_view name, long long& out);

/// True while `rule`'s objects are to be drawn.
bool shown_by(const engine::ShowWhen& rule, const engine::StateTable* table);

/// The text `rule` gives now, placeholders filled in, into `out`.
void state_text(const engine::StateText& rule, const engine::StateTable* table,
                const engine::Engine& engine, const engine::GameObject* followed, std::string& out);

}  // namespace screen
