/*
 * Paints a list of polygons, circles and texts in order through an SDL renderer. Each paint starts
 * at the last shape that hides everything below it, then sends each later command to the routine
 * for its kind. Texts go through caches of fonts, glyphs and whole labels, stored white and tinted
 * when drawn; labels age by a frame counter, while fonts and glyphs stay until the painter goes.
 * The offscreen canvas owns a surface, a software renderer and a painter, and has the painter
 * write fills straight into the surface. Those textures belong to the renderer, so the painter
 * must be destroyed before it.
 */
#include "app/player/painter.hpp"

#include "app/player/fill.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace player {

namespace {

// `v` kept to lo..hi, NaN to lo: what becomes an int must fit one.
float within(float v, float lo, float hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }

// Clamps before scaling, so 1.3 gives 255 and not a wrapped byte; 0.5 gives 127.5, rounded to 128.
Uint8 channel(float v) {
  return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color to_sdl(engine::Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

// Tried from top to bottom, so a bold face anywhere in the same folder wins over the regular one.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};

constexpr const char* kTitleFontFiles[] = {
    "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
    "/usr/share/fonts/TTF/Comfortaa-Bold.ttf",
    "/usr/share/fonts/comfortaa/Comfortaa-Bold.ttf",
};

/// The next code point of UTF-8 `s` from `i` (a stray byte reads as itself).
char32_t next_code(const std::string& s, std::size_t& i) {
  // The lead byte tells how many bytes follow and which of its bits count. For C3 A9 one byte
  // follows: 3 shifted by 6 is C0, and with 29 from the second byte that makes E9. At least one
  // byte is consumed per call, so a caller's loop ends even on broken text.
  const auto b = static_cast<unsigned char>(s[i++]);
  int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  char32_t c = more == 3 ? b & 0x07u : more == 2 ? b & 0x0Fu : more == 1 ? b & 0x1Fu : b;
  // Stops early at the end of the text or at a byte that is no continuation, leaving that byte for
  // the next call.
  for (; more > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; --more) {
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
  }
  return c;
}

}  // namespace

// A path from the environment is returned without looking at the file; the Painter constructor
// finds out whether it opens.
std::string find_title_font() {
  if (const char* env = std::getenv("FARMCART_TITLE_FONT"); env && *env) return env;
  // With an error code, a missing or unreadable folder counts as "not a file" instead of throwing.
  std::error_code ec;
  for (const char* f : kTitleFontFiles) {
    if (std::filesystem::is_regular_file(f, ec)) return f;
  }
  return {};
}

// A set variable ends the search, so if its file does not open there is no fallback to the system
// fonts and texts become bars.
std::string find_font() {
  if (const char* env = std::getenv("FARMCART_FONT"); env && *env) return env;
  std::error_code ec;
  for (const char* f : kFontFiles) {
    if (std::filesystem::is_regular_file(f, ec)) return f;
  }
  return {};
}

// Defined here so the header needs no SDL types. It has to be complete before the constructor and
// destructor, which create and delete it. The draw routines share these buffers, so each clears a
// buffer before filling it.
struct Painter::Scratch {
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  std::vector<SDL_FPoint> line;
};

// Opens each font once at 100 points to learn its line height per point. Without a working body
// font the title font is not even looked for, so title_ok_ implies font_ok_.
Painter::Painter(SDL_Renderer* renderer, const std::string& font_path)
    : renderer_(renderer), font_path_(font_path), scratch_(std::make_unique<Scratch>()) {
  if (TTF_Init() == 0) {
    ttf_ = true;
    if (!font_path_.empty()) {
      if (TTF_Font* probe = TTF_OpenFont(font_path_.c_str(), 100)) {
        // A font 117 pixels high at 100 points gives 1.17. Commands give text heights in pixels
        // while SDL_ttf opens fonts by points, so later sizes are divided by this.
        height_per_point_ = static_cast<float>(TTF_FontHeight(probe)) / 100.0f;
        TTF_CloseFont(probe);
        font_ok_ = true;
      }
    }
    title_path_ = font_ok_ ? find_title_font() : std::string{};
    if (!title_path_.empty()) {
      if (TTF_Font* probe = TTF_OpenFont(title_path_.c_str(), 100)) {
        title_height_per_point_ = static_cast<float>(TTF_FontHeight(probe)) / 100.0f;
        TTF_CloseFont(probe);
        title_ok_ = true;
      }
    }
  }
  if (!font_ok_) {
    // The joined message is a temporary that lives until the end of this whole statement, so its
    // c_str() stays valid during the call.
    std::fprintf(stderr, "farmcart-play: %s; texts are drawn as bars\n",
                 font_path_.empty() ? "no font found (install fonts-dejavu-core or set FARMCART_FONT)"
                                    : ("cannot open the font " + font_path_).c_str());
  }
}

// Textures go while the renderer still exists, and fonts before SDL_ttf is shut down.
Painter::~Painter() {
  for (auto& [key, g] : glyphs_) {
    if (g.fill) SDL_DestroyTexture(g.fill);
    if (g.outline) SDL_DestroyTexture(g.outline);
  }
  for (auto& [key, t] : texts_) {
    if (t.fill) SDL_DestroyTexture(t.fill);
    if (t.outline) SDL_DestroyTexture(t.outline);
  }
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  // Balances only a TTF_Init that succeeded; the library counts its users, so several painters can
  // exist at once.
  if (ttf_) TTF_Quit();
}

// Returns a font owned by the cache, or null when it cannot be opened, so callers test the result
// and never close it. The outline width is part of the key because it is a setting of the opened
// font.
TTF_Font* Painter::font(int points, int outline_px, bool title) {
  const std::int64_t key = (std::int64_t{points} * 64 + outline_px) * 2 + (title ? 1 : 0);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont((title ? title_path_ : font_path_).c_str(), points);
  if (f && outline_px > 0) TTF_SetFontOutline(f, outline_px);
#if SDL_TTF_VERSION_ATLEAST(2, 20, 0)
  // A text of several lines is centred line by line, as the screen model places it.
  if (f) TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
#endif
  fonts_.emplace(key, f);  // a failure is remembered too, so it is not retried every frame
  return f;
}

// Decides for the whole text, so one missing character sends all of it to the body font instead of
// mixing two faces. An empty text counts as covered.
bool Painter::title_covers(const std::string& text) {
  if (!title_ok_) return false;
  // Which characters a font has does not depend on size, so one fixed size serves every check.
  TTF_Font* f = font(32, 0, true);
  if (!f) return false;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = next_code(text, i);
    // A newline is a line break and needs no glyph.
    if (c != '\n' && TTF_GlyphIsProvided32(f, static_cast<Uint32>(c)) == 0) return false;
  }
  return true;
}

// Asks the body font only. If it cannot be opened at this size the answer is true, as it is
// without a font.
bool Painter::has_glyph(char32_t c) {
  if (!font_ok_) return true;
  TTF_Font* f = font(32, 0);
  return !f || TTF_GlyphIsProvided32(f, static_cast<Uint32>(c)) != 0;
}

int Painter::drawn_width(const std::string& text, float height) {
  if (!font_ok_) return -1;
  const int px = std::clamp(static_cast<int>(std::lround(height)), 1, 2000);
  // Height 28 at 1.17 pixels per point is 23.9, so 24 points.
  const int points = std::clamp(static_cast<int>(std::lround(static_cast<float>(px) / height_per_point_)), 3, 600);
  TTF_Font* f = font(points, 0);
  int w = 0, h = 0;
  if (!f || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return -1;
  return w;
}

// Looks the label up, or renders and stores it. The colours are not in the key, since the textures
// are white and tinted when drawn; whether there is an outline is, since that needs a second
// texture.
Painter::Text* Painter::text(const DrawCommand& c) {
  const int px = static_cast<int>(std::lround(within(c.text_height, 1.0f, 2000.0f)));
  const bool outlined = c.outline.a > 0;
  key_.assign(c.text);
  // The zero byte keeps text and size apart: without it "1" at 24 pixels and "12" at 4 would both
  // give "124".
  key_ += '\0';
  key_ += std::to_string(px);
  key_ += outlined ? "o" : "";
  key_ += c.font == TextFont::Title ? "T" : "";
  if (auto it = texts_.find(key_); it != texts_.end()) {
    // Marks the label as in use, which keeps forget_stale_texts from dropping it.
    it->second.used = frame_;
    return &it->second;
  }
  // A title in the display font when it has every character (a player's name may not).
  const bool title = c.font == TextFont::Title && title_covers(c.text);
  // Each face has its own ratio, so a title that falls back to the body font must be sized with
  // the body's. The coverage test above runs only for labels not yet cached.
  const float per_point = title ? title_height_per_point_ : height_per_point_;
  const int points = std::clamp(static_cast<int>(std::lround(static_cast<float>(px) / per_point)), 3, 600);
  // No screen shows more than a few hundred characters of one label; a longer text (a
  // 100,000-character name) is rendered cut, at a character boundary, instead of stalling
  // the frame for seconds on a surface no texture can hold.
  constexpr std::size_t kMostRenderedBytes = 4096;
  std::string cut;
  // Points into the command's text or into `cut`, which is declared outside the branch so that it
  // outlives the pointer.
  const char* rendered = c.text.c_str();
  if (c.text.size() > kMostRenderedBytes) {
    // If byte 4096 is a continuation byte, the cut moves back to the start of that character and
    // leaves it out whole.
    std::size_t end = kMostRenderedBytes;
    while (end > 0 && (static_cast<unsigned char>(c.text[end]) & 0xC0) == 0x80) --end;
    cut.assign(c.text, 0, end);
    rendered = cut.c_str();
  }
  Text t;
  t.used = frame_;
  const SDL_Color white{255, 255, 255, 255};
  if (TTF_Font* f = font(points, 0, title)) {
    // A wrap width of 0 breaks lines only at newlines.
    if (SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, rendered, white, 0)) {
      t.w = s->w;
      t.h = s->h;
      t.fill = SDL_CreateTextureFromSurface(renderer_, s);
      SDL_FreeSurface(s);
    }
  }
  if (outlined && t.fill) {
    // A fourteenth of the height, at least one pixel: 28 gives 2, and 10 gives 0.7, rounded to 1.
    // The width is stored because the outline picture must later be shifted by it.
    t.outline_px = std::max(1, static_cast<int>(std::lround(static_cast<float>(px) / 14.0f)));
    if (TTF_Font* f = font(points, t.outline_px, title)) {
      if (SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, rendered, white, 0)) {
        t.outline = SDL_CreateTextureFromSurface(renderer_, s);
        SDL_FreeSurface(s);
      }
    }
  }
  for (SDL_Texture* tex : {t.fill, t.outline}) {
    if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  }
  // Stored even when rendering failed, so a bad label is not tried again on each frame; draw_text
  // checks for the missing fill. The pointer stays valid when the map grows, until the entry is
  // erased.
  return &texts_.emplace(key_, t).first->second;
}

