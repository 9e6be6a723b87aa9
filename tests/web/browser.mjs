// What the browser sessions share: the built page served on 127.0.0.1, Debian's chromium
// driven by playwright-core (no browser is downloaded), and taps with real touch events.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from '../../scripts/serve-web.mjs';

export const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const dist = process.env.FARMCART_WEB_DIST || join(root, 'build-web', 'dist');
export const shots = join(root, 'docs', 'screenshots');

/// Debian's chromium: $FARMCART_CHROMIUM, else `chromium` on the PATH.
export function chromiumPath() {
  if (process.env.FARMCART_CHROMIUM) return process.env.FARMCART_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {}
  }
  throw new Error('no chromium on the PATH: run scripts/install-deps.sh --web, or set FARMCART_CHROMIUM');
}

export async function openBrowser() {
  if (!existsSync(join(dist, 'index.html'))) throw new Error(`no page in ${dist}: run scripts/build-web.sh`);
  const server = await serve({ dir: dist });
  const url = `http://127.0.0.1:${server.address().port}/`;
  // Root (as CI runs) needs --no-sandbox; the page is our own, served from this machine.
  const browser = await chromium.launch({ executablePath: chromiumPath(), args: ['--no-sandbox', '--autoplay-policy=user-gesture-required'] });
  return {
    url, browser,
    async close() {
      await browser.close();
      await new Promise((r) => server.close(r));
    },
  };
}

/// A page of the game with its console errors collected.
export async function openGame(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(url);
  await page.waitForFunction(() => window.farmcart && window.farmcart.started, null, { timeout: 30000 });
  return { page, errors };
}

/// On a failure, what the page showed and could be pressed, for the log and build-web/.
export async function explainFailure(page, name, error) {
  try {
    await page.screenshot({ path: join(root, 'build-web', `failure-${name}.png`) });
    const seen = await page.evaluate(() => ({ buttons: window.farmcart.buttons().map((b) => b.name), notes: window.farmcart.notes }));
    console.log(`${name} failed; on screen: ${JSON.stringify(seen)} (build-web/failure-${name}.png)`);
  } catch {}
  throw error;
}

export async function shot(page, name) {
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: join(shots, `web-${name}.png`) });
}

/// Waits until a finger could press the button `name` and it has stopped sliding (a tap on a
/// button on its way lands where it no longer is, as a player's would); its tap point in CSS
/// pixels.
export async function button(page, name, timeout = 15000) {
  const end = Date.now() + timeout;
  let last = null, still = 0;
  while (Date.now() < end) {
    const at = await page.evaluate((n) => window.farmcart.buttons().find((b) => b.name === n), name);
    if (at && last && at.x === last.x && at.y === last.y) {
      if (++still >= 2) return at;
    } else {
      still = 0;
    }
    last = at;
    await page.waitForTimeout(100);
  }
  throw new Error(`no ${name} to press within ${timeout} ms`);
}

/// Taps the button `name` once a finger could press it, closing the full-screen ads that
/// come up on the way as a player would.
export async function tapThroughAds(page, fingers, name, timeout = 20000) {
  const end = Date.now() + timeout;
  let last = null;
  while (Date.now() < end) {
    const list = await page.evaluate(() => window.farmcart.buttons());
    const ad = list.find((b) => b.name === '(ad close)');
    const want = list.find((b) => b.name === name);
    if (ad) {
      await fingers.tap(ad);
    } else if (want && last && want.x === last.x && want.y === last.y) {
      await fingers.tap(want);
      return;
    }
    last = want;
    await page.waitForTimeout(150);
  }
  throw new Error(`no ${name} to tap within ${timeout} ms`);
}

/// Taps `name` until `done` (a function run in the page) holds, at most three times, as a
/// player taps again when a tap did not take.
export async function tapUntil(page, fingers, name, done, what) {
  for (let tries = 0; tries < 3; ++tries) {
    await tapThroughAds(page, fingers, name);
    const ok = await page.waitForFunction(done, null, { timeout: 3000 }).then(() => true, () => false);
    if (ok) {
      if (tries > 0) console.log(`tapUntil: ${name} took ${tries + 1} taps to ${what}`);
      return;
    }
  }
  throw new Error(`three taps of ${name} did not ${what}`);
}

/// Fingers through the DevTools protocol: each down finger stays on the glass until lifted, so
/// several are held at once (steering and accelerator together).
export class Fingers {
  constructor(cdp) {
    this.cdp = cdp;
    this.down = new Map();
    this.next = 1;
  }
  points() { return [...this.down.entries()].map(([id, p]) => ({ x: p.x, y: p.y, id })); }
  async press(at) {
    const id = this.next++;
    this.down.set(id, { x: at.x, y: at.y });
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: this.points() });
    return id;
  }
  async lift(id) {
    const p = this.down.get(id);
    this.down.delete(id);
    // Chromium lifts the fingers a touchEnd names.
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [{ x: p.x, y: p.y, id }] });
  }
  async tap(at) {
    await this.lift(await this.press(at));
  }
}

/// The README's picture: a screenshot of the game set in a phone's outline.
export async function phoneFrame(browser, name, out) {
  const png = readFileSync(join(shots, `web-${name}.png`)).toString('base64');
  const page = await browser.newPage({ viewport: { width: 920, height: 470 }, deviceScaleFactor: 1 });
  await page.setContent(`<body style="margin:0;background:#e9ecef;display:flex;align-items:center;justify-content:center;height:100vh">
    <div style="background:#111;border-radius:46px;padding:18px 30px;box-shadow:0 8px 30px rgba(0,0,0,.35);position:relative">
      <div style="position:absolute;left:12px;top:50%;width:6px;height:60px;margin-top:-30px;border-radius:3px;background:#333"></div>
      <img src="data:image/png;base64,${png}" style="display:block;width:844px;height:390px;border-radius:18px"></div></body>`);
  await page.screenshot({ path: join(shots, `web-${out}.png`) });
  await page.close();
}
