// A phone in landscape (844x390 CSS pixels at pixel ratio 3, touch): from the first opening
// through level 1 played with fingers, then a reload that finds level 2 open.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Fingers, button, explainFailure, openBrowser, openGame, phoneFrame, shot, tapThroughAds, tapUntil } from './browser.mjs';

const PHONE = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

test('phone: level 1 with fingers, level 2 open after a reload', { timeout: 240000 }, async (t) => {
  const b = await openBrowser();
  t.after(() => b.close());
  const context = await b.browser.newContext(PHONE);
  let { page, errors } = await openGame(context, b.url);
  let fingers = new Fingers(await context.newCDPSession(page));
  const tap = (name) => tapThroughAds(page, fingers, name);
  try {

  const first = await page.evaluate(() => window.farmcart.frameStats());
  assert.equal(first.width, 844 * 3, 'the canvas has a device pixel per pixel');
  assert.equal(first.height, 390 * 3);
  console.log(`phone: first frame of the main menu ${first.firstFrameMs.toFixed(0)} ms after the page was asked for`);

  // The first opening asks about personalised ads, then shows the privacy panel.
  await button(page, 'ConsentAccept');
  await shot(page, 'phone-consent');
  assert.equal(await page.evaluate(() => window.farmcart.audioState), 'none', 'no sound before a touch');
  await tap('ConsentAccept');
  await page.waitForFunction(() => window.farmcart.audioState === 'running', null, { timeout: 5000 });
  await tap('PolicyAccept');
  await tapUntil(page, fingers, 'BtnPlay', () => !document.getElementById('name').hidden, 'open the name entry');

  await enterName(page, fingers, 'Phone Farmer');
  await shot(page, 'phone-name');
  await tap('ok');

  await button(page, 'Level1');
  assert.ok(await page.evaluate(() => window.farmcart.drawn('Lock2')), 'level 2 is locked before level 1 is won');
  await tap('Level1');
  await tap('MissionOk');
  await page.waitForTimeout(1000);
  await shot(page, 'phone-level1');

  // The drive, on a held clock so that it plays the same every run: the accelerator and the
  // right turn held together for 41 steps, then the accelerator alone to the checkpoint.
  const speed = await button(page, 'speed');
  const right = await button(page, 'right');
  await page.evaluate(() => window.farmcart.holdClock(true));
  const foot = await fingers.press(speed);
  const steer = await fingers.press(right);
  await page.evaluate(() => window.farmcart.advance(41));
  await fingers.lift(steer);
  let done = false;
  const stepMs = [];
  // Runs of 240 steps: the page's clock ticks in tenths of a millisecond.
  for (let s = 0; s < 10 && !done; ++s) {
    stepMs.push(await page.evaluate(() => window.farmcart.timeSteps(240)));
    await page.evaluate(() => window.farmcart.advance(0));
    if (s === 2) await shot(page, 'phone-driving');
    done = await page.evaluate(() => window.farmcart.buttons().some((x) => x.name === 'NextBtn'));
  }
  stepMs.sort((a, b) => a - b);
  console.log(`phone: a step of level 1 with the cart driving: ${(stepMs[stepMs.length >> 1] * 1000).toFixed(1)} us ` +
              `median of ${stepMs.length} runs of 240 steps (the engine, the input and the mixer)`);
  await fingers.lift(foot);
  await page.evaluate(() => window.farmcart.holdClock(false));
  assert.ok(done, 'the completion dialog came up within 40 s of driving');
  await button(page, 'NextBtn');
  await page.waitForTimeout(700);
  await shot(page, 'phone-complete');
  await phoneFrame(b.browser, 'phone-driving', 'phone-frame');
  assert.deepEqual(errors, []);

  // A reload: the store kept the name, and level 2 is open.
  ({ page, errors } = await reopen(page, context));
  fingers = new Fingers(await context.newCDPSession(page));
  const tap2 = (name) => tapThroughAds(page, fingers, name);
  const nameBox = () => !document.getElementById('name').hidden;
  await tapUntil(page, fingers, 'BtnPlay', nameBox, 'open the name entry');
  // The store kept the name: the field (and the box over it) holds it already.
  await page.locator('#name').waitFor({ state: 'visible' });
  await page.waitForFunction(() => window.farmcart.fieldText === 'Phone Farmer');
  assert.equal(await page.locator('#name').inputValue(), 'Phone Farmer');
  await tap2('ok');
  await button(page, 'Level2');
  assert.ok(!(await page.evaluate(() => window.farmcart.drawn('Lock2'))), 'level 2 is open after the reload');
  await shot(page, 'phone-levels');
  assert.deepEqual(await page.evaluate(() => window.farmcart.notes), [], 'no store note on a clean reload');

  // The running level's frame time, on the real clock with the accelerator held.
  await tap2('Level2');
  await tap2('MissionOk');
  await page.waitForTimeout(1000);
  const pedal = await fingers.press(await button(page, 'speed'));
  await page.evaluate(() => window.farmcart.resetStats());
  await page.waitForTimeout(4000);
  const s = await page.evaluate(() => window.farmcart.frameStats());
  await fingers.lift(pedal);
  console.log(`phone: running level at ${s.width}x${s.height}: frame ${s.frameMedianMs.toFixed(2)} ms median, ` +
              `${s.frameP95Ms.toFixed(2)} ms p95 (step ${s.stepMedianMs.toFixed(3)} ms, draw list and painting ` +
              `${s.paintMedianMs.toFixed(2)} ms); ${s.framesPerSecond.toFixed(1)} display frames and ` +
              `${s.stepsPerSecond.toFixed(1)} steps a second`);
  assert.ok(s.frames > 30, 'the page painted frames');
  assert.deepEqual(errors, []);
  } catch (e) {
    await explainFailure(page, 'phone', e);
  }
});

// The name goes in through a real text input over the game's field: a tap on it focuses the
// input (a phone opens its keyboard), and what is typed there reaches the game's field.
async function enterName(page, fingers, name) {
  const box = page.locator('#name');
  await box.waitFor({ state: 'visible' });
  const r = await box.boundingBox();
  await fingers.tap({ x: r.x + r.width / 2, y: r.y + r.height / 2 });
  assert.equal(await page.evaluate(() => document.activeElement && document.activeElement.id), 'name',
               'a tap on the field focuses the text input');
  // What the box holds is replaced, as a player selects it and types over it.
  await page.keyboard.press('Control+A');
  await page.keyboard.type(name);
  await page.waitForFunction((n) => window.farmcart.fieldText === n, name);
}

async function reopen(page, context) {
  await page.close();
  return openGame(context, page.url());
}

test('phone: held upright, the page asks to turn it and the game waits', { timeout: 120000 }, async (t) => {
  const b = await openBrowser();
  t.after(() => b.close());
  const context = await b.browser.newContext({ ...PHONE, viewport: { width: 390, height: 844 } });
  const { page, errors } = await openGame(context, b.url);
  await page.locator('#turn').waitFor({ state: 'visible' });
  await shot(page, 'phone-portrait');
  const steps = await page.evaluate(() => window.farmcart.frameStats().steps);
  await page.waitForTimeout(500);
  assert.equal(await page.evaluate(() => window.farmcart.frameStats().steps), steps, 'no step while upright');
  await page.setViewportSize({ width: 844, height: 390 });
  await page.locator('#turn').waitFor({ state: 'hidden' });
  await button(page, 'ConsentAccept');
  assert.deepEqual(errors, []);
});
