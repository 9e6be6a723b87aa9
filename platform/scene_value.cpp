#include "platform/scene_value.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/scene_lexer.hpp"
#include "platform/utf8.hpp"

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
  for (std::size_t i = 0; i < text.size();) {
    const char ch = text[i];
    switch (ch) {
      case '"': out += "\\\""; ++i; continue;
      case '\\': out += "\\\\"; ++i; continue;
      case '\n': out += "\\n"; ++i; continue;
      case '\t': out += "\\t"; ++i; continue;
      default: break;
    }
    char32_t cp = 0;
    const std::size_t n = utf8_sequence(text.substr(i), cp);
    if (n == 0) {
      out += ch;  // a byte that is no UTF-8 stays as it is: the file format has no escape for it
      ++i;
    } else if (cp < 0x20 || hides_in_text(cp)) {
      // Control bytes, and code points that reorder or hide the text round them (U+202E).
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
      out += buf;
      i += n;
    } else {
      out.append(text.substr(i, n));
      i += n;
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
