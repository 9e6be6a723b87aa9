#pragma once
// A one-line text input of the UI toolkit. Typed text arrives as UTF-8; control characters
// (C0, DEL, C1) and malformed sequences are refused at the input, so what the field holds
// is always printable text. The label beside it shows the text, or the placeholder while
// it is empty.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/component.hpp"
#include "platform/utf8.hpp"

namespace engine {

class TextLabel;

class InputField final : public Component {
 public:
  std::string text;                    ///< What the field holds, UTF-8.
  TextLabel* textComponent = nullptr;  ///< Shows the text; its own object's label when null.
  std::string placeholder;             ///< Shown while the text is empty.
  int characterLimit = 0;              ///< Most characters (code points) kept; 0: no limit.

  void awake() override;

  /// Adds typed text; characters it refuses, and any past the limit, are dropped.
  /// Returns the number of characters taken.
  std::size_t type(std::string_view utf8);
  /// Removes the last character (a whole code point).
  void backspace();
  /// Replaces the text the way typing it would (refused characters dropped).
  void set_text(std::string_view utf8);

  /// Code points of `text`.
  std::size_t length() const;

  /// True for a code point a player may type: not a control character, not a surrogate.
  static bool accepts(char32_t c);

 private:
  void show();
};

}  // namespace engine
