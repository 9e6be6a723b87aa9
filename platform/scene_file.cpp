#include "platform/scene_file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "platform/file_io.hpp"

namespace engine {

namespace {

constexpr std::size_t kMaxSceneFileBytes = 16u * 1024u * 1024u;
constexpr int kMaxNesting = 32;

// ---- words and suggestions ---------------------------------------------------------------

bool word_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool word_char(char c) { return word_start(c) || (c >= '0' && c <= '9'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::size_t edit_distance(std::string_view a, std::string_view b) {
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

void append_utf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes the inside of a quoted string the lexer has already checked.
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
        append_utf8(out, code);
        break;
      }
      default: out += e; break;  // \" and \\ stand for themselves
    }
  }
  return out;
}

// In quotes with the file's escapes, so a name holding a newline keeps a message on one line.
std::string quoted(std::string_view s) {
  std::string out;
  field_io::write(out, std::string(s));
  return out;
}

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

// [-]digits[.digits] with at most 15 digits: the integer of its digits and the power of ten
// it is divided by are exact doubles, so one division gives the correctly rounded value, as
// from_chars does. False for anything else (from_chars then decides).
bool short_decimal(std::string_view text, double& out) {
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

double number_value(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);  // the right infinity or zero
  }
  return value;
}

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
          error = "values nest too deeply";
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

// ---- object properties -------------------------------------------------------------------

enum Property : std::uint8_t { kTag, kActive, kParent, kPosition, kRotation, kScale, kPersistent, kPropertyCount };
constexpr std::array<std::string_view, kPropertyCount> kProperties = {
    "tag", "active", "parent", "position", "rotation", "scale", "persistent"};

int property_index(std::string_view key) {
  for (std::size_t i = 0; i < kProperties.size(); ++i) {
    if (kProperties[i] == key) return static_cast<int>(i);
  }
  return -1;
}

// Object properties hold no references; parents are resolved apart.
class NoReferences final : public ReferenceResolver {
 public:
  bool object(std::string_view, GameObject*&, std::string& error) override {
    error = "references are not allowed here";
    return false;
  }
  bool component(std::string_view, const ComponentType&, Component*&, std::string& error) override {
    error = "references are not allowed here";
    return false;
  }
};

// References among a parsed file's objects; `built` maps them to the objects made from it.
class FileResolver final : public ReferenceResolver {
 public:
  FileResolver(const ParsedScene& scene, const std::vector<GameObject*>* built)
      : scene_(scene), built_(built) {}

  bool object(std::string_view ref, GameObject*& out, std::string& error) override {
    int i = find(ref, error);
    if (i < 0) return false;
    out = built_ ? (*built_)[static_cast<std::size_t>(i)] : nullptr;
    return true;
  }
  bool component(std::string_view ref, const ComponentType& type, Component*& out,
                 std::string& error) override {
    int i = find(ref, error);
    if (i < 0) return false;
    const ParsedObject& o = scene_.objects()[static_cast<std::size_t>(i)];
    if (built_) {
      out = type.first_on(*(*built_)[static_cast<std::size_t>(i)]);
      if (out) return true;
    } else {
      out = nullptr;
      for (const ParsedComponent& c : o.components) {
        if (c.type->is_a(type)) return true;
      }
    }
    error = "object " + quoted(o.name) + " has no " + type.label();
    return false;
  }

 private:
  int find(std::string_view ref, std::string& error) const {
    int i = scene_.resolve(ref, scene_.objects().size());
    if (i < 0) error = "no object " + quoted(ref) + " in this scene file";
    return i;
  }
  const ParsedScene& scene_;
  const std::vector<GameObject*>* built_;
};

}  // namespace

// ---- parser ------------------------------------------------------------------------------

class SceneParser {
 public:
  SceneParser(std::string_view text, std::string_view file, const ComponentRegistry& registry,
              std::string& error)
      : lexer_(text), registry_(registry), error_(error) {
    scene_.file_ = std::string(file);
    scene_.registry_ = &registry;
  }

