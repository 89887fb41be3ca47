// The X-ray in the page: a script's `xray NAME` keeps the native program's data for the
// same frame in window.lumivo.xrays, and the view buttons show beside the screen the
// pictures the native program writes as NAME-VIEW.png, live, asked for only while shown.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { startBrowser } from './support/browser.mjs';
import { readRgbPng } from './support/indexed-png.mjs';
import { runNative, xrayViews } from './support/native.mjs';

const kWait = { timeout: 120000 };
let browser;
before(async () => { browser = await startBrowser(); });
after(async () => { await browser?.stop(); });

function firstDifference(a, b) {
  for (let i = 0; i < Math.max(a.length, b.length); ++i) if (a[i] !== b[i]) return i;
  return -1;
}

// Frames with faces in many bins, with bump mapping, near, and in dots (no face drawn);
// one X-ray named as an ordinary object's prototype would be.
const steps = [
  ['plastic', 'frames 40'],
  ['texture-bump', 'key t; key b; frames 25'],
  ['__proto__', 'key m; key z; key z; key z; frames 25'],
  ['dots', 'key s; frames 5'],
];
const script = steps.map(([name, keys]) => `${keys}; xray ${name}`).join('; ');
const names = steps.map(([name]) => name);

test('xray NAME keeps the native X-ray of the same frame: faces, rectangles, counts and bins', async () => {
  const native = runNative(script, [], [], names);
  assert.equal(native.status, 0, native.errors);
  const { page, problems } = await browser.open('?script=' + encodeURIComponent(script));
  await page.waitForFunction(() => window.lumivo.state === 'ended', null, { timeout: 180000 });
  const inPage = await page.evaluate(() => ({
    status: window.lumivo.status, errors: window.lumivo.errors,
    prototype: Object.getPrototypeOf(window.lumivo.xrays),
    // As [name, xray] pairs, so that any name comes across as itself.
    xrays: Object.entries(window.lumivo.xrays).map(([name, x]) => [name, { ...x, bins: Array.from(x.bins) }]),
  }));
  await page.close();
  assert.deepEqual(problems, []);
  assert.equal(inPage.status, 0, inPage.errors);
  assert.equal(inPage.prototype, null, 'xrays has no prototype');
  const xrays = Object.fromEntries(inPage.xrays);
  assert.deepEqual(Object.keys(xrays).sort(), [...names].sort());

  let previous = null;
  for (const name of names) {
    const x = xrays[name], expected = native.xrays[name];
    for (const field of ['faces', 'restored', 'copied', 'counts', 'facesPerBin', 'view']) {
      assert.deepEqual(x[field], expected.json[field], `${name}: ${field}`);
    }
    assert.equal(x.bins.length, 64000, `${name}: one bin a pixel`);
    const pixel = firstDifference(x.bins, Array.from(expected.bins.indices));
    assert.equal(pixel, -1, `${name}: pixel ${pixel % 320}, ${Math.floor(pixel / 320)} is in bin ` +
      `${x.bins[pixel]} in the page and ${expected.bins.indices[pixel]} natively`);
    // Each step changed the frame, so equal data cannot come from a page that stood still.
    if (previous) assert.notEqual(firstDifference(x.bins, previous), -1, `${name} has the bins of the X-ray before it`);
    previous = x.bins;
  }
  assert.ok(xrays.plastic.counts.drawn > 100 && xrays.plastic.bins.some(bin => bin !== 255), 'faces drawn');
  assert.ok(xrays.dots.bins.every(bin => bin === 255) && xrays.dots.counts.drawn === 0, 'in dots no face is drawn');
});

const panelNow = page => page.evaluate(() => {
  const panel = document.getElementById('xray-panel');
  const picture = document.getElementById('xray-view');
  return {
    hidden: panel.hidden, view: picture.dataset.view ?? null, pictures: window.lumivo.xrayPictures,
    passes: window.lumivo.passes, box: picture.getBoundingClientRect().toJSON(),
    screen: document.getElementById('screen').getBoundingClientRect().toJSON(),
  };
});

