// A desktop browser (1280x720, mouse and keys, no touch): the keys of the desktop player
// through the menus into level 1, the page hidden mid-level (paused and silent, nothing runs
// while it is away), the back key, and a store damaged by hand that is moved aside.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { button, openBrowser, openGame, shot } from './browser.mjs';

const DESKTOP = { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 };
const has = (page, name) => page.evaluate((n) => window.farmcart.buttons().some((b) => b.name === n), name);

async function press(page, key) {
  await page.keyboard.down(key);
  await page.waitForTimeout(80);
  await page.keyboard.up(key);
}

test('desktop: keys through the menus, pause when hidden, the back key', { timeout: 240000 }, async (t) => {
  const b = await openBrowser();
  t.after(() => b.close());
  const context = await b.browser.newContext(DESKTOP);
  const { page, errors } = await openGame(context, b.url);

  await button(page, 'ConsentAccept');
  await press(page, 'Enter');  // the panel's default button: Accept
  await page.waitForFunction(() => window.farmcart.audioState === 'running', null, { timeout: 5000 });
  await button(page, 'PolicyAccept');
  await press(page, 'Enter');
  await button(page, 'BtnPlay');
  await shot(page, 'desktop-menu');

  // Escape is the back key: on the main menu it asks whether to quit; No stays.
  await press(page, 'Escape');
  const no = await button(page, 'QuitNo');
  await page.mouse.click(no.x, no.y);
  await page.waitForFunction(() => !window.farmcart.buttons().some((b) => b.name === 'QuitNo'));
  // The browser's back (a phone's back gesture) is the back key too, and the page stays.
  const address = page.url();
  await page.evaluate(() => history.back());
  const no2 = await button(page, 'QuitNo');
  assert.equal(page.url(), address);
  await page.mouse.click(no2.x, no2.y);
  await page.waitForFunction(() => !window.farmcart.buttons().some((b) => b.name === 'QuitNo'));

  await press(page, 'Enter');  // Play
  // Without touch, the name box takes the keys at once.
  await page.locator('#name').waitFor({ state: 'visible' });
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'name');
  await page.keyboard.type('Desk Farmer');
  await page.waitForFunction(() => window.farmcart.fieldText === 'Desk Farmer');
  await press(page, 'Enter');  // OK
  await button(page, 'Level1');
  await press(page, 'Enter');  // the first level
  await button(page, 'MissionOk');
  await press(page, 'Enter');
  await button(page, 'speed');
  await page.keyboard.down('ArrowUp');
  await page.waitForTimeout(1500);
  await shot(page, 'desktop-level1');

  // The page goes out of sight (another tab): paused as the pause button pauses, silent, and
  // nothing runs until it is back.
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.keyboard.up('ArrowUp');
  const away = await page.evaluate(() => [window.farmcart.frameStats().steps, window.farmcart.audioState]);
  await page.waitForTimeout(1000);
  const later = await page.evaluate(() => window.farmcart.frameStats().steps);
  assert.equal(later, away[0], 'no step while the page is hidden');
  await page.waitForFunction(() => window.farmcart.audioState === 'suspended');
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  assert.ok(await has(page, 'ResumeBtn'), 'back on the page, the pause dialog is up');
  await page.waitForFunction(() => window.farmcart.audioState === 'running');
  await shot(page, 'desktop-paused');
  await press(page, 'KeyP');  // resumes
  await button(page, 'PauseBtn');
  assert.deepEqual(errors, []);
});

test('desktop: a store damaged by hand is moved aside with a message, and kept', { timeout: 120000 }, async (t) => {
  const b = await openBrowser();
  t.after(() => b.close());
  const context = await b.browser.newContext(DESKTOP);
  await context.addInitScript(() => {
    if (!sessionStorage.getItem('damaged')) {
      sessionStorage.setItem('damaged', '1');
      localStorage.setItem('farmcart:/prefs/prefs.dat', 'not what the game wrote');
    }
  });
  const { page } = await openGame(context, b.url);
  const notes = await page.evaluate(() => window.farmcart.notes);
  assert.ok(notes.some((n) => /^prefs: \/prefs\/prefs\.dat is unreadable \(.*\); moved it to \/prefs\/prefs\.dat\.corrupt-1/.test(n)),
            'the page says the store was moved aside: ' + JSON.stringify(notes));
  await page.waitForFunction(() => localStorage.getItem('farmcart:/prefs/prefs.dat.corrupt-1') !== null);
  const kept = await page.evaluate(() => localStorage.getItem('farmcart:/prefs/prefs.dat.corrupt-1'));
  assert.equal(atobText(kept), 'not what the game wrote', 'the damaged store is kept as it was');
  await shot(page, 'desktop-damaged-store');

  // A second tab of the game on the same store plays, but says it saves nothing.
  const second = await openGame(context, b.url);
  const secondNotes = await second.page.evaluate(() => window.farmcart.notes);
  assert.ok(secondNotes.some((n) => n.startsWith('The game is open in another tab too')), JSON.stringify(secondNotes));
});

function atobText(b64) {
  return Buffer.from(b64, 'base64').toString('latin1');
}

test('desktop: once loaded, the page plays offline (the service worker keeps its files)', { timeout: 120000 }, async (t) => {
  const b = await openBrowser();
  t.after(() => b.close());
  const context = await b.browser.newContext(DESKTOP);
  const first = await openGame(context, b.url);
  await first.page.evaluate(() => navigator.serviceWorker.ready);
  // The worker is in charge once the page is opened again.
  await first.page.reload();
  await first.page.waitForFunction(() => window.farmcart && window.farmcart.started && navigator.serviceWorker.controller);
  await first.page.close();
  await context.setOffline(true);
  const { page, errors } = await openGame(context, b.url);
  await button(page, 'ConsentAccept');
  assert.deepEqual(errors, []);
});