  std::optional<ParsedScene> run() {
    bool seen_scene = false;
    for (;;) {
      Token t;
      if (!next(t)) return std::nullopt;
      if (t.kind == Tok::Newline) continue;
      if (t.kind == Tok::End) break;
      if (t.kind != Tok::Word) {
        return fail(t.line, "expected scene, object, component or NAME = VALUE, got " + shown(t));
      }
      Token ahead;
      if (!peek(ahead)) return std::nullopt;
      const bool keyword = ahead.kind != Tok::Equals;
      if (keyword && t.text == "scene") {
        if (seen_scene) return fail(t.line, "a second scene line");
        if (!scene_.objects_.empty()) return fail(t.line, "the scene line must come first");
        if (!name_token(scene_.name_, "scene name")) return std::nullopt;
        seen_scene = true;
      } else if (!seen_scene) {
        return fail(t.line, "the file must start with scene \"Name\"");
      } else if (keyword && t.text == "object") {
        if (!start_object(t.line)) return std::nullopt;
      } else if (keyword && t.text == "component") {
        if (!start_component(t.line)) return std::nullopt;
      } else if (!keyword) {
        next(ahead);  // '='
        if (!assignment(t)) return std::nullopt;
        continue;  // the value reader has taken the end of the line
      } else {
        return fail(t.line, "expected '=' after " + quoted(t.text) + ", got " + shown(ahead));
      }
      if (!end_of_line()) return std::nullopt;
    }
    if (!seen_scene) return fail(1, "the file must start with scene \"Name\"");
    object_ = nullptr;
    component_ = nullptr;
    index_names();
    if (!resolve_parents() || !check_fields()) return std::nullopt;
    return std::move(scene_);
  }

 private:
  // "file:line: object "X", component C, field "f": " for the current place.
  std::nullopt_t fail(int line, const std::string& what) {
    std::string s = scene_.file_ + ":" + std::to_string(line) + ": ";
    std::string place;
    if (object_) place = "object " + quoted(object_->name);
    if (component_) place += ", component " + component_->type->name();
    if (!key_.empty()) {
      place += (place.empty() ? "" : ", ") + std::string(component_ ? "field " : "property ") +
               quoted(key_);
    }
    error_ = s + (place.empty() ? "" : place + ": ") + what;
    return std::nullopt;
  }

  bool next(Token& t) {
    std::string e;
    if (lexer_.next(t, e)) return true;
    fail(t.line, e);
    return false;
  }
  bool peek(Token& t) {
    std::string e;
    if (lexer_.peek(t, e)) return true;
    fail(t.line, e);
    return false;
  }

  bool end_of_line() {
    Token t;
    if (!next(t)) return false;
    if (t.kind == Tok::Newline || t.kind == Tok::End) return true;
    fail(t.line, "expected the end of the line, got " + shown(t));
    return false;
  }

  // A quoted string or a bare word.
  bool name_token(std::string& out, std::string_view what) {
    Token t;
    if (!next(t)) return false;
    if (t.kind == Tok::String) {
      out = t.escaped ? unescape(t.text) : std::string(t.text);
      return true;
    }
    if (t.kind == Tok::Word) {
      out = std::string(t.text);
      return true;
    }
    fail(t.line, "expected the " + std::string(what) + ", got " + shown(t));
    return false;
  }

  bool start_object(int line) {
    object_ = nullptr;
    component_ = nullptr;
    ParsedObject o;
    o.line = line;
    if (!name_token(o.name, "object name")) return false;
    if (o.name.empty()) {
      fail(line, "an object needs a name");
      return false;
    }
    scene_.objects_.push_back(std::move(o));
    object_ = &scene_.objects_.back();
    property_lines_.fill(0);
    pending_.emplace_back();
    return true;
  }

  bool start_component(int line) {
    if (!object_) {
      fail(line, "a component must follow an object line");
      return false;
    }
    component_ = nullptr;
    std::string name;
    if (!name_token(name, "component class")) return false;
    const ComponentClass* type = registry_.find(name);
    if (!type) {
      fail(line, "unknown component class " + quoted(name) +
                     suggestion(name, registry_.class_names()));
      return false;
    }
    if (object_->components.empty()) object_->components.reserve(4);
    object_->components.push_back(ParsedComponent{type, {}, line});
    component_ = &object_->components.back();
    return true;
  }

  bool read_value(SceneValue& value) {
    std::string e;
    int line = 0;
    ValueReader reader(lexer_);
    if (!reader.read(value, e, line)) {
      fail(line, e);
      return false;
    }
    return end_of_line();
  }