Painter::Glyph* Painter::glyph(char ch, int px, bool outlined, bool title) {
  // Packs size, outline, face and character into separate places: a plain body "A" (65) at 20
  // pixels is 80 * 256 + 65 = 20545.
  const std::int64_t key =
      ((std::int64_t{px} * 2 + (outlined ? 1 : 0)) * 2 + (title ? 1 : 0)) * 256 + static_cast<unsigned char>(ch);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  Glyph g;
  const float per_point = title ? title_height_per_point_ : height_per_point_;
  const int points = std::clamp(static_cast<int>(std::lround(static_cast<float>(px) / per_point)), 3, 600);
  const SDL_Color white{255, 255, 255, 255};
  const Uint16 code = static_cast<unsigned char>(ch);
  if (TTF_Font* f = font(points, 0, title)) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0;
    // The advance is kept apart from the picture, so a glyph whose picture cannot be made still
    // takes up its space in the line.
    TTF_GlyphMetrics(f, code, &minx, &maxx, &miny, &maxy, &g.advance);
    if (SDL_Surface* s = TTF_RenderGlyph_Blended(f, code, white)) {
      g.w = s->w;
      g.h = s->h;
      g.fill = SDL_CreateTextureFromSurface(renderer_, s);
      SDL_FreeSurface(s);
    }
  }
  if (outlined) {
    g.outline_px = std::max(1, static_cast<int>(std::lround(static_cast<float>(px) / 14.0f)));
    if (TTF_Font* f = font(points, g.outline_px, title)) {
      if (SDL_Surface* s = TTF_RenderGlyph_Blended(f, code, white)) {
        // The outlined picture is larger than the plain one, so its size is stored separately.
        g.ow = s->w;
        g.oh = s->h;
        g.outline = SDL_CreateTextureFromSurface(renderer_, s);
        SDL_FreeSurface(s);
      }
    }
  }
  for (SDL_Texture* tex : {g.fill, g.outline}) {
    if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  }
  return &glyphs_.emplace(key, g).first->second;
}

