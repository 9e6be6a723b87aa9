#pragma once
// Steps shared by the crash failures of stoponcolider and over: the health bar, and the
// reshaping of the outcome dialog into a crash report.

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace crash {

/// Tweens "healthbar" to `health` on its x axis (0.5 s, out-quadratic, local).
void shrinkHealth(const engine::Component& self, float health);
/// Puts "BtnMenu1" where the crash dialog shows it.
void parkMenuButton(const engine::Component& self);
/// Moves "BtnMenu1" to the world position of "NextLevel".
void menuButtonToNext(const engine::Component& self);
/// Hides the completion parts of the outcome dialog, the result board and `button`.
void hideCompletionParts(const engine::Component& self, engine::GameObject* button);

}  // namespace crash