  bool assignment(const Token& key) {
    key_ = key.text;
    struct ClearKey {
      std::string_view& k;
      ~ClearKey() { k = {}; }
    } clear{key_};
    if (!object_) {
      key_ = {};
      fail(key.line, "a property outside an object (start one with object \"Name\")");
      return false;
    }
    if (component_) return component_field(key);
    int p = property_index(key.text);
    if (p < 0) {
      std::string known;
      for (auto name : kProperties) known += (known.empty() ? "" : ", ") + std::string(name);
      fail(key.line, "unknown object property" + suggestion(key.text, kProperties) +
                         " (properties are " + known + "; component fields go after a component line)");
      return false;
    }
    int& seen = property_lines_[static_cast<std::size_t>(p)];
    if (seen) {
      fail(key.line, "set twice (first on line " + std::to_string(seen) + ")");
      return false;
    }
    seen = key.line;
    SceneValue v;
    if (!read_value(v)) return false;
    NoReferences none;
    std::string e;
    bool ok = true;
    ParsedObject& o = *object_;
    switch (static_cast<Property>(p)) {
      case kTag: ok = field_io::read(v, none, o.tag, e); break;
      case kActive: ok = field_io::read(v, none, o.active, e); break;
      case kPersistent:
        ok = field_io::read(v, none, o.persistent, e);
        pending_.back().persistent_line = key.line;
        break;
      case kPosition: ok = field_io::read(v, none, o.position, e); break;
      case kScale: ok = field_io::read(v, none, o.scale, e); break;
      case kRotation: {
        Vec3 r;
        ok = field_io::read(v, none, r, e);
        o.rotation = r;
        break;
      }
      case kParent:
        if (v.kind == SceneValue::Kind::Null) break;
        if (v.kind != SceneValue::Kind::Text) {
          ok = false;
          e = "expected the name or path of an object declared before this one, or null";
          break;
        }
        pending_.back().parent = std::move(v.text);
        pending_.back().parent_line = key.line;
        break;
      case kPropertyCount: break;
    }
    if (!ok) fail(v.line, e);
    return ok;
  }

  bool component_field(const Token& key) {
    const FieldAccess* field = component_->type->field(key.text);
    if (!field) {
      if (property_index(key.text) >= 0) {
        fail(key.line, "an object property after a component (object properties go before the object's first component)");
        return false;
      }
      std::vector<std::string_view> names;
      for (const auto& f : component_->type->fields()) names.emplace_back(f->name());
      std::string hint = suggestion(key.text, names);
      if (hint.empty()) {
        std::string list;
        for (auto n : names) list += (list.empty() ? "" : ", ") + std::string(n);
        hint = " (" + component_->type->name() + " has " + list + ")";
      }
      fail(key.line, "unknown field" + hint);
      return false;
    }
    for (const ParsedField& f : component_->fields) {
      if (f.field == field) {
        fail(key.line, "set twice (first on line " + std::to_string(f.line) + ")");
        return false;
      }
    }
    if (component_->fields.empty()) component_->fields.reserve(4);
    component_->fields.push_back(ParsedField{field, {}, key.line});
    return read_value(component_->fields.back().value);
  }

  void index_names() {
    auto& order = scene_.by_name_;
    order.resize(scene_.objects_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    const auto& objects = scene_.objects_;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      const std::string& na = objects[static_cast<std::size_t>(a)].name;
      const std::string& nb = objects[static_cast<std::size_t>(b)].name;
      int c = na.compare(nb);
      return c != 0 ? c < 0 : a < b;
    });
  }

  bool resolve_parents() {
    auto& objects = scene_.objects_;
    for (std::size_t i = 0; i < objects.size(); ++i) {
      object_ = &objects[i];
      const Pending& pending = pending_[i];
      const std::string& ref = pending.parent;
      const int line = pending.parent_line;
      if (!line) continue;
      key_ = "parent";
      int p = scene_.resolve(ref, i);
      if (p < 0) {
        if (scene_.resolve(ref, objects.size()) >= 0) {
          fail(line, quoted(ref) + " is declared after this object (a parent must come before its children)");
        } else {
          fail(line, "no object " + quoted(ref) + " declared before this one");
        }
        return false;
      }
      object_->parent = p;
      if (object_->persistent) {
        key_ = "persistent";
        fail(pending.persistent_line, "only root objects can be persistent (this one has a parent)");
        return false;
      }
    }
    key_ = {};
    return true;
  }

  bool check_fields() {
    FileResolver refs(scene_, nullptr);
    std::string e;
    for (ParsedObject& o : scene_.objects_) {
      object_ = &o;
      for (ParsedComponent& c : o.components) {
        component_ = &c;
        for (const ParsedField& f : c.fields) {
          if (!f.field->assign(nullptr, f.value, refs, e)) {
            key_ = f.field->name();
            fail(f.line, e);
            return false;
          }
        }
      }
      component_ = nullptr;
    }
    object_ = nullptr;
    return true;
  }

  Lexer lexer_;
  const ComponentRegistry& registry_;
  std::string& error_;
  ParsedScene scene_;
  ParsedObject* object_ = nullptr;
  ParsedComponent* component_ = nullptr;
  std::string_view key_;
  std::array<int, kPropertyCount> property_lines_{};
  // Per object: the parent as written, resolved once every object is known.
  struct Pending {
    std::string parent;
    int parent_line = 0;
    int persistent_line = 0;
  };
  std::vector<Pending> pending_;
};