// Returns false before anything is drawn when the text does not suit this path, so draw_text can
// go on with the whole-label cache.
bool Painter::draw_glyphs(const DrawCommand& c) {
  // Counts bytes, which for the ASCII accepted below is the number of characters.
  if (c.text.size() > 12) return false;
  for (char ch : c.text) {
    if (ch < 32 || ch > 126) return false;  // newlines and non-ASCII go the whole-text way
  }
  const int px = static_cast<int>(std::lround(within(c.text_height, 1.0f, 2000.0f)));
  const bool outlined = c.outline.a > 0;
  const bool title = c.font == TextFont::Title && title_ok_;  // ASCII: the display font has it all
  int width = 0, height = 0;
  for (char ch : c.text) {
    // The first loop fills the cache and measures; drawing can start only once the full width is
    // known, because the text is centred.
    const Glyph* g = glyph(ch, px, outlined, title);
    width += g->advance;
    height = std::max(height, g->h);
  }
  // Whole pixels keep the glyph pictures sharp: a width of 57 centred on 100 starts at 71.5,
  // rounded to 72.
  float x = std::round(c.centre.x - static_cast<float>(width) / 2);
  const float y = std::round(c.centre.y - static_cast<float>(height) / 2);
  const SDL_Color o = to_sdl(c.outline), f = to_sdl(c.fill);
  // Pass 0 draws all the outlines and pass 1 all the fills, so the outline of one letter does not
  // cover the letter before it. Without an outline it starts at pass 1.
  for (int pass = outlined ? 0 : 1; pass < 2; ++pass) {
    float pen = x;
    for (char ch : c.text) {
      const Glyph* g = glyph(ch, px, outlined, title);
      SDL_Texture* tex = pass == 0 ? g->outline : g->fill;
      if (tex) {
        const SDL_Color col = pass == 0 ? o : f;
        // The tint stays on the texture, and the same glyph serves texts of other colours, so it
        // is set before each copy.
        SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
        SDL_SetTextureAlphaMod(tex, col.a);
        // The outlined picture reaches outline_px further out on each side, so it starts that much
        // further left and up to sit around the fill.
        const auto pad = pass == 0 ? static_cast<float>(g->outline_px) : 0.0f;
        const SDL_FRect dst{pen - pad, y - pad, static_cast<float>(pass == 0 ? g->ow : g->w),
                            static_cast<float>(pass == 0 ? g->oh : g->h)};
        SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
      }
      pen += static_cast<float>(g->advance);
    }
  }
  (void)x;
  return true;
}

