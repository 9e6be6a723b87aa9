#pragma once
// The scene-file text below the grammar: words and name suggestions, quoting, the lexer and
// the reader of one value. Shared by the scene parser, field values set from text and the
// build list; not for game code.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/scene_value.hpp"

namespace engine::scene_text {

inline constexpr int kMaxNesting = 32;

// ---- words and suggestions ---------------------------------------------------------------

inline bool word_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
inline bool word_char(char c) { return word_start(c) || (c >= '0' && c <= '9'); }
inline bool digit(char c) { return c >= '0' && c <= '9'; }

/// Edits between two names, letters compared without case.
std::size_t edit_distance(std::string_view a, std::string_view b);

// " (did you mean X?)" for the closest candidate within a few edits, else "".
template <class Names>
std::string suggestion(std::string_view written, const Names& candidates) {
  std::string_view best;
  std::size_t best_distance = std::max<std::size_t>(2, written.size() / 3) + 1;
  for (std::string_view c : candidates) {
    std::size_t d = edit_distance(written, c);
    if (d < best_distance) {
      best_distance = d;
      best = c;
    }
  }
  return best.empty() ? std::string() : " (did you mean " + std::string(best) + "?)";
}

inline int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
/// Decodes the inside of a quoted string the lexer has already checked.
std::string unescape(std::string_view s);
using field_io::quoted;

// ---- lexer -------------------------------------------------------------------------------

enum class Tok : std::uint8_t {
  End, Newline, Word, String, Number, LParen, RParen, LBracket, RBracket, Comma, Equals
};

struct Token {
  Tok kind = Tok::End;
  std::string_view text;  // a String's inside without quotes, else the characters as written
  bool escaped = false;   // a String with backslash escapes
  bool whole = true;      // a Number without a fraction or exponent
  bool parsed = false;    // a Number whose value is in `number` (not out of range)
  double number = 0;
  int line = 1;
};

/// How a token reads in a message.
std::string shown(const Token& t);
/// [-]digits[.digits] with at most 15 digits: the integer of its digits and the power of ten
/// it is divided by are exact doubles, so one division gives the correctly rounded value, as
/// from_chars does. False for anything else (from_chars then decides).
// (inline: the lexer calls it for every number)
inline bool short_decimal(std::string_view text, double& out) {
  static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  std::uint64_t digits = 0;
  int count = 0, fraction = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!digit(c) || ++count > 15) return false;
    digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
    if (point) ++fraction;
  }
  if (count == 0) return false;
  const double value = static_cast<double>(digits) / kTens[fraction];
  out = negative ? -value : value;
  return true;
}

class Lexer {
 public:
  explicit Lexer(std::string_view text) : s_(text) {
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // a byte-order mark from some editors
  }

  /// The next token; false with `error` (and the line in `t.line`) on a bad character.
  bool next(Token& t, std::string& error) {
    if (has_ahead_) {
      has_ahead_ = false;
      t = ahead_;
      return true;
    }
    return lex(t, error);
  }
  bool peek(Token& t, std::string& error) {
    if (!has_ahead_) {
      if (!lex(ahead_, error)) {
        t = ahead_;
        return false;
      }
      has_ahead_ = true;
    }
    t = ahead_;
    return true;
  }

 private:
  // The first index at or after `i` whose character `keep` rejects; loops on locals, as
  // the lexer spends most of its time here.
  template <class Keep>
  std::size_t scan(std::size_t i, Keep keep) const {
    const char* data = s_.data();
    const std::size_t n = s_.size();
    while (i < n && keep(data[i])) ++i;
    return i;
  }
  std::string_view slice(std::size_t start, std::size_t end) const {
    return {s_.data() + start, end - start};
  }

