// A screenshot of every X-ray panel on the page, of one scripted frame, kept as a file in
// web/test/screenshots: each panel's picture, pixel for pixel, is the file, and so is what
// the browser shows of it at its own size; the views' files are also the native program's
// NAME-VIEW.png of the frame. The pictures carry text in the console font the build embeds.
// LUMIVO_UPDATE_SCREENSHOTS=1 writes the files anew from the browser's screenshots.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { startBrowser } from './support/browser.mjs';
import { readRgbPng } from './support/indexed-png.mjs';
import { clickControl, clickPanelButton, clickScreenPixel, firstDifference, middleDrawnPixel, openStillFrame, panelPixels,
  setSlider } from './support/xray-panel.mjs';

const kWait = { timeout: 120000 };
const folder = join(import.meta.dirname, 'screenshots');
const updating = process.env.LUMIVO_UPDATE_SCREENSHOTS === '1';
let browser;
before(async () => { browser = await startBrowser(); });
after(async () => { await browser?.stop(); });

// The views whose picture follows from the frame alone, each with its file.
const drawnViews = ['depth', 'faces', 'copies', 'palette', 'maps'];
const rgbOf = rgba => rgba.filter((_, i) => i % 4 !== 3);
const at = (pixel, width) => `${Math.floor(pixel / 3) % width}, ${Math.floor(pixel / 3 / width)}`;

test('each panel of the still frame is its screenshot file', async () => {
  const { page, problems, native, json, bins } = await openStillFrame(browser);
  const middle = middleDrawnPixel(bins);
  const byOrder = new Map(json.faces.filter(f => f.order !== null).map(f => [f.order, f]));
  const bin = byOrder.get(Math.floor(json.counts.drawn / 3)).bin;
  const endOfBin = json.faces.filter(f => f.order !== null && f.bin >= bin).length;

  // Each panel as a person would set it: the magnifier on the face under the middle of the
  // object with its second span singled out, the slow motion held at the end of a bin.
  const panels = [...drawnViews.map(view => [view, view, async () => {}]),
    ['magnifier', 'magnifier', async () => {
      await clickScreenPixel(page, middle % 320, Math.floor(middle / 320));
      await page.waitForFunction(p => window.lumivo.magnifier?.picked?.x === p % 320, middle, kWait);
      await clickControl(page, 'next span');
      await clickControl(page, 'next span');
      await page.waitForFunction(() => window.lumivo.magnifier.span === 1, null, kWait);
    }],
    ['slow motion', 'slow-motion', async () => {
      await setSlider(page, 'faces drawn', endOfBin);
      await page.waitForFunction(n => window.lumivo.slowMotion?.shown === n && window.lumivo.slowMotion.held, endOfBin, kWait);
    }]];
  mkdirSync(folder, { recursive: true });
  for (const [panel, file, setUp] of panels) {
    await clickPanelButton(page, panel);
    await page.waitForFunction(v => document.getElementById('xray-view').dataset.view === v, panel, kWait);
    await setUp();
    // Two pictures made after the set-up: the second is of the settled panel.
    for (let k = 0; k < 2; ++k) {
      const seen = await page.evaluate(() => window.lumivo.xrayPictures);
      await page.waitForFunction(n => window.lumivo.xrayPictures > n, seen, kWait);
    }
    const picture = await panelPixels(page);
    const box = await page.locator('#xray-view').boundingBox();
    const shown = await page.screenshot({ clip: {
      x: Math.round(box.x), y: Math.round(box.y), width: Math.round(box.width), height: Math.round(box.height) } });
    const path = join(folder, file + '.png');
    if (updating) writeFileSync(path, shown);
    const seen = readRgbPng(shown);
    const kept = readRgbPng(readFileSync(path));
    for (const [what, image] of [['the browser\'s screenshot', seen], [`${file}.png`, kept]]) {
      assert.deepEqual([image.width, image.height], [picture.width, picture.height], `${panel}: ${what}'s size`);
      const pixel = firstDifference(rgbOf(picture.rgba), image.rgb);
      assert.equal(pixel, -1, `${panel}: pixel ${at(pixel, image.width)} of the picture differs from ${what}`);
    }
    const nativeView = native.xrays.still.views[panel];
    if (nativeView) {
      const pixel = firstDifference(kept.rgb, nativeView.rgb);
      assert.equal(pixel, -1, `${file}.png: pixel ${at(pixel, kept.width)} differs from the native still-${panel}.png`);
    }
  }
  assert.deepEqual(problems, []);
  await page.close();
});