// ---- parsed scenes -----------------------------------------------------------------------

std::size_t ParsedScene::component_count() const {
  std::size_t n = 0;
  for (const ParsedObject& o : objects_) n += o.components.size();
  return n;
}

int ParsedScene::resolve(std::string_view ref, std::size_t limit) const {
  auto named = [&](std::string_view name) {
    auto less = [&](int a, std::string_view b) {
      return std::string_view(objects_[static_cast<std::size_t>(a)].name) < b;
    };
    auto first = std::lower_bound(by_name_.begin(), by_name_.end(), name, less);
    auto last = first;
    while (last != by_name_.end() && objects_[static_cast<std::size_t>(*last)].name == name) ++last;
    return std::pair{first, last};
  };
  const int lim = static_cast<int>(limit);
  if (auto [first, last] = named(ref); first != last && *first < lim) return *first;
  if (ref.find('/') == std::string_view::npos) return -1;

  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    std::size_t slash = ref.find('/', start);
    parts.push_back(ref.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // Like the engine's path lookup: every root of that name, then the first child per step.
  auto [roots, roots_end] = named(parts[0]);
  for (auto r = roots; r != roots_end && *r < lim; ++r) {
    if (objects_[static_cast<std::size_t>(*r)].parent != -1) continue;
    int at = *r;
    for (std::size_t k = 1; k < parts.size() && at >= 0; ++k) {
      auto [c, c_end] = named(parts[k]);
      int found = -1;
      for (; c != c_end && *c < lim; ++c) {
        if (objects_[static_cast<std::size_t>(*c)].parent == at) {
          found = *c;
          break;
        }
      }
      at = found;
    }
    if (at >= 0) return at;
  }
  return -1;
}

void ParsedScene::build(Engine& engine) const {
  if (!engine.registry()) engine.set_registry(registry_);
  engine.begin_scene_build();
  struct EndBuild {
    Engine& e;
    ~EndBuild() { e.end_scene_build(); }
  } end_build{engine};

  std::vector<GameObject*> made(objects_.size());
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    const ParsedObject& o = objects_[i];
    GameObject* parent = o.parent >= 0 ? made[static_cast<std::size_t>(o.parent)] : nullptr;
    GameObject& g = engine.create_object(o.name, parent);
    if (o.tag != "Untagged") g.set_tag(o.tag);
    g.set_local_position(o.position);
    if (o.rotation) g.set_local_euler_angles(*o.rotation);
    g.set_local_scale(o.scale);
    if (!o.active) g.set_active(false);
    made[i] = &g;
  }
  // Every component exists before any field is set, so references to components resolve.
  std::vector<Component*> components;
  components.reserve(component_count());
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    for (const ParsedComponent& c : objects_[i].components) {
      components.push_back(&made[i]->attach(registry_->create(*c.type)));
    }
  }
  FileResolver refs(*this, &made);
  std::string error;
  std::size_t k = 0;
  for (const ParsedObject& o : objects_) {
    for (const ParsedComponent& c : o.components) {
      Component* target = components[k++];
      for (const ParsedField& f : c.fields) {
        if (!f.field->assign(target, f.value, refs, error)) {
          throw std::runtime_error(file_ + ":" + std::to_string(f.line) + ": object " +
                                   quoted(o.name) + ", component " + c.type->name() +
                                   ", field " + quoted(f.field->name()) + ": " + error);
        }
      }
    }
  }
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    if (objects_[i].persistent) engine.dont_destroy_on_load(*made[i]);
  }
}

// ---- entry points ------------------------------------------------------------------------

std::optional<ParsedScene> parse_scene(std::string_view text, std::string_view file_name,
                                       const ComponentRegistry& registry, std::string& error) {
  return SceneParser(text, file_name, registry, error).run();
}

std::optional<ParsedScene> read_scene_file(const std::string& path,
                                           const ComponentRegistry& registry, std::string& error) {
  std::string text;
  IoStatus s = PosixFileSystem::instance().read_file(path, text, kMaxSceneFileBytes);
  if (!s.ok()) {
    error = path + ": " + s.message;
    return std::nullopt;
  }
  return parse_scene(text, path, registry, error);
}