  bool lex(Token& t, std::string& error) {
    pos_ = scan(pos_, [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
    if (pos_ < s_.size() && s_[pos_] == '#') {
      pos_ = scan(pos_, [](char c) { return c != '\n'; });
    }
    t = Token{};
    t.line = line_;
    if (pos_ >= s_.size()) return true;
    const std::size_t start = pos_;
    const char c = s_[pos_];
    auto single = [&](Tok kind) {
      ++pos_;
      t.kind = kind;
      t.text = slice(start, pos_);
      return true;
    };
    switch (c) {
      case '\n':
        ++line_;
        return single(Tok::Newline);
      case '(': return single(Tok::LParen);
      case ')': return single(Tok::RParen);
      case '[': return single(Tok::LBracket);
      case ']': return single(Tok::RBracket);
      case ',': return single(Tok::Comma);
      case '=': return single(Tok::Equals);
      case '"': return string(t, error);
      default: break;
    }
    if (digit(c) || ((c == '-' || c == '.') && pos_ + 1 < s_.size() &&
                     (digit(s_[pos_ + 1]) || s_[pos_ + 1] == '.'))) {
      return number(t, error);
    }
    if (word_start(c)) {
      pos_ = scan(pos_, word_char);
      t.kind = Tok::Word;
      t.text = slice(start, pos_);
      return true;
    }
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7F) {
      error = "unexpected character '" + std::string(1, c) +
              "' (text that is not a simple word goes in quotes)";
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(byte));
      error = std::string("unexpected byte ") + buf + " (text that is not a simple word goes in quotes)";
    }
    return false;
  }

  bool string(Token& t, std::string& error) {
    ++pos_;  // opening quote
    const std::size_t start = pos_;
    while (pos_ < s_.size()) {
      pos_ = scan(pos_, [](char ch) { return ch != '"' && ch != '\n' && ch != '\\'; });
      if (pos_ >= s_.size()) break;
      char c = s_[pos_];
      if (c == '"') {
        t.kind = Tok::String;
        t.text = slice(start, pos_);
        ++pos_;
        return true;
      }
      if (c == '\n') break;
      if (c == '\\') {
        t.escaped = true;
        if (pos_ + 1 >= s_.size()) break;
        char e = s_[pos_ + 1];
        if (e == 'u') {
          unsigned code = 0;
          for (std::size_t k = 0; k < 4; ++k) {
            int h = pos_ + 2 + k < s_.size() ? hex_value(s_[pos_ + 2 + k]) : -1;
            if (h < 0) {
              error = "\\u needs four hex digits";
              return false;
            }
            code = code * 16 + static_cast<unsigned>(h);
          }
          if (code >= 0xD800 && code <= 0xDFFF) {
            error = "\\u" + std::string(s_.substr(pos_ + 2, 4)) + " is half of a surrogate pair, not a character";
            return false;
          }
          pos_ += 6;
          continue;
        }
        if (e != '"' && e != '\\' && e != 'n' && e != 't') {
          const auto byte = static_cast<unsigned char>(e);
          std::string what = "\\" + std::string(1, e);
          if (byte < 0x21 || byte >= 0x7F) {  // not shown raw: it could end the message's line
            char buf[8];
            std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(byte));
            what = std::string("\\ followed by byte ") + buf;
          }
          error = "unknown escape " + what + " (known: \\\" \\\\ \\n \\t \\uXXXX)";
          return false;
        }
        pos_ += 2;
        continue;
      }
    }
    error = "text is missing its closing quote";
    return false;
  }

  bool number(Token& t, std::string& error) {
    const std::size_t start = pos_;
    bool whole = true;
    if (s_[pos_] == '-') ++pos_;
    pos_ = scan(pos_, digit);
    if (pos_ < s_.size() && s_[pos_] == '.') {
      whole = false;
      ++pos_;
      pos_ = scan(pos_, digit);
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      whole = false;
      ++pos_;
      if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
      pos_ = scan(pos_, digit);
    }
    pos_ = scan(pos_, [](char c) { return word_char(c) || c == '.'; });
    t.kind = Tok::Number;
    t.text = slice(start, pos_);
    t.whole = whole;
    double value = 0;
    if (short_decimal(t.text, value)) {
      t.parsed = true;
      t.number = value;
      return true;
    }
    auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), value);
    if (end != t.text.data() + t.text.size() || (ec != std::errc{} && ec != std::errc::result_out_of_range)) {
      error = "bad number " + std::string(t.text);
      return false;
    }
    t.parsed = ec == std::errc{};
    t.number = value;
    return true;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  int line_ = 1;
  Token ahead_;
  bool has_ahead_ = false;
};


