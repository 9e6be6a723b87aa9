// The page's player: loads the game with a progress bar, runs its frame loop (a fixed 60
// steps a second whatever the display's rate, painted once per display frame), and does the
// desktop window's jobs in the browser: touch, mouse and keys to the game's input, sound
// through Web Audio, the name field as a real text input, pause when the page is hidden,
// landscape only, and the store kept in localStorage (store.js).
'use strict';

// The desktop player's keys (app/player/keys.hpp, in its order), by the browser's key codes.
const KEYS = { ArrowUp: 0, ArrowDown: 1, ArrowLeft: 2, ArrowRight: 3, KeyW: 4, KeyA: 5, KeyS: 6, KeyD: 7,
               KeyP: 8, Enter: 9, NumpadEnter: 9, Escape: 10, KeyC: 11,
               KeyR: 12, KeyM: 13, KeyY: 14, KeyN: 15, KeyF: 16, KeyV: 17, Tab: 18 };
for (let d = 1; d <= 9; ++d) KEYS['Digit' + d] = KEYS['Numpad' + d] = 18 + d;
const BACK_KEY = 10, RETURN_KEY = 9;
const AUDIO_RATE = 22050, AUDIO_CHUNK = 1024, AUDIO_AHEAD = 0.1;

const $ = (id) => document.getElementById(id);

const page = {
  module: null,
  painter: null,
  store: null,
  canvas: null,
  width: 1, height: 1, scale: 1,
  started: false, hidden: false, portrait: false, ended: false,
  clockHeld: false,
  backHeld: false,  // the back gesture's key, let go after the next step
  last: 0,
  audio: null, audioNext: 0, audioNote: false,
  field: null, fieldText: '',
  stats: { frames: 0, steps: 0, firstFrameMs: 0, frameMs: [], stepMs: [], paintMs: [] },
  notes: [],
};

function note(text) {
  page.notes.push(text);
  const box = $('notes');
  const line = document.createElement('div');
  line.className = 'note';
  line.textContent = text;
  box.appendChild(line);
  setTimeout(() => line.remove(), 12000);
}

function fatal(title, text) {
  $('loading').hidden = true;
  $('failure').hidden = false;
  $('failure-title').textContent = title;
  $('failure-text').textContent = text;
}

// ---- loading, with a progress bar -----------------------------------------------------------

async function fetchAll(files) {
  const got = new Map(files.map((f) => [f, 0]));
  const sizes = new Map();
  const bar = $('progress-bar');
  const show = () => {
    let have = 0, want = 0;
    for (const f of files) {
      have += got.get(f);
      want += sizes.get(f) || 0;
    }
    if (want > 0) bar.style.width = Math.min(100, (100 * have) / want).toFixed(1) + '%';
  };
  const one = async (file) => {
    const response = await fetch(file);
    if (!response.ok) throw new Error(file + ': ' + response.status + ' ' + response.statusText);
    const length = Number(response.headers.get('Content-Length')) || 0;
    sizes.set(file, length);
    if (!response.body || !length) {
      const buffer = await response.arrayBuffer();
      sizes.set(file, buffer.byteLength);
      got.set(file, buffer.byteLength);
      show();
      return buffer;
    }
    const reader = response.body.getReader();
    const parts = [];
    let total = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      total += value.length;
      got.set(file, Math.min(total, length));
      show();
    }
    const out = new Uint8Array(total);
    let at = 0;
    for (const p of parts) {
      out.set(p, at);
      at += p.length;
    }
    return out.buffer;
  };
  return Promise.all(files.map(one));
}

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const s = document.createElement('script');
    s.src = src;
    s.onload = resolve;
    s.onerror = () => reject(new Error('cannot load ' + src));
    document.head.appendChild(s);
  });
}

// The desktop player's fonts: DejaVu Sans Bold, and Comfortaa Bold for titles. A font that
// does not load leaves the browser's own sans-serif: the same texts, a little different in shape.
async function loadFont(family, file) {
  if (typeof FontFace !== 'function') return null;
  try {
    const face = new FontFace(family, `url(${file})`, { weight: 'bold' });
    document.fonts.add(await face.load());
    return family;
  } catch (e) {
    return null;
  }
}

