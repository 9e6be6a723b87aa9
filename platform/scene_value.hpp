#pragma once
// A value as a scene file writes it, and its reader for text on its own: the one home of
// values that the scene files and the component registry (fields set from text) share.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One value as written in a scene file: a number, true/false, text (quoted or a bare
/// word), null, a tuple `( ... )` or a list `[ ... ]`.
struct SceneValue {
  enum class Kind : std::uint8_t { Null, Bool, Number, Text, Tuple, List };
  Kind kind = Kind::Null;
  bool boolean = false;
  bool whole = false;   ///< Number: written without a fraction or exponent.
  bool quoted = false;  ///< Text: written in quotes rather than as a bare word.
  int line = 0;         ///< Line of the file the value starts on.
  double number = 0;
  std::string text;               ///< Text: the characters; Number: the literal as written.
  std::vector<SceneValue> items;  ///< Tuple and List.
};

/// One value in scene-file syntax ("(1, 2, 3)", "[a, \"b\"]", "null"...), for setting
/// fields from text; nothing with `error` when it does not parse.
std::optional<SceneValue> parse_scene_value(std::string_view text, std::string& error);

namespace field_io {
/// Appends `text` in quotes with the scene file's escapes.
void append_quoted(std::string& out, std::string_view text);
/// `s` in quotes with the scene file's escapes, so a name holding a newline or a control byte
/// keeps a message on one line.
std::string quoted(std::string_view s);
}  // namespace field_io

}  // namespace engine