/// A number token's value; out of range gives the right infinity or zero.
double number_value(std::string_view text);

// Reads one value from the lexer. Newlines inside brackets are spaces.
class ValueReader {
 public:
  explicit ValueReader(Lexer& lexer) : lexer_(lexer) {}

  bool read(SceneValue& out, std::string& error, int& error_line, int depth = 0) {
    Token t;
    if (!next(t, depth, error, error_line)) return false;
    out.line = t.line;
    switch (t.kind) {
      case Tok::Number:
        out.kind = SceneValue::Kind::Number;
        out.whole = t.whole;
        out.text = std::string(t.text);
        out.number = t.parsed ? t.number : number_value(t.text);
        return true;
      case Tok::String:
        out.kind = SceneValue::Kind::Text;
        out.quoted = true;
        out.text = t.escaped ? unescape(t.text) : std::string(t.text);
        return true;
      case Tok::Word:
        if (t.text == "true" || t.text == "false") {
          out.kind = SceneValue::Kind::Bool;
          out.boolean = t.text == "true";
        } else if (t.text == "null") {
          out.kind = SceneValue::Kind::Null;
        } else {
          out.kind = SceneValue::Kind::Text;
          out.text = std::string(t.text);
        }
        return true;
      case Tok::LParen:
      case Tok::LBracket: {
        const bool tuple = t.kind == Tok::LParen;
        const Tok close = tuple ? Tok::RParen : Tok::RBracket;
        out.kind = tuple ? SceneValue::Kind::Tuple : SceneValue::Kind::List;
        if (depth >= kMaxNesting) {
          error_line = t.line;
          error = "values nest more than " + std::to_string(kMaxNesting) + " deep";
          return false;
        }
        for (;;) {
          Token p;
          if (!peek(p, depth + 1, error, error_line)) return false;
          if (p.kind == close) {
            next(p, depth + 1, error, error_line);
            return true;
          }
          // Room for a vector or a colour in one allocation: a scene has thousands of them.
          if (out.items.empty()) out.items.reserve(4);
          out.items.emplace_back();
          if (!read(out.items.back(), error, error_line, depth + 1)) return false;
          if (!next(p, depth + 1, error, error_line)) return false;
          if (p.kind == close) return true;
          if (p.kind != Tok::Comma) {
            error_line = p.line;
            error = std::string("expected ',' or '") + (tuple ? ")" : "]") + "', got " + shown(p);
            return false;
          }
        }
      }
      default:
        error_line = t.line;
        error = "expected a value, got " + shown(t);
        return false;
    }
  }

 private:
  // Tokens inside brackets skip newlines; an unclosed bracket runs into the end of the file.
  bool next(Token& t, int depth, std::string& error, int& error_line) {
    for (;;) {
      if (!lexer_.next(t, error)) {
        error_line = t.line;
        return false;
      }
      if (t.kind == Tok::Newline && depth > 0) continue;
      if (t.kind == Tok::End && depth > 0) {
        error_line = t.line;
        error = "a bracket is not closed before the end of the file";
        return false;
      }
      return true;
    }
  }
  bool peek(Token& t, int depth, std::string& error, int& error_line) {
    for (;;) {
      if (!lexer_.peek(t, error)) {
        error_line = t.line;
        return false;
      }
      if (t.kind == Tok::Newline && depth > 0) {
        lexer_.next(t, error);
        continue;
      }
      if (t.kind == Tok::End && depth > 0) {
        error_line = t.line;
        error = "a bracket is not closed before the end of the file";
        return false;
      }
      return true;
    }
  }
  Lexer& lexer_;
};

}  // namespace engine::scene_text
