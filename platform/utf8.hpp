#pragma once
// UTF-8 in and out: what players type and scene texts write with \\u escapes.

#include <string>
#include <string_view>

namespace engine {

/// Splits UTF-8 into code points; false at the first malformed sequence (`out` then holds
/// what came before it).
bool decode_utf8(std::string_view utf8, std::u32string& out);
/// Appends code point `c` as UTF-8.
void append_utf8(std::string& out, char32_t c);

}  // namespace engine