const panelPixels = page => page.evaluate(() => {
  const picture = document.getElementById('xray-view');
  return { width: picture.width, height: picture.height,
    rgba: Array.from(picture.getContext('2d').getImageData(0, 0, picture.width, picture.height).data) };
});

// Waits for this many more passes of the frame loop.
const morePasses = (page, count) => page.evaluate(n => {
  const until = window.lumivo.passes + n;
  return new Promise(resolve => {
    const look = () => (window.lumivo.passes >= until ? resolve() : requestAnimationFrame(look));
    look();
  });
}, count);

test('each view button shows its native view of the frame beside the screen, live; off hides it and asks nothing', async () => {
  // The object stands still once the fade-in is over, so every frame after the X-ray's is
  // the same frame; the page's script goes on (unpaced) for longer than the test.
  const still = 'frames 120; key space; frames 5; xray still';
  const native = runNative(still, [], [], ['still']);
  assert.equal(native.status, 0, native.errors);
  const { page, problems } = await browser.open('?script=' + encodeURIComponent(still + '; frames 10000000'));
  // Wide enough for the view at its own size: what is seen of it is its every pixel.
  await page.setViewportSize({ width: 1600, height: 900 });
  await page.waitForFunction(() => window.lumivo.xrays.still, null, kWait);
  assert.equal((await panelNow(page)).hidden, true, 'no view before a button is pressed');
  assert.deepEqual(await page.$$eval('#xray-buttons button', buttons => buttons.map(b => b.textContent)),
    [...xrayViews, 'timing', 'magnifier', 'slow motion', 'off']);

  for (const view of xrayViews) {
    await page.click(`#xray-buttons button:text-is("${view}")`);
    await page.waitForFunction(v => document.getElementById('xray-view').dataset.view === v, view, kWait);
    const shown = await panelNow(page);
    assert.equal(shown.hidden, false, view);
    assert.ok(shown.box.left >= shown.screen.right - 1 && shown.box.width > 200, `${view}: beside the screen, ` +
      JSON.stringify({ panel: shown.box, screen: shown.screen }));
    const picture = await panelPixels(page);
    const expected = native.xrays.still.views[view];
    assert.deepEqual([picture.width, picture.height], [expected.width, expected.height], view);
    const rgb = picture.rgba.filter((_, i) => i % 4 !== 3);
    const pixel = firstDifference(rgb, Array.from(expected.rgb));
    const at = Math.floor(pixel / 3);
    assert.equal(pixel, -1, `${view}: pixel ${at % expected.width}, ${Math.floor(at / expected.width)} differs from the native view`);
    assert.ok(picture.rgba.every((c, i) => i % 4 !== 3 || c === 255), `${view}: opaque`);
    const box = await page.locator('#xray-view').boundingBox();
    const seen = readRgbPng(await page.screenshot({ clip: {
      x: Math.round(box.x), y: Math.round(box.y), width: Math.round(box.width), height: Math.round(box.height) } }));
    assert.deepEqual([seen.width, seen.height], [expected.width, expected.height], `${view}: seen at its own size`);
    const seenPixel = firstDifference(seen.rgb, expected.rgb);
    assert.equal(seenPixel, -1, `${view}: pixel ${Math.floor(seenPixel / 3) % expected.width}, ` +
      `${Math.floor(seenPixel / 3 / expected.width)} is seen otherwise than the native view has it`);
  }

  // The timing: its figures are the page's own frames', its caption and legend the native
  // view's; the frames timed come into the plot as bars with the walk and fill in them.
  await page.click('#xray-buttons button:text-is("timing")');
  await page.waitForFunction(() => document.getElementById('xray-view').dataset.view === 'timing', null, kWait);
  const timingFile = native.xrays.still.views.timing;
  // As timing_view.h lays it out, and the walk and fill's colour.
  const kCaptionRows = 22, kLegend = { x: 0, y: 316, width: 168, height: 166 };
  const kPlot = { x: 64, y: 40, width: 480, height: 240 }, kWalkColour = [0x60, 0xd0, 0x60];
  let timing;
  const barsShowTheWalk = () => {
    for (let y = kPlot.y; y < kPlot.y + kPlot.height; ++y)
      for (let x = kPlot.x; x < kPlot.x + kPlot.width; ++x) {
        const at = (y * timing.width + x) * 4;
        if (kWalkColour.every((c, i) => timing.rgba[at + i] === c)) return true;
      }
    return false;
  };
  for (const started = Date.now(); ; await morePasses(page, 10)) {
    timing = await panelPixels(page);
    if (barsShowTheWalk()) break;
    assert.ok(Date.now() - started < kWait.timeout, 'no frame timed comes into the plot');
  }
  assert.deepEqual([timing.width, timing.height], [timingFile.width, timingFile.height]);
  const partDiffers = (x0, y0, width, height) => {
    for (let y = y0; y < y0 + height; ++y)
      for (let x = x0; x < x0 + width; ++x)
        for (let c = 0; c < 3; ++c)
          if (timing.rgba[(y * timing.width + x) * 4 + c] !== timingFile.rgb[(y * timing.width + x) * 3 + c]) return [x, y];
    return null;
  };
  assert.equal(partDiffers(0, 0, timing.width, kCaptionRows), null, 'the timing caption is the native one');
  assert.equal(partDiffers(kLegend.x, kLegend.y, kLegend.width, kLegend.height), null, 'the timing legend is the native one');

  // Live: asked for again as the loop goes on.
  const before = await panelNow(page);
  await morePasses(page, 10);
  assert.ok((await panelNow(page)).pictures > before.pictures, 'the view is made again while shown');

  await page.click('#xray-buttons button:text-is("off")');
  const off = await panelNow(page);
  assert.equal(off.hidden, true, 'off hides the panel');
  // A picture asked for before the click may still come; after it, none.
  await morePasses(page, 3);
  const settled = (await panelNow(page)).pictures;
  await morePasses(page, 20);
  assert.equal((await panelNow(page)).pictures, settled, 'with the views off no view is made');
  assert.deepEqual(problems, []);
  await page.close();
});