void Painter::forget_stale_texts() {
  for (auto it = texts_.begin(); it != texts_.end();) {
    // Runs on every 60th frame, so a label goes between 121 and 180 frames after its last use. One
    // last used in frame 59 goes in frame 180, one from frame 60 in frame 240.
    if (frame_ - it->second.used > 120) {
      if (it->second.fill) SDL_DestroyTexture(it->second.fill);
      if (it->second.outline) SDL_DestroyTexture(it->second.outline);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

// Returns true when the fill is done. False means there is no surface or nothing to fill, and the
// caller carries on with the renderer.
bool Painter::direct_fill(const DrawCommand& c) {
  if (!surface_ || c.fill.a <= 0) return false;
  // What the renderer has queued goes first, so the order of painting holds.
  SDL_RenderFlush(renderer_);
  const SDL_Color col = to_sdl(c.fill);
  // The canvas makes its surface with bytes in this same order; a surface in another pixel format
  // would get swapped colours.
  const std::uint8_t rgba[4] = {col.r, col.g, col.b, col.a};
  const PixelTarget target{static_cast<std::uint8_t*>(surface_->pixels), surface_->w, surface_->h, surface_->pitch};
  if (c.kind == DrawKind::Circle) {
    fill_disc(target, c.centre, c.radius, rgba);
  } else {
    fill_convex(target, c.points.data(), c.count, rgba);
  }
  return true;
}

// Reads the first point without a check, so the command needs at least one; draw_polygon has
// already turned away those with fewer than three.
void Painter::draw_outline(const DrawCommand& c) {
  if (c.outline.a <= 0) return;
  Scratch& s = *scratch_;
  s.line.clear();
  for (std::size_t i = 0; i < c.count; ++i) s.line.push_back({c.points[i].x, c.points[i].y});
  // Repeats the first corner to close the line.
  s.line.push_back({c.points[0].x, c.points[0].y});
  const SDL_Color o = to_sdl(c.outline);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, o.r, o.g, o.b, o.a);
  SDL_RenderDrawLinesF(renderer_, s.line.data(), static_cast<int>(s.line.size()));
}

void Painter::draw_polygon(const DrawCommand& c) {
  if (c.count < 3) return;
  if (direct_fill(c)) {
    draw_outline(c);
    return;
  }
  Scratch& s = *scratch_;
  const auto& q = c.points;
  // True for four corners that go round a rect with level and vertical sides, starting along a
  // level one. The comparison is exact, so a slightly turned rect takes the triangle path. Corners
  // 0 and 2 are then opposite, which is all the rect below needs.
  const bool upright = c.count == 4 && q[0].y == q[1].y && q[1].x == q[2].x && q[2].y == q[3].y && q[3].x == q[0].x;
  if (c.fill.a > 0 && upright) {
    // An upright rect (the 2D layer's panels and buttons) fills far faster as a rect.
    const SDL_Color color = to_sdl(c.fill);
    SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    const SDL_FRect r{std::min(q[0].x, q[2].x), std::min(q[0].y, q[2].y), std::fabs(q[2].x - q[0].x),
                      std::fabs(q[2].y - q[0].y)};
    SDL_RenderFillRectF(renderer_, &r);
  } else if (c.fill.a > 0) {
    s.vertices.clear();
    s.indices.clear();
    const SDL_Color color = to_sdl(c.fill);
    for (std::size_t i = 0; i < c.count; ++i) {
      s.vertices.push_back({{c.points[i].x, c.points[i].y}, color, {0, 0}});
    }
    // A fan from corner 0: four corners give the triangles 0 1 2 and 0 2 3. This covers the shape
    // correctly only when it is convex.
    for (int i = 1; i + 1 < static_cast<int>(c.count); ++i) s.indices.insert(s.indices.end(), {0, i, i + 1});
    // Opaque shapes skip blending: most of the map is opaque, and blending costs per pixel.
    SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, s.vertices.data(), static_cast<int>(s.vertices.size()),
                       s.indices.data(), static_cast<int>(s.indices.size()));
  }
  draw_outline(c);
}

void Painter::draw_circle(const DrawCommand& c) {
  // Written as a negated test so that a NaN radius is turned away too.
  if (!(c.radius > 0.25f)) return;
  Scratch& s = *scratch_;
  // Clamped as a float: an infinite radius has no int.
  const int segments = static_cast<int>(within(c.radius / 2, 12.0f, 64.0f));
  if (direct_fill(c)) {
    if (c.outline.a <= 0) return;
    constexpr float kTurn = 6.28318530718f;
    s.line.clear();
    for (int i = 0; i <= segments; ++i) {
      const float a = kTurn * static_cast<float>(i) / static_cast<float>(segments);
      s.line.push_back({c.centre.x + std::cos(a) * c.radius, c.centre.y + std::sin(a) * c.radius});
    }
    const SDL_Color o = to_sdl(c.outline);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, o.r, o.g, o.b, o.a);
    SDL_RenderDrawLinesF(renderer_, s.line.data(), static_cast<int>(s.line.size()));
    return;
  }
  constexpr float kTau = 6.28318530718f;
  s.line.clear();
  // Goes one step past the last segment, back to the starting angle, so the outline closes.
  for (int i = 0; i <= segments; ++i) {
    const float a = kTau * static_cast<float>(i) / static_cast<float>(segments);
    s.line.push_back({c.centre.x + std::cos(a) * c.radius, c.centre.y + std::sin(a) * c.radius});
  }
  if (c.fill.a > 0) {
    s.vertices.clear();
    s.indices.clear();
    const SDL_Color color = to_sdl(c.fill);
    SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    s.vertices.push_back({{c.centre.x, c.centre.y}, color, {0, 0}});
    for (int i = 0; i < segments; ++i) {
      s.vertices.push_back({s.line[static_cast<std::size_t>(i)], color, {0, 0}});
      // Vertex 0 is the centre and the rim starts at 1. The remainder leads the last triangle back
      // to vertex 1: with 12 segments it is 0, 12, 1.
      s.indices.insert(s.indices.end(), {0, i + 1, (i + 1) % segments + 1});
    }
    SDL_RenderGeometry(renderer_, nullptr, s.vertices.data(), static_cast<int>(s.vertices.size()),
                       s.indices.data(), static_cast<int>(s.indices.size()));
  }
  if (c.outline.a > 0) {
    const SDL_Color o = to_sdl(c.outline);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, o.r, o.g, o.b, o.a);
    SDL_RenderDrawLinesF(renderer_, s.line.data(), static_cast<int>(s.line.size()));
  }
}

