#include "platform/scene_value.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/scene_lexer.hpp"

namespace engine {

std::optional<SceneValue> parse_scene_value(std::string_view text, std::string& error) {
  using namespace scene_text;  // NOLINT(google-build-using-namespace): the file format's own words
  // A value on its own may span lines, as inside brackets.
  std::string one_line(text);
  std::replace(one_line.begin(), one_line.end(), '\n', ' ');
  Lexer lexer(one_line);
  ValueReader reader(lexer);
  SceneValue value;
  int line = 0;
  if (!reader.read(value, error, line)) return std::nullopt;
  Token t;
  if (!lexer.next(t, error)) return std::nullopt;
  if (t.kind != Tok::End) {
    error = "unexpected " + shown(t) + " after the value";
    return std::nullopt;
  }
  return value;
}

namespace field_io {

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (char ch : text) {
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(ch) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(ch)));
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

std::string quoted(std::string_view s) {
  std::string out;
  append_quoted(out, s);
  return out;
}

}  // namespace field_io

}  // namespace engine