bool check_scene_file(const std::string& path, const ComponentRegistry& registry,
                      std::string& error) {
  return read_scene_file(path, registry, error).has_value();
}

namespace {

// Parsed files by path, reused while the file's modification time and size stay the same.
class SceneFileCache {
 public:
  explicit SceneFileCache(const ComponentRegistry& registry) : registry_(registry) {}

  std::shared_ptr<const ParsedScene> get(const std::string& path, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      error = path + ": " + std::strerror(errno);
      return nullptr;
    }
    Stamp stamp{static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                static_cast<std::int64_t>(st.st_size)};
    auto it = entries_.find(path);
    if (it != entries_.end() && it->second.stamp == stamp) return it->second.scene;
    std::optional<ParsedScene> parsed = read_scene_file(path, registry_, error);
    if (!parsed) {
      if (it != entries_.end()) entries_.erase(it);
      return nullptr;
    }
    auto scene = std::make_shared<const ParsedScene>(std::move(*parsed));
    entries_[path] = Entry{stamp, scene};
    return scene;
  }

 private:
  struct Stamp {
    std::int64_t mtime_ns = 0;
    std::int64_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct Entry {
    Stamp stamp;
    std::shared_ptr<const ParsedScene> scene;
  };
  const ComponentRegistry& registry_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace

ScenePreparer make_scene_preparer(const ComponentRegistry& registry) {
  auto cache = std::make_shared<SceneFileCache>(registry);
  return [cache](const SceneBuildEntry& entry,
                 std::string& error) -> std::function<void(Engine&)> {
    std::shared_ptr<const ParsedScene> scene = cache->get(entry.path, error);
    if (!scene) return {};
    if (scene->name() != entry.name) {
      error = entry.path + ":1: the file is scene " + quoted(scene->name()) +
              " but the build list calls it " + quoted(entry.name);
      return {};
    }
    return [scene](Engine& engine) { scene->build(engine); };
  };
}

std::optional<SceneValue> parse_scene_value(std::string_view text, std::string& error) {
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

// ---- build list --------------------------------------------------------------------------

namespace {

// Splits a build-list line into words: quoted (with escapes) or runs of non-spaces.
bool split_line(std::string_view line, std::vector<std::string>& words, std::string& error) {
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    if (c == '"') {
      Lexer lexer(line.substr(i));
      Token t;
      if (!lexer.next(t, error)) return false;
      words.push_back(t.escaped ? unescape(t.text) : std::string(t.text));
      i += t.text.size() + 2;
      continue;
    }
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') ++i;
    words.emplace_back(line.substr(start, i - start));
  }
  return true;
}

}  // namespace

std::optional<std::vector<SceneBuildEntry>> read_build_list(const std::string& scenes_dir,
                                                            std::string& error) {
  const std::string path = scenes_dir + "/build.txt";
  std::string text;
  IoStatus s = PosixFileSystem::instance().read_file(path, text, kMaxSceneFileBytes);
  if (!s.ok()) {
    error = path + ": " + s.message;
    return std::nullopt;
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::vector<SceneBuildEntry> list;
  std::vector<int> lines;
  int line_no = 0;
  for (std::size_t pos = 0; pos <= text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    ++line_no;
    std::vector<std::string> words;
    std::string e;
    const std::string at = path + ":" + std::to_string(line_no) + ": ";
    if (!split_line(line, words, e)) {
      error = at + e;
      return std::nullopt;
    }
    if (words.empty()) continue;
    if (words.size() != 2) {
      error = at + "expected NAME FILE (quote a name with spaces), got " +
              std::to_string(words.size()) + (words.size() == 1 ? " word" : " words");
      return std::nullopt;
    }
    for (std::size_t k = 0; k < list.size(); ++k) {
      if (list[k].name == words[0]) {
        error = at + "scene " + quoted(words[0]) + " is listed twice (first on line " +
                std::to_string(lines[k]) + ")";
        return std::nullopt;
      }
    }
    std::string file = scenes_dir + "/" + words[1];
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      error = at + "no scene file " + quoted(words[1]) + " in " + scenes_dir;
      return std::nullopt;
    }
    list.push_back(SceneBuildEntry{words[0], std::move(file)});
    lines.push_back(line_no);
  }
  if (list.empty()) {
    error = path + ": lists no scenes";
    return std::nullopt;
  }
  return list;
}

}  // namespace engine