test('a view chosen while the run is paused is made at once, of the frame that stands', async () => {
  const { page, problems } = await browser.open('');
  await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, kWait);
  await page.keyboard.press('x');
  await page.waitForFunction(() => window.lumivo.passes >= 30, null, kWait);
  await page.keyboard.press('F9');
  await page.waitForFunction(() => window.lumivo.activity === 'paused', null, kWait);
  const paused = await panelNow(page);
  await page.click('#xray-buttons button:text-is("depth")');
  await page.waitForFunction(() => document.getElementById('xray-view').dataset.view === 'depth', null, kWait);
  const depth = await panelPixels(page);
  // The depth view's picture of the object: bin colours, not just the empty grey.
  const colours = new Set();
  for (let y = 24; y < 424; y += 2) for (let x = 0; x < 640; x += 2) {
    const at = (y * 640 + x) * 4;
    colours.add((depth.rgba[at] << 16) | (depth.rgba[at + 1] << 8) | depth.rgba[at + 2]);
  }
  assert.ok(colours.size > 8, `the depth view shows the object's bins (${colours.size} colours)`);
  await page.click('#xray-buttons button:text-is("faces")');
  await page.waitForFunction(() => document.getElementById('xray-view').dataset.view === 'faces', null, kWait);
  assert.equal((await panelNow(page)).passes, paused.passes, 'still paused: no pass ran for the views');
  assert.equal(await page.evaluate(() => window.lumivo.activity), 'paused');
  assert.deepEqual(problems, []);
  await page.close();
});
