#include "platform/input_field.hpp"

#include "platform/game_object.hpp"
#include "platform/text_label.hpp"

namespace engine {

bool InputField::accepts(char32_t c) {
  if (c < 0x20 || c == 0x7F) return false;        // C0 controls and DEL
  if (c >= 0x80 && c <= 0x9F) return false;       // C1 controls
  if (c >= 0xD800 && c <= 0xDFFF) return false;   // surrogates are not characters
  if (c == 0x2028 || c == 0x2029) return false;   // line and paragraph separators
  return c <= 0x10FFFF;
}

void InputField::awake() {
  // A scene-authored text goes through the same filter as typing.
  std::string authored = std::move(text);
  text.clear();
  set_text(authored);
}

std::size_t InputField::type(std::string_view utf8) {
  std::u32string chars;
  decode_utf8(utf8, chars);  // what follows a malformed sequence is dropped
  std::size_t have = length();
  std::size_t taken = 0;
  for (char32_t c : chars) {
    if (!accepts(c)) continue;
    if (characterLimit > 0 && have >= static_cast<std::size_t>(characterLimit)) break;
    append_utf8(text, c);
    ++have;
    ++taken;
  }
  show();
  return taken;
}

void InputField::backspace() {
  if (text.empty()) return;
  std::size_t end = text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.erase(end);
  show();
}

void InputField::set_text(std::string_view utf8) {
  text.clear();
  type(utf8);
}

std::size_t InputField::length() const {
  std::size_t n = 0;
  for (char ch : text) {
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
  }
  return n;
}

void InputField::show() {
  TextLabel* label = textComponent;
  if (!label) label = game_object().get_component<TextLabel>();
  if (label) label->text = text.empty() ? placeholder : text;
}

}  // namespace engine