void Painter::draw_text(const DrawCommand& c) {
  if (c.text.empty() || c.text_height < 1) return;
  if (!font_ok_) {
    // A bar per line where the text would be, so layouts stay readable without a font.
    int lines = 1, longest = 0, run = 0;
    for (char ch : c.text) {
      if (ch == '\n') {
        ++lines;
        // Starts a new line's count; `longest` keeps the widest so far, and continuation bytes are
        // left out so that an accented letter counts once.
        run = 0;
      } else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
        longest = std::max(longest, ++run);
      }
    }
    const float w = 0.55f * c.text_height * static_cast<float>(longest);
    const SDL_Color f = to_sdl(c.fill);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, f.r, f.g, f.b, f.a);
    for (int i = 0; i < lines; ++i) {
      // Each bar fills the middle half of its line. Two lines of height 20 start 15 above and 5
      // below the centre, so the block stays centred.
      const float top = c.centre.y - c.text_height * static_cast<float>(lines) / 2 +
                        c.text_height * (static_cast<float>(i) + 0.25f);
      const SDL_FRect bar{c.centre.x - w / 2, top, w, c.text_height * 0.5f};
      SDL_RenderFillRectF(renderer_, &bar);
    }
    return;
  }
  // Short plain texts end here; the rest go through the label cache, which makes a texture for
  // each new text.
  if (draw_glyphs(c)) return;
  Text* t = text(c);
  if (!t || !t->fill) return;
  const float x = std::round(c.centre.x - static_cast<float>(t->w) / 2);
  const float y = std::round(c.centre.y - static_cast<float>(t->h) / 2);
  // The outline goes first so that the fill lies on top of it.
  if (t->outline) {
    const SDL_Color o = to_sdl(c.outline);
    SDL_SetTextureColorMod(t->outline, o.r, o.g, o.b);
    SDL_SetTextureAlphaMod(t->outline, o.a);
    int ow = 0, oh = 0;
    SDL_QueryTexture(t->outline, nullptr, nullptr, &ow, &oh);
    const auto pad = static_cast<float>(t->outline_px);
    const SDL_FRect dst{x - pad, y - pad, static_cast<float>(ow), static_cast<float>(oh)};
    SDL_RenderCopyF(renderer_, t->outline, nullptr, &dst);
  }
  const SDL_Color f = to_sdl(c.fill);
  SDL_SetTextureColorMod(t->fill, f.r, f.g, f.b);
  SDL_SetTextureAlphaMod(t->fill, f.a);
  const SDL_FRect dst{x, y, static_cast<float>(t->w), static_cast<float>(t->h)};
  SDL_RenderCopyF(renderer_, t->fill, nullptr, &dst);
}

