// The build list, scenes/build.txt: one scene per line, NAME FILE.
#include <string>
#include <vector>

#include "platform/file_io.hpp"
#include "platform/scene_file.hpp"
#include "platform/scene_lexer.hpp"

namespace engine {

using namespace scene_text;  // NOLINT(google-build-using-namespace)

namespace {

// Splits a build-list line into words: quoted (with escapes) or runs of non-spaces.
bool split_line(std::string_view line, std::vector<std::string>& words, std::string& error) {
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    // A carriage return counts as a space, so files with CRLF line ends read the same.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // Outside quotes a # ends the line even right after a word: Main#old gives the word Main.
    if (c == '#') break;
    if (c == '"') {
      Lexer lexer(line.substr(i));
      Token t;
      if (!lexer.next(t, error)) return false;
      words.push_back(t.escaped ? unescape(t.text) : std::string(t.text));
      // The token's text is still in its escaped form, so its length plus the two quotes is what
      // was read from the line: "Main Menu" moves on by 9 + 2 = 11.
      i += t.text.size() + 2;
      continue;
    }
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') ++i;
    words.emplace_back(line.substr(start, i - start));
  }
  return true;
}

// A relative path that stays in the folder: not absolute, no ".." step.
bool inside_folder(std::string_view file) {
  if (file.empty() || file.front() == '/') return false;
  // Compares whole steps between slashes, so a/../b is refused but a..b/c passes. After the last
  // step start becomes size + 1, which ends the loop.
  for (std::size_t start = 0; start <= file.size();) {
    std::size_t slash = file.find('/', start);
    if (slash == std::string_view::npos) slash = file.size();
    if (file.substr(start, slash - start) == "..") return false;
    start = slash + 1;
  }
  return true;
}

}  // namespace

// The first bad line refuses the whole list; error is written only when nothing is returned.
std::optional<std::vector<SceneBuildEntry>> read_build_list(const std::string& scenes_dir,
                                                            std::string& error) {
  const std::string path = scenes_dir + "/build.txt";
  std::string text;
  IoStatus s = read_text_file(path, text);
  if (!s.ok()) {
    error = s.message;  // it names the path
    return std::nullopt;
  }
  // Drops a UTF-8 byte order mark, which would otherwise become part of the first word.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::vector<SceneBuildEntry> list;
  std::vector<int> lines;
  int line_no = 0;
  // A last line without a newline is read too: in "A a\nB b" (7 characters) pos goes 0, 4, 8. An
  // empty file gives one empty line and ends at the "lists no scenes" error.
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
    // Names must be unique, but two names may share one file. The entry at k in lines is the line
    // number of the entry at k in list, so both grow together.
    for (std::size_t k = 0; k < list.size(); ++k) {
      if (list[k].name == words[0]) {
        error = at + "scene " + quoted(words[0]) + " is listed twice (first on line " +
                std::to_string(lines[k]) + ")";
        return std::nullopt;
      }
    }
    // Tested before the file system is asked, so a path with a ".." step is never looked up.
    if (!inside_folder(words[1])) {
      error = at + "scene file " + quoted(words[1]) +
              " is outside the scenes folder (a FILE is relative to it, without \"..\")";
      return std::nullopt;
    }
    std::string file = scenes_dir + "/" + words[1];
    // Said as what it is: a device or a FIFO there is no missing file.
    const FileInfo info = PosixFileSystem::instance().inspect(file);
    if (info.kind == FileInfo::Kind::Missing || info.kind == FileInfo::Kind::DanglingLink) {
      error = at + "no scene file " + quoted(words[1]) + " in " + scenes_dir;
      return std::nullopt;
    }
    if (info.kind != FileInfo::Kind::Regular) {
      error = at + "scene file " + quoted(words[1]) + " in " + scenes_dir + " is " + info.what +
              ", not a regular file";
      return std::nullopt;
    }
    // The stored path already starts with scenes_dir; callers need not add it again.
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
