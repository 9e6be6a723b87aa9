#pragma once
// UTF-8 in and out: what players type and scene texts write with \\u escapes.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// Splits UTF-8 into code points; false at the first malformed sequence (`out` then holds
/// what came before it).
bool decode_utf8(std::string_view utf8, std::u32string& out);
/// The length (1 to 4) of the well-formed UTF-8 sequence `s` starts with, its code point in
/// `c`; 0 when it starts malformed (a stray byte, an overlong form, a surrogate, cut short).
std::size_t utf8_sequence(std::string_view s, char32_t& c);
/// Code points that change how the text round them shows without showing themselves (C1
/// controls, bidirectional marks, embeddings, overrides and isolates, line and paragraph
/// separators): messages and transcripts escape them as they escape control bytes.
bool hides_in_text(char32_t c);
/// Appends code point `c` as UTF-8.
void append_utf8(std::string& out, char32_t c);

}  // namespace engine
