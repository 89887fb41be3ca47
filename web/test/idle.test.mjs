// While the program waits for a key or stands paused it sleeps until the page has something
// for it: a key wakes it at once, and while nothing comes it wakes only when what is seen
// changes by itself (the text cursor's blink), with no animation frame asked for meanwhile.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { startBrowser } from './support/browser.mjs';

const kWait = { timeout: 120000 };
let browser;
before(async () => { browser = await startBrowser(); });
after(async () => { await browser?.stop(); });

// A key through the page's own handler, and the program's activity in the first task after
// it: a program the key woke has gone on by then; one that waits for an animation frame
// to look for keys has not.
const activityAfterKey = (page, key) => page.evaluate(key => new Promise(resolve => {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => resolve(window.lumivo.activity);
  document.dispatchEvent(new KeyboardEvent('keydown', { key }));
  channel.port2.postMessage(0);
}), key);

// Over `frames` animation frames the page observes itself: the program's wake-ups, the
// pictures it showed, and the animation frames the page and the program asked for.
const sleepOver = (page, frames) => page.evaluate(frames => new Promise(resolve => {
  const ownFrame = window.requestAnimationFrame.bind(window);
  const show = window.lumivoPage.showPicture;
  const wakes = window.lumivo.wakes;
  let pictures = 0, asked = 0, seen = 0;
  window.lumivoPage.showPicture = (...picture) => (++pictures, show(...picture));
  window.requestAnimationFrame = callback => (++asked, ownFrame(callback));
  ownFrame(function next() {
    if (++seen < frames) return ownFrame(next);
    window.lumivoPage.showPicture = show;
    window.requestAnimationFrame = ownFrame;
    resolve({ wakes: window.lumivo.wakes - wakes, pictures, asked });
  });
}), frames);

test('a page waiting for a key and a paused one react to a key before the next animation frame', async () => {
  const { page, problems } = await browser.open('');
  await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, kWait);
  assert.equal(await activityAfterKey(page, 'Enter'), 'running', 'the start prompt');
  await page.waitForFunction(() => window.lumivo.passes >= 2, null, kWait);
  await page.keyboard.press('F9');
  await page.waitForFunction(() => window.lumivo.activity === 'paused', null, kWait);
  assert.equal(await activityAfterKey(page, 'F9'), 'running', 'paused');
  assert.deepEqual(problems, []);
});

test('while it waits for a key or stands paused the program wakes only for the cursor\'s blink', async () => {
  const { page, problems } = await browser.open('');
  await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, kWait);
  // 90 frames are 1.5 s at least, in which the cursor turns on or off 13 times at least.
  const prompt = await sleepOver(page, 90);
  assert.ok(prompt.pictures >= 4, `the cursor blinks: ${JSON.stringify(prompt)}`);
  assert.ok(prompt.wakes <= prompt.pictures + 1, `a wake-up for each picture and no more: ${JSON.stringify(prompt)}`);

  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.lumivo.passes >= 2, null, kWait);
  await page.keyboard.press('F9');
  await page.waitForFunction(() => window.lumivo.activity === 'paused', null, kWait);
  const paused = await sleepOver(page, 90);
  assert.deepEqual(paused, { wakes: 0, pictures: 0, asked: 0 }, 'paused in mode 13h nothing changes by itself');
  // Woken by what the page hands over: the panel (F1) is a new picture.
  const wakes = await page.evaluate(() => window.lumivo.wakes);
  await page.keyboard.press('F1');
  await page.waitForFunction(() => document.getElementById('screen').width === 960, null, kWait);
  assert.ok(await page.evaluate(() => window.lumivo.wakes) > wakes);
  assert.deepEqual(problems, []);
});
