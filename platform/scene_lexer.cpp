/*
 * Handles what surrounds the lexer's tokens: unescape decodes the inside of a String, number_value
 * converts a Number the lexer left without a value, shown describes a token for an error message,
 * and edit_distance ranks candidates for name suggestions. The functions share no state.
 */
#include "platform/scene_lexer.hpp"

#include <cstdlib>
#include <vector>

#include "platform/utf8.hpp"

namespace engine::scene_text {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::size_t edit_distance(std::string_view a, std::string_view b) {
  // One row of the distance table is enough: before row[j] is rewritten it is the cell above,
  // row[j - 1] is the cell to the left and diag the one above left. For "Cat" and "cart" the row
  // starts as 0 1 2 3 4 and ends in 1, the inserted r.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diag = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t up = row[j];
      std::size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + cost});
      diag = up;
    }
  }
  return row[b.size()];
}



std::string unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    char e = s[++i];
    switch (e) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'u': {
        unsigned code = 0;
        for (int k = 0; k < 4; ++k) code = code * 16 + static_cast<unsigned>(hex_value(s[++i]));
        engine::append_utf8(out, static_cast<char32_t>(code));
        break;
      }
      default: out += e; break;  // \" and \\ stand for themselves
    }
  }
  return out;
}

std::string shown(const Token& t) {
  switch (t.kind) {
    case Tok::End: return "the end of the file";
    case Tok::Newline: return "the end of the line";
    case Tok::String: {
      const std::string text = t.escaped ? unescape(t.text) : std::string(t.text);
      return quoted(text.size() > 40 ? text.substr(0, 40) : text);
    }
    case Tok::Word:
    case Tok::Number: return std::string(t.text);
    default: return "'" + std::string(t.text) + "'";
  }
}


double number_value(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars leaves value untouched when out of range; strtod needs the terminated copy.
  if (ec == std::errc::result_out_of_range) {
    std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);  // the right infinity or zero
  }
  return value;
}

}  // namespace engine::scene_text
