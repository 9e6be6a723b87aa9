/*
 * Turns a script of timed input, one event a line, into a list, plays the list into Input, and
 * writes events back as lines of the same form. read_key_events loads a file for parse_key_events,
 * which gives up at the first bad line; KeyReplay::deliver hands the events over as they come due.
 * Typed text has two forms, bare words and a quoted string with escapes, and format_key_event
 * picks one that parse_key_events reads back unchanged.
 */
#include "app/player/key_events.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/player/input.hpp"
#include "platform/file_io.hpp"

namespace player {

void KeyReplay::deliver(double now, Input& input, const DrawList& screen) {
  // Catches up on everything due by `now`, in list order; next_ keeps the place between calls, so
  // an event is not delivered twice. All events of one call are judged against the same `screen`.
  for (; due(now); ++next_) {
    const KeyEvent& e = events_[next_];
    if (!e.text.empty()) {
      input.text(e.text);
    } else if (e.erase) {
      input.erase();
    } else if (!e.pointer) {
      input.key(e.key, e.down, screen);
    } else if (e.move) {
      input.pointer_move(-1, e.at);
    } else if (e.down) {
      // The id -1 is the mouse. Multi-touch is on so that Input does not drop the press while
      // another pointer holds a button.
      input.pointer_down(-1, e.at, screen, true);
    } else {
      input.pointer_up(-1, e.at, screen);
    }
  }
}

namespace {

// A typed text in quotes: \" \\ \n \t \r and \xHH for the other control bytes (and DEL);
// every other byte as it is, so UTF-8 and broken UTF-8 alike come back byte for byte.
std::string escape_text(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Unsigned, because a UTF-8 byte above 0x7f can be negative as a plain char and would then
    // pass for a control byte below.
    const auto ch = static_cast<unsigned char>(c);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (ch < 0x20 || ch == 0x7f) {
          char hex[8];
          // Two digits even for small values, as byte 1 becomes \x01: unescape_text reads exactly
          // two, so a digit typed after it stays text.
          std::snprintf(hex, sizeof hex, "\\x%02x", ch);
          out += hex;
        } else {
          out += static_cast<char>(ch);
        }
    }
  }
  return out + "\"";
}

// The quoted text at the start of `in` (its opening quote included) into `out`; `end` is the
// length read, the closing quote included.
bool unescape_text(std::string_view in, std::string& out, std::size_t& end, std::string& why) {
  auto hex = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  for (std::size_t i = 1; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '"') {
      end = i + 1;
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash that ends the line leaves the loop and is reported as a missing closing quote.
    if (++i == in.size()) break;
    switch (in[i]) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'x': {
        // Here `i` is on the x, so both digits must still lie inside the line. For \x41 the result
        // is 4 * 16 + 1 = 65, the letter A.
        const int h = i + 2 < in.size() ? hex(in[i + 1]) : -1, l = i + 2 < in.size() ? hex(in[i + 2]) : -1;
        if (h < 0 || l < 0) {
          why = "\\x needs two hex digits";
          return false;
        }
        out += static_cast<char>(h * 16 + l);
        i += 2;
        break;
      }
      default:
        why = "unknown escape " + escape_text(in.substr(i - 1, 2)) + " in the text";
        return false;
    }
  }
  why = "the text has no closing quote";
  return false;
}

// Where the opening quote of "SECONDS text "..."" sits in `line`, or npos for another line.
std::size_t quoted_text_at(std::string_view line) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  std::size_t i = 0;
  while (i < line.size() && blank(line[i])) ++i;
  while (i < line.size() && !blank(line[i])) ++i;  // the time
  const std::size_t gap = i;
  while (i < line.size() && blank(line[i])) ++i;
  // Blanks are required on both sides of the word: 1 text"a" is not the quoted form and falls
  // through to the word parser.
  if (i == gap || line.substr(i, 4) != "text") return std::string_view::npos;
  i += 4;
  const std::size_t gap2 = i;
  while (i < line.size() && blank(line[i])) ++i;
  return i > gap2 && i < line.size() && line[i] == '"' ? i : std::string_view::npos;
}

}  // namespace

