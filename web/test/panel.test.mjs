// The host's keys in the page: F1 shows the panel over the picture in the canvas (never
// in the screen itself), F9 pauses the run and F10 runs exactly one pass of the loop;
// the same from the buttons under the screen, and the status line says what goes on.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { startBrowser } from './support/browser.mjs';

const kWait = { timeout: 120000 };
let browser;
before(async () => { browser = await startBrowser(); });
after(async () => { await browser?.stop(); });

const screenNow = page => page.evaluate(() => ({
  passes: window.lumivo.passes,
  indices: Array.from(window.lumivo.screen().indices),
}));

// Lets the page draw this many animation frames.
const animationFrames = (page, count) => page.evaluate(n => new Promise(resolve => {
  let seen = 0;
  const next = () => (++seen >= n ? resolve() : requestAnimationFrame(next));
  requestAnimationFrame(next);
}), count);

const notice = page => page.evaluate(() => document.getElementById('notice').textContent);
const waitForNotice = (page, start) =>
  page.waitForFunction(text => document.getElementById('notice').textContent.startsWith(text), start, kWait);

const canvasPixel = (page, x, y) => page.evaluate(([px, py]) =>
  Array.from(document.getElementById('screen').getContext('2d').getImageData(px, py, 1, 1).data), [x, y]);

test('F1 shows the panel over the picture, F9 pauses and F10 runs one pass', async () => {
  const { page, problems } = await browser.open('');
  await page.waitForFunction(() => window.lumivo.state === 'running' && document.getElementById('screen').width === 720, null, kWait);
  // Paused from the banner on: the loop stops in its first pass.
  await page.keyboard.press('F9');
  await page.keyboard.press('x');
  await page.waitForFunction(() => window.lumivo.passes >= 1, null, kWait);
  const first = await screenNow(page);
  await animationFrames(page, 30);
  assert.deepEqual(await screenNow(page), first, 'paused: no pass ran and the screen stayed');
  assert.match(await notice(page), /^Paused/);

  await page.keyboard.press('F1');
  await page.waitForFunction(() => document.getElementById('screen').width === 960, null, kWait);
  const corner = await canvasPixel(page, 12, 12);
  assert.ok(corner[2] > corner[0] + 8, `the panel's dark blue at the top left, not ${corner}`);
  const dac = await page.evaluate(() => Array.from(window.lumivo.screen().dac));
  const entry = first.indices[190 * 320 + 310] * 3;
  const eight = c => Math.floor((c * 255 + 31) / 63);
  assert.deepEqual((await canvasPixel(page, 931, 571)).slice(0, 3), [0, 1, 2].map(c => eight(dac[entry + c])),
    'the picture, three canvas pixels a screen pixel, at the bottom right');
  assert.deepEqual(await screenNow(page), first, 'the screen holds no panel');

  await page.keyboard.press('F10');
  await page.waitForFunction(p => window.lumivo.passes === p + 1, first.passes, kWait);
  await animationFrames(page, 30);
  const stepped = await screenNow(page);
  assert.equal(stepped.passes, first.passes + 1, 'one pass and no more');
  assert.notDeepEqual(stepped.indices, first.indices, 'the object turned by one step');

  await page.keyboard.press('F1');
  await page.waitForFunction(() => document.getElementById('screen').width === 320, null, kWait);
  await page.keyboard.press('F9');
  await page.waitForFunction(p => window.lumivo.passes > p + 5, stepped.passes, kWait);
  await page.keyboard.press('q');
  await page.waitForFunction(() => window.lumivo.state === 'ended', null, kWait);
  assert.equal(await page.evaluate(() => window.lumivo.status), 0);
  assert.deepEqual(problems, []);
});

test('the buttons give the host keys, and the status line follows the run', async () => {
  const { page, problems } = await browser.open('');
  await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, kWait);
  assert.equal(await notice(page), 'The program waits for a key: "Press a key to start demo" Any key or button answers.');
  const click = key => page.click(`button[data-key="${key}"]`);

  await click('F9');
  await click(' ');
  await waitForNotice(page, 'Paused');
  const first = await screenNow(page);
  await animationFrames(page, 30);
  assert.deepEqual(await screenNow(page), first, 'the pause button holds the run');

  await click('F1');
  await page.waitForFunction(() => document.getElementById('screen').width === 960, null, kWait);
  await click('F10');
  await page.waitForFunction(p => window.lumivo.passes === p + 1, first.passes, kWait);
  await animationFrames(page, 30);
  assert.equal((await screenNow(page)).passes, first.passes + 1, 'the step button runs one pass');
  assert.match(await notice(page), /^Paused/, 'a step leaves the run paused');

  await click('F9');
  await waitForNotice(page, 'Running.');
  await page.waitForFunction(p => window.lumivo.passes > p + 5, first.passes, kWait);
  await click('F1');
  await page.waitForFunction(() => document.getElementById('screen').width === 320, null, kWait);
  await click('q');
  await page.waitForFunction(() => window.lumivo.state === 'ended', null, kWait);
  assert.equal(await page.evaluate(() => window.lumivo.status), 0);
  assert.deepEqual(problems, []);
});

test('after the start, the status line quotes what a failed start asks for', async () => {
  const { page, problems } = await browser.open('?memory=100');
  await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, kWait);
  await page.keyboard.press('x');
  await page.waitForFunction(() => window.lumivo.output.includes('initialization failed'), null, kWait);
  await waitForNotice(page, 'The program waits for a key: "initialization failed. press a key to quit..."');
  await page.keyboard.press('x');
  await page.waitForFunction(() => window.lumivo.state === 'ended', null, kWait);
  assert.equal(await page.evaluate(() => window.lumivo.status), 1);
  assert.match(await notice(page), /^The program has ended \(exit status 1\)/);
  assert.deepEqual(problems, []);
});
