#pragma once
// Rasterises a draw list with an SDL renderer (the window's, or the software renderer of
// an offscreen surface for screenshots), texts with SDL_ttf.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/screen/draw_list.hpp"
#include "app/player/png.hpp"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct _TTF_Font;

namespace player {

// The window paints the screen model; its types read here as the window's own.
using namespace screen;

/// The font texts are drawn with: $FARMCART_FONT when set, else DejaVu Sans from the usual
/// system folders; empty when none is found.
std::string find_font();
/// The display font titles are set in: $FARMCART_TITLE_FONT when set, else Comfortaa Bold from
/// the usual system folders; empty when none is found (titles use the body font then).
std::string find_title_font();

class Painter {
 public:
  /// Draws with `renderer` (not owned). Without a usable font, texts are drawn as bars (and
  /// one line says so on stderr).
  Painter(SDL_Renderer* renderer, const std::string& font_path);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  /// Clears the target and draws every command of `list`.
  void paint(const DrawList& list);
  /// Shapes are filled straight into these pixels (the software canvas's own surface, which
  /// `renderer` draws to) instead of through the renderer's triangles.
  void fill_directly(SDL_Surface* surface) { surface_ = surface; }
  bool has_font() const { return font_ok_; }
  /// True when titles are set in the display font.
  bool has_title_font() const { return title_ok_; }
  /// True when the font has a glyph for `c` (always true without a font: texts are bars then).
  bool has_glyph(char32_t c);
  /// Texts kept as textures (each drawn recently).
  std::size_t cached_texts() const { return texts_.size(); }
  /// How wide the painter draws one line of `text` in lines `height` pixels high; -1 without a
  /// font. (The screen model measures texts itself; this checks that it measures right.)
  int drawn_width(const std::string& text, float height);

 private:
  struct Text {
    SDL_Texture* fill = nullptr;
    SDL_Texture* outline = nullptr;
    int w = 0, h = 0, outline_px = 0;
    std::int64_t used = 0;
  };
  _TTF_Font* font(int points, int outline_px, bool title = false);
  /// True when the display font has every character of `text`.
  bool title_covers(const std::string& text);
  Text* text(const DrawCommand& c);
  void draw_polygon(const DrawCommand& c);
  /// The polygon's outline, when it has one.
  void draw_outline(const DrawCommand& c);
  void draw_circle(const DrawCommand& c);
  void draw_text(const DrawCommand& c);
  void forget_stale_texts();
  /// Short one-line ASCII texts (the clock, distances, key tags) are drawn glyph by glyph from
  /// a cache, so a text that changes every frame costs no new textures.
  bool draw_glyphs(const DrawCommand& c);
  struct Glyph {
    SDL_Texture* fill = nullptr;
    SDL_Texture* outline = nullptr;
    int w = 0, h = 0, ow = 0, oh = 0, advance = 0, outline_px = 0;
  };
  Glyph* glyph(char ch, int px, bool outlined, bool title);

  bool direct_fill(const DrawCommand& c);
  SDL_Renderer* renderer_;
  SDL_Surface* surface_ = nullptr;
  std::string font_path_;
  bool font_ok_ = false;
  bool ttf_ = false;
  float height_per_point_ = 1.17f;
  std::string title_path_;
  bool title_ok_ = false;
  float title_height_per_point_ = 1.17f;
  std::unordered_map<std::int64_t, _TTF_Font*> fonts_;  // points * 64 + outline
  std::unordered_map<std::string, Text> texts_;
  std::unordered_map<std::int64_t, Glyph> glyphs_;  // (px * 2 + outlined) * 256 + char
  std::string key_;
  std::int64_t frame_ = 0;
  struct Scratch;  // vertex buffers, reused between frames
  std::unique_ptr<Scratch> scratch_;
};

/// Draws draw lists into an image with SDL's software renderer; needs no display.
class Canvas {
 public:
  /// A `width` x `height` canvas; ok() is false (with `error`) when SDL cannot make one.
  Canvas(int width, int height, const std::string& font_path = find_font());
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool ok() const { return painter_ != nullptr; }
  const std::string& error() const { return error_; }
  bool has_font() const { return painter_ && painter_->has_font(); }
  int drawn_width(const std::string& text, float height) { return painter_ ? painter_->drawn_width(text, height) : -1; }

  /// Draws `list` (made for this canvas's size) over the whole canvas.
  void paint(const DrawList& list);
  /// The pixels painted last.
  Image image() const;

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Painter> painter_;
  std::string error_;
};

}  // namespace player
