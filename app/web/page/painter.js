// Paints the game's draw list (packed by app/web/web_game.cpp) on a canvas 2D context, the
// way the desktop painter does: the same shapes, colours and texts, in device pixels.
'use strict';

const KIND_POLYGON = 0, KIND_CIRCLE = 1, KIND_TEXT = 2;
const COMMAND_WORDS = 32, HEADER_WORDS = 8;
// DejaVu Sans: a line is 1.164 em high, as SDL_ttf measures it (the font's ascent and descent).
const LINE_PER_EM = 1.164;

// A font's line height in ems, as SDL_ttf measures it; `fallback` where the browser cannot say.
function linePerEm(ctx, family, fallback) {
  ctx.font = `bold 100px ${family}`;
  const m = ctx.measureText('Hg');
  const h = (m.fontBoundingBoxAscent || 0) + (m.fontBoundingBoxDescent || 0);
  return h > 0 ? h / 100 : fallback;
}

class Painter {
  /// `fonts`: the body and the titles' CSS font families.
  constructor(canvas, fonts) {
    this.canvas = canvas;
    this.ctx = canvas.getContext('2d', { alpha: false });
    // Titles in the display font; a character it lacks comes from the body font.
    this.faces = [fonts.body, fonts.title ? `${fonts.title}, ${fonts.body}` : fonts.body];
    this.lines = this.ctx ? this.faces.map((f) => linePerEm(this.ctx, f, LINE_PER_EM)) : [LINE_PER_EM, LINE_PER_EM];
    this.texts = new Map();  // id -> text
    this.colours = new Map();  // packed RGBA -> CSS colour
    this.decoder = new TextDecoder('utf-8');
  }

  colour(rgba) {
    let c = this.colours.get(rgba);
    if (c === undefined) {
      const r = rgba & 255, g = (rgba >>> 8) & 255, b = (rgba >>> 16) & 255, a = (rgba >>> 24) & 255;
      c = a === 255 ? `rgb(${r},${g},${b})` : `rgba(${r},${g},${b},${(a / 255).toFixed(4)})`;
      if (this.colours.size > 4096) this.colours.clear();
      this.colours.set(rgba, c);
    }
    return c;
  }

  /// Takes the texts first seen in this frame: per text its id, length, then its bytes.
  learnTexts(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    for (let at = 0; at + 8 <= bytes.length;) {
      const id = view.getUint32(at, true), n = view.getUint32(at + 4, true);
      at += 8;
      this.texts.set(id, this.decoder.decode(bytes.subarray(at, at + n)));
      at += n;
    }
  }

  /// `words` is a Uint32Array over the packed list, `floats` a Float32Array over the same.
  paint(words, floats, newTexts) {
    if (words[2] === 1) this.texts.clear();
    this.learnTexts(newTexts);
    const ctx = this.ctx;
    const n = words[0];
    ctx.globalAlpha = 1;
    ctx.fillStyle = this.colour(words[1] | 0xff000000);
    ctx.fillRect(0, 0, this.canvas.width, this.canvas.height);
    for (let i = 0, at = HEADER_WORDS; i < n; ++i, at += COMMAND_WORDS) {
      switch (words[at]) {
        case KIND_POLYGON: this.polygon(words, floats, at); break;
        case KIND_CIRCLE: this.circle(words, floats, at); break;
        case KIND_TEXT: this.text(words, floats, at); break;
      }
    }
  }

  polygon(words, floats, at) {
    const count = words[at + 3];
    if (count < 3) return;
    const ctx = this.ctx;
    const fill = words[at + 1], outline = words[at + 2];
    const p = at + 4;
    const upright = count === 4 && floats[p + 1] === floats[p + 3] && floats[p + 2] === floats[p + 4] &&
                    floats[p + 5] === floats[p + 7] && floats[p + 6] === floats[p];
    if (fill >>> 24 && upright) {
      const x = Math.min(floats[p], floats[p + 4]), y = Math.min(floats[p + 1], floats[p + 5]);
      ctx.fillStyle = this.colour(fill);
      ctx.fillRect(x, y, Math.abs(floats[p + 4] - floats[p]), Math.abs(floats[p + 5] - floats[p + 1]));
      if (!(outline >>> 24)) return;
    }
    ctx.beginPath();
    ctx.moveTo(floats[p], floats[p + 1]);
    for (let k = 1; k < count; ++k) ctx.lineTo(floats[p + 2 * k], floats[p + 2 * k + 1]);
    ctx.closePath();
    if (fill >>> 24 && !upright) {
      ctx.fillStyle = this.colour(fill);
      ctx.fill();
    }
    if (outline >>> 24) {
      ctx.strokeStyle = this.colour(outline);
      ctx.lineWidth = 1;
      ctx.stroke();
    }
  }

  circle(words, floats, at) {
    const radius = floats[at + 22];
    if (!(radius > 0.25)) return;
    const ctx = this.ctx;
    const fill = words[at + 1], outline = words[at + 2];
    ctx.beginPath();
    ctx.arc(floats[at + 20], floats[at + 21], radius, 0, 2 * Math.PI);
    if (fill >>> 24) {
      ctx.fillStyle = this.colour(fill);
      ctx.fill();
    }
    if (outline >>> 24) {
      ctx.strokeStyle = this.colour(outline);
      ctx.lineWidth = 1;
      ctx.stroke();
    }
  }

  text(words, floats, at) {
    const text = this.texts.get(words[at + 24]);
    const height = floats[at + 23];
    if (!text || height < 1) return;
    const px = Math.max(1, Math.min(2000, Math.round(height)));
    const ctx = this.ctx;
    const face = words[at + 25] === 1 ? 1 : 0;
    ctx.font = `bold ${(px / this.lines[face]).toFixed(2)}px ${this.faces[face]}`;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    const lines = text.split('\n');
    const cx = floats[at + 20];
    const top = floats[at + 21] - (px * lines.length) / 2;
    const fill = words[at + 1], outline = words[at + 2];
    if (outline >>> 24) {
      ctx.strokeStyle = this.colour(outline);
      ctx.lineWidth = 2 * Math.max(1, Math.round(px / 14));
      ctx.lineJoin = 'round';
      for (let i = 0; i < lines.length; ++i) ctx.strokeText(lines[i], cx, top + px * (i + 0.5));
    }
    ctx.fillStyle = this.colour(fill);
    for (let i = 0; i < lines.length; ++i) ctx.fillText(lines[i], cx, top + px * (i + 0.5));
  }
}

if (typeof module === 'object') module.exports = { Painter };
