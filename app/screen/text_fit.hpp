#pragma once
// How wide a text is drawn, and fitting a text into a box: the screen model decides where
// lines break and how high they are, so every painter (SDL, the browser's canvas) shows a
// label inside its panel. Widths are DejaVu Sans Bold's advances (the font the painters use),
// for a text whose lines are `height` pixels apart.

#include <string>
#include <string_view>

namespace screen {

/// Width in pixels of the widest line of `text` (lines split at '\n').
float text_width(std::string_view text, float height);
/// Number of lines of `text`.
int text_lines(std::string_view text);

/// Fits `text` into `max_width` x `max_height` pixels: when much too wide (by more than 15 %), a
/// text that may wrap (`wrap`) breaks at spaces first; then the line height shrinks until the
/// widest line fits,
/// and the lines together fit `max_height`, in steps of 15 %. The result goes to `out`; returns
/// the line height, 0 when the text would have to shrink below a third of its height.
float fit_text(std::string_view text, float height, float max_width, float max_height, bool wrap,
               std::string& out);

}  // namespace screen
