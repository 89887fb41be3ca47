// The Screenshot button saves what the window's F12 saves natively: the screen at 4:3
// as an indexed PNG whose palette is the DAC on the 8-bit scale, square in pHYs.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';

import { startBrowser } from './support/browser.mjs';
import { readIndexedPng } from './support/indexed-png.mjs';
import { dacTo8Bit, runNative } from './support/native.mjs';

const kWait = { timeout: 120000 };
let browser;
let native;
before(async () => {
  browser = await startBrowser();
  // The native program's 4:3 shot of a text screen: the form the page's must have.
  native = runNative('shot text.png', ['text.png'], ['--shot-size', '4:3']).shots['text.png'];
});
after(async () => { await browser?.stop(); });

async function clickScreenshot(page) {
  const [download] = await Promise.all([page.waitForEvent('download', kWait), page.click('#screenshot')]);
  assert.match(download.suggestedFilename(), /^lumivo-[0-9]{4}\.png$/);
  return readIndexedPng(readFileSync(await download.path()));
}

test('in mode 13h: the screen as 1600 x 1200, each pixel 5 x 6, the palette the DAC', async () => {
  const { page, problems } = await browser.open('');
  await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, kWait);
  await page.keyboard.press('F9');
  await page.keyboard.press('t');
  await page.waitForFunction(() => window.lumivo.activity === 'paused' && window.lumivo.passes >= 1, null, kWait);
  // Over the panel, which a screenshot leaves out.
  await page.keyboard.press('F1');
  const shot = await clickScreenshot(page);
  const screen = await page.evaluate(() => {
    const now = window.lumivo.screen();
    return { indices: Array.from(now.indices), dac: Array.from(now.dac) };
  });

  assert.deepEqual([shot.width, shot.height], [1600, 1200]);
  assert.deepEqual(Array.from(shot.palette), screen.dac.map(dacTo8Bit), 'the palette is the DAC, each c as (c x 255 + 31) / 63');
  assert.deepEqual(shot.pixelShape, native.pixelShape, 'square pixels, as the native 4:3 shot says');
  let wrong = -1;
  for (let y = 0; y < 1200 && wrong < 0; ++y) {
    for (let x = 0; x < 1600; ++x) {
      if (shot.indices[y * 1600 + x] !== screen.indices[Math.floor(y / 6) * 320 + Math.floor(x / 5)]) {
        wrong = y * 1600 + x;
        break;
      }
    }
  }
  assert.equal(wrong, -1, `pixel ${wrong % 1600}, ${Math.floor(wrong / 1600)} is not its screen pixel's index`);
  assert.ok(new Set(shot.indices).size > 16, 'the picture, not a blank screen');
  assert.deepEqual(problems, []);
});

test('in text mode, after the end: 1440 x 1080 in the 16 text colours, as the native shot', async () => {
  const { page, problems } = await browser.open('');
  await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, kWait);
  await page.keyboard.press('x');
  await page.waitForFunction(() => window.lumivo.passes >= 5, null, kWait);
  await page.keyboard.press('q');
  await page.waitForFunction(() => window.lumivo.state === 'ended', null, kWait);
  const shot = await clickScreenshot(page);
  // The statistics screen as the canvas shows it, 720 x 400 (no cursor: nothing waits).
  const canvas = await page.evaluate(() => {
    const element = document.getElementById('screen');
    return { width: element.width, height: element.height,
      rgba: Array.from(element.getContext('2d').getImageData(0, 0, element.width, element.height).data) };
  });

  assert.deepEqual(shot.chunks, native.chunks, 'the chunks of the native shot, in its order');
  assert.deepEqual([shot.width, shot.height, shot.palette.length], [native.width, native.height, native.palette.length]);
  assert.deepEqual(shot.pixelShape, native.pixelShape);
  assert.deepEqual(Array.from(shot.palette), Array.from(native.palette), 'the text colours of the DAC');
  assert.deepEqual([canvas.width, canvas.height], [720, 400]);
  let wrong = -1;
  for (let y = 0; y < 1080 && wrong < 0; ++y) {
    const row = Math.floor(y * 400 / 1080);
    for (let x = 0; x < 1440; ++x) {
      const colour = shot.indices[y * 1440 + x] * 3;
      const at = (row * 720 + Math.floor(x / 2)) * 4;
      if ([0, 1, 2].some(c => shot.palette[colour + c] !== canvas.rgba[at + c])) {
        wrong = y * 1440 + x;
        break;
      }
    }
  }
  assert.equal(wrong, -1, `pixel ${wrong % 1440}, ${Math.floor(wrong / 1440)} is not the colour the canvas shows`);
  assert.ok(new Set(shot.indices).size > 1, 'the statistics, not a blank screen');
  assert.deepEqual(problems, []);
});