std::optional<std::vector<KeyEvent>> parse_key_events(std::string_view text, std::string& error) {
  std::vector<KeyEvent> events;
  int line_number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    // After a last line without a newline this is one past the end, which stops the loop.
    pos = nl + 1;
    ++line_number;
    // "SECONDS text "..."": every byte as typed (spaces, '#'), escaped where it must be.
    std::string quoted_text;
    bool has_quoted = false;
    // A '#' before the quote starts a comment, so #1 text "a" is skipped, while one after it
    // belongs to the text or to what follows. With no '#' at all, find gives npos, which is
    // greater than any `q`.
    if (std::size_t q = quoted_text_at(line); q != std::string_view::npos && line.find('#') > q) {
      std::string why;
      std::size_t end = 0;
      if (!unescape_text(line.substr(q), quoted_text, end, why)) {
        error = "line " + std::to_string(line_number) + ": " + why;
        return std::nullopt;
      }
      std::string_view rest = line.substr(q + end);
      if (auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
      if (rest.find_first_not_of(" \t\r") != std::string_view::npos) {
        error = "line " + std::to_string(line_number) + ": unexpected " + escape_text(rest) + " after the text";
        return std::nullopt;
      }
      line = line.substr(0, q);  // "SECONDS text", read as words below
      has_quoted = true;
    }
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
      std::size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
      if (i > start) words.push_back(line.substr(start, i - start));
    }
    // Blank and comment lines are skipped only after being counted, so errors name the line as an
    // editor shows it.
    if (words.empty()) continue;
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(line_number) + ": " + what;
      return std::nullopt;
    };
    KeyEvent e;
    // The whole word must be a number: 1.5s stops at the s and is refused. from_chars also accepts
    // inf and nan, hence the isfinite test.
    auto [end, ec] = std::from_chars(words[0].data(), words[0].data() + words[0].size(), e.seconds);
    if (ec != std::errc{} || end != words[0].data() + words[0].size() || !std::isfinite(e.seconds) ||
        e.seconds < 0) {
      return fail("\"" + std::string(words[0]) + "\" is not a time in seconds (0 or more)");
    }
    // Equal times are allowed and keep their order in the script. An earlier time after a later
    // one is refused because deliver stops at the first event not yet due, which would hold up
    // those behind it.
    if (!events.empty() && e.seconds < events.back().seconds) return fail("events must be in time order");
    if (has_quoted) {
      if (words.size() != 2 || words[1] != "text") return fail("expected SECONDS text \"TEXT\"");
      // deliver and format_key_event know a text event by its text not being empty; an empty one
      // would pass for a key event.
      if (quoted_text.empty()) return fail("the text is empty");
      e.text = std::move(quoted_text);
      events.push_back(e);
      continue;
    }
    if (words.size() == 2 && words[1] == "erase") {
      e.erase = true;
      events.push_back(e);
      continue;
    }
    if (words.size() >= 3 && words[1] == "text") {
      // Bare words are joined by one space, so runs of blanks shrink and a '#' has already cut the
      // line. Text that needs either must be quoted.
      for (std::size_t w = 2; w < words.size(); ++w) {
        if (w > 2) e.text += ' ';
        e.text += words[w];
      }
      events.push_back(e);
      continue;
    }
    // The third word decides between a key and a pointer line, and the word count and the verbs
    // allowed follow from it: "move" is refused for a key.
    const bool pointer = words.size() >= 3 && words[2] == "pointer";
    if (!pointer && words.size() != 3) return fail("expected SECONDS down|up KEY or SECONDS text WORDS");
    if (pointer && words.size() != 5) return fail("expected SECONDS down|up|move pointer X Y");
    if (words[1] == "down") {
      e.down = true;
    } else if (words[1] == "up") {
      e.down = false;
    } else if (pointer && words[1] == "move") {
      e.move = true;
    } else {
      return fail(std::string(pointer ? "expected down, up or move" : "expected down or up") + ", got \"" +
                  std::string(words[1]) + "\"");
    }
    if (pointer) {
      float xy[2] = {0, 0};
      for (int k = 0; k < 2; ++k) {
        const std::string_view w = words[static_cast<std::size_t>(3 + k)];
        // Fractions and negative values are accepted, so a position may lie off the screen.
        auto [p, err] = std::from_chars(w.data(), w.data() + w.size(), xy[k]);
        if (err != std::errc{} || p != w.data() + w.size() || !std::isfinite(xy[k])) {
          return fail("\"" + std::string(w) + "\" is not a pixel position");
        }
      }
      e.pointer = true;
      e.at = {xy[0], xy[1]};
      events.push_back(e);
      continue;
    }
    auto key = key_from_name(words[2]);
    if (!key) {
      std::string known;
      for (std::size_t k = 0; k < static_cast<std::size_t>(Key::Count); ++k) {
        known += (known.empty() ? "" : ", ") + std::string(key_name(static_cast<Key>(k)));
      }
      return fail("unknown key \"" + std::string(words[2]) + "\" (known: " + known + ")");
    }
    e.key = *key;
    events.push_back(e);
  }
  return events;
}

std::optional<std::vector<KeyEvent>> read_key_events(const std::string& path, std::string& error) {
  std::string text;
  engine::IoStatus status = engine::read_text_file(path, text);
  if (!status.ok()) {
    error = status.message;
    return std::nullopt;
  }
  auto events = parse_key_events(text, error);
  if (!events) error = path + ": " + error;
  return events;
}

std::string format_key_event(const KeyEvent& event) {
  // Room for any finite double, so a far-off time still reads back whole.
  auto fixed = [](double v, int decimals) {
    // The longest result is a sign, 309 digits, the point, three decimals and the terminator: 315
    // characters.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return std::string(buf);
  };
  // Times are rounded to the millisecond, 1.23456 to 1.235. Events closer than that may come out
  // equal, which the parser accepts.
  const std::string time = fixed(event.seconds, 3);
  if (!event.text.empty()) {
    // Plain words read back as they stand; anything else (spaces that words would lose, a
    // '#', a quote, control bytes) goes quoted.
    bool plain = event.text.front() != ' ' && event.text.back() != ' ' && event.text.front() != '"' &&
                 event.text.find("  ") == std::string::npos;
    // A tab counts as a control byte here, so it forces quotes. UTF-8 bytes and backslashes may
    // stay plain, since the parser does not unescape bare words.
    for (const char c : event.text) {
      const auto ch = static_cast<unsigned char>(c);
      plain = plain && ch >= 0x20 && ch != 0x7f && ch != '#';
    }
    return time + " text " + (plain ? event.text : escape_text(event.text));
  }
  if (event.erase) return time + " erase";
  // Positions are rounded to whole pixels, 10.6 to 11, so unlike text they may not read back
  // exactly.
  if (event.pointer) {
    return time + (event.move ? " move" : event.down ? " down" : " up") + " pointer " +
           fixed(static_cast<double>(event.at.x), 0) + " " + fixed(static_cast<double>(event.at.y), 0);
  }
  return time + (event.down ? " down " : " up ") + std::string(key_name(event.key));
}

}  // namespace player