async function loadFonts() {
  const [body, title] = await Promise.all([loadFont('FarmCart', 'font.ttf'), loadFont('FarmCartTitle', 'title.ttf')]);
  return { body: body ? `${body}, sans-serif` : 'sans-serif', title };
}

async function start() {
  page.canvas = $('game');
  page.store = new Store(note);
  let wasm, data, font;
  try {
    [[wasm, data], font] = await Promise.all([
      fetchAll(['farmcart-web.wasm', 'farmcart-web.data']), loadFonts(), page.store.open(),
      loadScript('farmcart-web.js')]).then(([files, f]) => [files, f]);
  } catch (e) {
    fatal('The game could not be loaded', String(e.message || e));
    return;
  }
  let ctxOk = true;
  try {
    page.painter = new Painter(page.canvas, font);
    ctxOk = !!page.painter.ctx;
  } catch (e) {
    ctxOk = false;
  }
  if (!ctxOk) {
    fatal('The game cannot draw here', 'This browser gives the page no 2D canvas.');
    return;
  }
  try {
    page.module = await FarmCart({
      wasmBinary: wasm,
      getPreloadedPackage: () => data,
      locateFile: (f) => f,
      preRun: [(m) => page.store.load(m.FS)],
      print: (t) => console.log(t),
      printErr: (t) => console.warn(t),
      onGameLog: (level, text) => {
        if (level === 2 || text.startsWith('prefs:')) note(text);
      },
      onOpenLink: (url) => window.open(url, '_blank', 'noopener'),
    });
  } catch (e) {
    fatal('The game could not start', String(e.message || e));
    return;
  }
  const m = page.module;
  const prefs = m.FS ? STORE_FILE : '';
  const level = Number(new URLSearchParams(location.search).get('level')) || 0;
  if (!m.ccall('fc_start', 'number', ['string', 'string', 'number'], ['/scenes', prefs, level])) {
    fatal('A scene file was refused', m.UTF8ToString(m._fc_error()));
    return;
  }
  page.store.sync(m.FS);
  $('loading').hidden = true;
  page.started = true;
  resize();
  hookInput();
  history.pushState({ farmcart: true }, '');
  page.last = performance.now();
  requestAnimationFrame(frame);
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
}

// ---- the frame loop ---------------------------------------------------------------------------

function step(n) {
  if (n <= 0) return;
  const t = performance.now();
  page.module._fc_step(n);
  afterSteps(n, t);
}

function afterSteps(n, t) {
  if (n <= 0) return;
  const m = page.module;
  if (page.backHeld) {
    page.backHeld = false;
    m._fc_key(BACK_KEY, 0);
  }
  page.stats.steps += n;
  page.stats.stepMs.push((performance.now() - t) / n);
  if (page.stats.steps % 30 < n) page.store.sync(m.FS);
  if (m._fc_quit_requested()) end();
}

function paint() {
  const m = page.module;
  const listAt = m._fc_draw(page.canvas.width, page.canvas.height);
  const words = m._fc_draw_words();
  const u32 = new Uint32Array(m.HEAPU8.buffer, listAt, words);
  const f32 = new Float32Array(m.HEAPU8.buffer, listAt, words);
  const textsAt = m._fc_new_texts();
  const texts = new Uint8Array(m.HEAPU8.buffer, textsAt, m._fc_new_texts_size());
  page.painter.paint(u32, f32, texts);
  placeField();
  page.canvas.style.cursor = m._fc_cursor_visible() ? 'default' : 'none';
  keepAwake(m._fc_keep_awake() !== 0);
}

function keep(list, value) {
  list.push(value);
  if (list.length > 1200) list.splice(0, list.length - 600);
}

