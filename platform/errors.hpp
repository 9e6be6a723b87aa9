#pragma once
// Errors that end the current reaction of a component. Every engine entry point
// (frame hooks, triggers, buttons, delayed calls, routines, tween callbacks) catches
// them, logs one line and carries on with the next component.

#include <source_location>
#include <stdexcept>
#include <string>

namespace engine {

class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& what,
                       std::source_location where = std::source_location::current())
      : std::runtime_error(what), where_(where) {}
  /// Where in the game's code the error was raised.
  const std::source_location& where() const { return where_; }

 private:
  std::source_location where_;
};

/// A looked-up object (by name, path, component type or index) that is absent or hidden.
class MissingObject : public ScriptError {
 public:
  using ScriptError::ScriptError;
};

/// The object behind a scene-set field; throws MissingObject when the field is empty or the
/// object was destroyed. `what` names the field in the message.
template <class T>
T& must(T* p, const char* what, std::source_location where = std::source_location::current()) {
  if (!p || p->destroyed()) throw MissingObject(std::string("missing ") + what, where);
  return *p;
}

/// "file.cpp:123" for a source location, without the directories.
std::string short_location(const std::source_location& where);

}  // namespace engine