namespace {

// True when the convex polygon `c` holds the point (x, y), edges included.
bool polygon_holds(const DrawCommand& c, float x, float y) {
  // Walks the edges and notes on which side of each the point lies. Inside a convex shape the side
  // is the same for all of them, whichever way the corners run.
  int sign = 0;
  for (std::size_t i = 0; i < c.count; ++i) {
    const Point a = c.points[i], b = c.points[(i + 1) % c.count];
    const float cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    // The point is on the line through this edge, which settles nothing, so the other edges
    // decide.
    if (cross == 0) continue;
    const int s = cross > 0 ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  return true;
}

// The last opaque polygon that covers the whole screen (its edge is off it): nothing under it
// shows, so painting starts there with a clear in its colour (the map's ground, most frames).
std::size_t first_visible(const DrawList& list) {
  const auto cmds = list.commands();
  const auto w = static_cast<float>(list.width()), h = static_cast<float>(list.height());
  // Searches from the top down, since the last cover hides the earlier ones; testing before the
  // decrement keeps the unsigned index from wrapping below zero.
  for (std::size_t i = cmds.size(); i-- > 0;) {
    const DrawCommand& c = cmds[i];
    if (c.kind != DrawKind::Polygon || c.count < 3 || c.fill.a < 1) continue;
    // A convex shape that holds all four corners of the screen holds everything between them.
    if (polygon_holds(c, 0, 0) && polygon_holds(c, w, 0) && polygon_holds(c, w, h) && polygon_holds(c, 0, h)) {
      return i;
    }
  }
  // One past the end means that no shape covers the screen.
  return cmds.size();
}

}  // namespace

void Painter::paint(const DrawList& list) {
  // Counted before drawing, so labels used now are stamped with this frame's number.
  ++frame_;
  const auto all = list.commands();
  const std::size_t cover = first_visible(list);
  const SDL_Color bg = to_sdl(cover < all.size() ? all[cover].fill : list.background());
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  // The clear is written opaque and without blending, so nothing of the previous frame remains.
  SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // Skips the covering shape as well, since the clear has already painted it.
  for (const DrawCommand& c : all.subspan(cover < all.size() ? cover + 1 : 0)) {
    switch (c.kind) {
      case DrawKind::Polygon: draw_polygon(c); break;
      case DrawKind::Circle: draw_circle(c); break;
      case DrawKind::Text: draw_text(c); break;
    }
  }
  if (frame_ % 60 == 0) forget_stale_texts();
}

// Each failure sets error_ and returns before the painter exists, which is what makes ok() false.
Canvas::Canvas(int width, int height, const std::string& font_path) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    error_ = "a canvas must be 1 to 16384 pixels each way, not " + std::to_string(width) + "x" +
             std::to_string(height);
    return;
  }
  // This format puts the bytes in memory as red, green, blue, alpha on any machine, so image() can
  // copy rows unchanged.
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface_) {
    error_ = std::string("cannot make a drawing surface: ") + SDL_GetError();
    return;
  }
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) {
    error_ = std::string("cannot make the software renderer: ") + SDL_GetError();
    return;
  }
  painter_ = std::make_unique<Painter>(renderer_, font_path);
  // Allowed because this renderer draws into the very same surface.
  painter_->fill_directly(surface_);
}

Canvas::~Canvas() {
  // The painter's textures belong to the renderer, and the renderer draws into the surface, so
  // they are released in this order.
  painter_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

void Canvas::paint(const DrawList& list) {
  if (!painter_) return;
  painter_->paint(list);
  // SDL may hold drawing commands back; flushing puts them into the surface before image() reads
  // it.
  SDL_RenderFlush(renderer_);
}

// Returns a copy, so later painting does not change it; without a surface the image is empty.
Image Canvas::image() const {
  Image img;
  if (!surface_) return img;
  img.width = surface_->w;
  img.height = surface_->h;
  const auto row = static_cast<std::size_t>(img.width) * 4;
  img.rgba.resize(row * static_cast<std::size_t>(img.height));
  SDL_LockSurface(surface_);
  const auto* pixels = static_cast<const std::uint8_t*>(surface_->pixels);
  for (int y = 0; y < img.height; ++y) {
    // Rows in the surface may be padded, so the source moves by its pitch while the packed image
    // moves by width times 4.
    const auto* src = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface_->pitch);
    std::copy(src, src + row, img.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row));
  }
  SDL_UnlockSurface(surface_);
  // The surface keeps whatever alpha the blending left; a screenshot is opaque.
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

}  // namespace player