function frame(now) {
  if (page.ended) return;
  requestAnimationFrame(frame);
  let dt = (now - page.last) / 1000;
  page.last = now;
  if (page.hidden || page.portrait) return;
  const t0 = performance.now();
  if (!page.clockHeld) {
    // The whole steps of 1/60 s this frame's time holds (the desktop window's clock).
    afterSteps(page.module._fc_frame(Math.max(dt, 0)), t0);
  }
  const t1 = performance.now();
  paint();
  feedAudio();
  const t2 = performance.now();
  const s = page.stats;
  if (s.frames++ === 0) s.firstFrameMs = t2;
  keep(s.frameMs, t2 - t0);
  keep(s.paintMs, t2 - t1);
}

function end() {
  page.ended = true;
  page.module._fc_save();
  page.store.sync(page.module.FS);
  if (page.audio) page.audio.suspend();
  $('ended').hidden = false;
}

// ---- screen size and orientation --------------------------------------------------------------

function resize() {
  const dpr = window.devicePixelRatio || 1;
  const w = window.innerWidth, h = window.innerHeight;
  page.canvas.style.width = w + 'px';
  page.canvas.style.height = h + 'px';
  page.canvas.width = Math.max(1, Math.round(w * dpr));
  page.canvas.height = Math.max(1, Math.round(h * dpr));
  page.scale = page.canvas.width / Math.max(1, w);
  const portrait = h > w;
  $('turn').hidden = !portrait;
  if (portrait && !page.portrait && page.started) hide();
  if (!portrait && page.portrait) show();
  page.portrait = portrait;
}

// ---- pause when out of sight ------------------------------------------------------------------

function hide() {
  if (!page.started) return;
  // Paused as the level's pause button pauses it; back on the page, its dialog is up.
  page.module._fc_pause_for_hide();
  page.module._fc_save();
  page.store.sync(page.module.FS);
  if (page.audio && page.audio.state === 'running') page.audio.suspend();
}

function show() {
  page.last = performance.now();
  if (page.audio) page.audio.resume();
}

document.addEventListener('visibilitychange', () => {
  const hidden = document.visibilityState === 'hidden';
  if (hidden && !page.hidden) hide();
  if (!hidden && page.hidden && !page.portrait) show();
  page.hidden = hidden;
});
window.addEventListener('pagehide', () => {
  if (!page.started) return;
  page.module._fc_save();
  page.store.sync(page.module.FS);
});

// ---- sound -------------------------------------------------------------------------------------

function startAudio() {
  if (page.audio || page.audioNote) return;
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) {
    page.audioNote = true;
    note('This browser has no Web Audio: the game plays silent.');
    return;
  }
  try {
    page.audio = new Context();
  } catch (e) {
    page.audioNote = true;
    note('No sound here (' + e.name + '): the game plays silent.');
    return;
  }
  page.audio.resume();
  page.audioNext = 0;
}

function feedAudio() {
  const ctx = page.audio;
  if (!ctx || ctx.state !== 'running') return;
  const m = page.module;
  if (page.audioNext < ctx.currentTime) page.audioNext = ctx.currentTime + 0.02;
  while (page.audioNext < ctx.currentTime + AUDIO_AHEAD) {
    const at = m._fc_mix(AUDIO_CHUNK);
    const buffer = ctx.createBuffer(1, AUDIO_CHUNK, AUDIO_RATE);
    buffer.copyToChannel(new Float32Array(m.HEAPU8.buffer, at, AUDIO_CHUNK), 0);
    const source = ctx.createBufferSource();
    source.buffer = buffer;
    source.connect(ctx.destination);
    source.start(page.audioNext);
    page.audioNext += AUDIO_CHUNK / AUDIO_RATE;
  }
}

// ---- the first touch: sound, full screen, landscape --------------------------------------------

let firstTouch = true;
function firstGesture(touch) {
  startAudio();
  if (!touch || !firstTouch) return;
  firstTouch = false;
  const root = document.documentElement;
  if (root.requestFullscreen && !document.fullscreenElement) {
    root.requestFullscreen({ navigationUI: 'hide' })
      .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock('landscape'))
      .catch(() => {});
  }
}

let wakeLock = null, wantAwake = false;
function keepAwake(on) {
  if (on === wantAwake || !navigator.wakeLock) return;
  wantAwake = on;
  if (on) {
    navigator.wakeLock.request('screen').then((l) => { wakeLock = l; }).catch(() => {});
  } else if (wakeLock) {
    wakeLock.release().catch(() => {});
    wakeLock = null;
  }
}

// ---- touch, mouse and keys ---------------------------------------------------------------------

function at(e) {
  const r = page.canvas.getBoundingClientRect();
  return [(e.clientX - r.left) * page.scale, (e.clientY - r.top) * page.scale];
}

function pointer(phase, id, e) {
  if (!page.started || page.ended) return;
  const [x, y] = at(e);
  page.module._fc_pointer(phase, id, x, y);
}

function hookInput() {
  const c = page.canvas;
  const touches = (phase) => (e) => {
    e.preventDefault();  // no mouse events made up from the touch, no scrolling or zoom
    // Sound starts as the finger goes down; full screen once it is up, so that the resize
    // does not move the button from under the first tap.
    if (phase === 0) startAudio();
    for (const t of e.changedTouches) {
      if (phase === 3) {
        page.module._fc_pointer(2, t.identifier, -1e6, -1e6);  // cancelled: a release, no click
      } else {
        pointer(phase, t.identifier, t);
      }
    }
    if (phase === 2) firstGesture(true);
  };
  c.addEventListener('touchstart', touches(0), { passive: false });
  c.addEventListener('touchmove', touches(1), { passive: false });
  c.addEventListener('touchend', touches(2), { passive: false });
  c.addEventListener('touchcancel', touches(3), { passive: false });
  // The mouse is pointer -1, as in the desktop player.
  let mouseDown = false;
  c.addEventListener('mousedown', (e) => {
    if (e.button !== 0) return;
    firstGesture(false);
    mouseDown = true;
    pointer(0, -1, e);
  });
  window.addEventListener('mousemove', (e) => { if (mouseDown) pointer(1, -1, e); });
  window.addEventListener('mouseup', (e) => {
    if (e.button !== 0 || !mouseDown) return;
    mouseDown = false;
    pointer(2, -1, e);
  });
  window.addEventListener('keydown', (e) => {
    firstGesture(false);
    if (e.target === $('name') && !['Enter', 'NumpadEnter', 'Escape'].includes(e.code)) return;
    if (e.code === 'Backspace') {
      page.module._fc_erase();
      e.preventDefault();
      return;
    }
    const key = KEYS[e.code];
    if (key === undefined) return;
    e.preventDefault();
    if (e.repeat) return;
    if (e.target === $('name')) $('name').blur();
    page.module._fc_key(key, 1);
  });
  window.addEventListener('keyup', (e) => {
    const key = KEYS[e.code];
    if (key === undefined) return;
    page.module._fc_key(key, 0);
  });
  window.addEventListener('blur', () => page.module._fc_release_all());
  // The phone's back gesture is the back key; the page stays.
  window.addEventListener('popstate', () => {
    // Held through the next step: the game reads the back key's held state in its frame.
    page.module._fc_key(BACK_KEY, 1);
    page.backHeld = true;
    history.pushState({ farmcart: true }, '');
  });
  window.addEventListener('resize', resize);
  if (screen.orientation) screen.orientation.addEventListener('change', resize);
  const name = $('name');
  name.addEventListener('input', (e) => { if (!e.isComposing) typed(); });
  name.addEventListener('compositionend', typed);
}

// ---- the name field: a real text input over the game's, so a phone opens its keyboard --------

function codePoints(s) { return Array.from(s); }

function typed() {
  const m = page.module;
  if (!page.field) return;
  const want = codePoints($('name').value), have = codePoints(page.fieldText);
  let same = 0;
  while (same < want.length && same < have.length && want[same] === have[same]) ++same;
  for (let i = have.length; i > same; --i) m._fc_erase();
  const rest = want.slice(same).join('');
  if (rest) m.ccall('fc_text', 'number', ['string'], [rest]);
  if (m._fc_field()) page.fieldText = m.UTF8ToString(m._fc_field_text());
  // What the field refused does not stay in the box either.
  if ($('name').value !== page.fieldText) $('name').value = page.fieldText;
}

function placeField() {
  const m = page.module;
  const name = $('name');
  if (!m._fc_field()) {
    if (page.field) {
      page.field = null;
      name.hidden = true;
      name.blur();
    }
    return;
  }
  const r = new Float32Array(m.HEAPU8.buffer, m._fc_field_rect(), 4);
  const text = m.UTF8ToString(m._fc_field_text());
  const s = page.scale;
  const place = [r[0] / s, r[1] / s, r[2] / s, r[3] / s].map((v) => v.toFixed(1) + 'px');
  if (!page.field || page.field.join() !== place.join()) {
    page.field = place;
    [name.style.left, name.style.top, name.style.width, name.style.height] = place;
    name.style.fontSize = (r[3] / s * 0.5).toFixed(1) + 'px';
    name.hidden = false;
    // Without touch there is no keyboard to open: the box takes the keys at once.
    if (!('ontouchstart' in window) && document.activeElement !== name) name.focus();
  }
  if (text !== page.fieldText) {
    page.fieldText = text;
    if (name.value !== text) name.value = text;
  }
}

// ---- for the browser tests and for anyone measuring ------------------------------------------

function median(list) {
  if (!list.length) return 0;
  const s = [...list].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}
function percentile(list, p) {
  if (!list.length) return 0;
  const s = [...list].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(s.length * p))];
}

window.farmcart = {
  get started() { return page.started; },
  get notes() { return page.notes.slice(); },
  get audioState() { return page.audio ? page.audio.state : 'none'; },
  get fieldText() { return page.fieldText; },
  /// The buttons a finger could press now: name, and where to tap in CSS pixels.
  buttons() {
    const m = page.module;
    if (!m) return [];
    const list = JSON.parse(m.UTF8ToString(m._fc_buttons()));
    return list.map((b) => ({ name: b.name, x: b.x / page.scale, y: b.y / page.scale }));
  },
  /// True when an object called `name` is drawn now.
  drawn(name) { return !!page.module.ccall('fc_drawn', 'number', ['string'], [name]); },
  frameStats() {
    const s = page.stats;
    return {
      frames: s.frames, steps: s.steps, firstFrameMs: s.firstFrameMs,
      frameMedianMs: median(s.frameMs), frameP95Ms: percentile(s.frameMs, 0.95),
      stepMedianMs: median(s.stepMs), paintMedianMs: median(s.paintMs),
      width: page.canvas.width, height: page.canvas.height,
      // Since resetStats: display frames and steps a second.
      framesPerSecond: (s.frames - (s.since ? s.since.frames : 0)) * 1000 / (performance.now() - (s.since ? s.since.t : 0)),
      stepsPerSecond: (s.steps - (s.since ? s.since.steps : 0)) * 1000 / (performance.now() - (s.since ? s.since.t : 0)),
    };
  },
  resetStats() {
    page.stats.frameMs = [];
    page.stats.stepMs = [];
    page.stats.paintMs = [];
    page.stats.since = { t: performance.now(), frames: page.stats.frames, steps: page.stats.steps };
  },
  /// Holds the game's clock (the page still paints) and steps it by hand.
  holdClock(held) { page.clockHeld = held; },
  advance(steps) { step(steps); paint(); },
  /// Plays `steps` steps on the held clock without painting; the milliseconds a step took.
  timeSteps(steps) {
    const t = performance.now();
    page.module._fc_step(steps);
    const ms = (performance.now() - t) / steps;
    page.stats.steps += steps;
    page.store.sync(page.module.FS);
    return ms;
  },
};

start();
