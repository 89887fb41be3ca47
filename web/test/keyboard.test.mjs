// A person at the page: keys (or the on-screen buttons) start the demo, switch its
// style and quit it; the canvas shows the screen and then the statistics.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';

import { startBrowser } from './support/browser.mjs';
import { dacTo8Bit, runNative } from './support/native.mjs';

const kWait = { timeout: 120000 };
let browser;
let native;
before(async () => {
  browser = await startBrowser();
  // Two styles with the object far away (distance 2000): their palettes and backgrounds.
  // The queued keys take one pass each.
  native = runNative('key space; ' + 'key a; '.repeat(180) + 'key t; key b; frames 200; shot texture-bump.png; ' +
    'key m; key b; frames 30; shot metal.png', ['texture-bump.png', 'metal.png']);
  assert.equal(native.status, 0, native.errors);
});
after(async () => { await browser?.stop(); });

// Waits until the canvas shows the screen as it is, then returns both.
async function shownScreen(page) {
  await page.waitForFunction(() => {
    const screen = window.lumivo.screen();
    const canvas = document.getElementById('screen');
    if (canvas.width !== 320 || canvas.height !== 200) return false;
    const shown = canvas.getContext('2d').getImageData(0, 0, 320, 200).data;
    const eight = c => Math.floor((c * 255 + 31) / 63);
    for (let i = 0; i < 64000; ++i) {
      const entry = screen.indices[i] * 3;
      for (let c = 0; c < 3; ++c) if (shown[i * 4 + c] !== eight(screen.dac[entry + c])) return false;
    }
    return true;
  }, null, kWait);
  return page.evaluate(() => {
    const screen = window.lumivo.screen();
    return { indices: Array.from(screen.indices), dac: Array.from(screen.dac), passes: window.lumivo.passes };
  });
}

async function waitForPasses(page, passes) {
  await page.waitForFunction(n => window.lumivo.passes >= n, passes, kWait);
}

function assertPalette(screen, expected, what) {
  assert.deepEqual(screen.dac.map(dacTo8Bit), Array.from(expected.palette), `the DAC is not that of ${what}`);
}

// The object turns about the middle of the screen; the sides are the background.
function assertObjectOverBackground(screen, style) {
  const background = native.shots[style].indices;
  let middle = 0;
  let middleDiffering = 0;
  for (let y = 0; y < 200; ++y) {
    for (let x = 0; x < 320; ++x) {
      const i = y * 320 + x;
      if (x < 40 || x >= 280) assert.equal(screen.indices[i], background[i], `pixel ${x}, ${y} is not the background`);
      if (Math.abs(x - 160) < 20 && Math.abs(y - 100) < 20) {
        ++middle;
        if (screen.indices[i] !== background[i]) ++middleDiffering;
      }
    }
  }
  assert.ok(middleDiffering * 2 > middle, `only ${middleDiffering} of the ${middle} pixels in the middle show the object`);
}

// The statistics screen: the lines printed last, each non-blank character cell drawn in
// the font's light grey, the blank ones black.
async function assertStatisticsShown(page) {
  const { output, cells } = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const cells = [];
    if (canvas.width === 720 && canvas.height === 400) {
      for (let row = 0; row < 12; ++row) {
        const line = [];
        for (let column = 0; column < 80; ++column) {
          let lit = 0;
          for (let y = 0; y < 16; ++y)
            for (let x = 0; x < 9; ++x) {
              const at = ((row * 16 + y) * 720 + column * 9 + x) * 4;
              if (pixels[at] === 170 && pixels[at + 1] === 170 && pixels[at + 2] === 170) ++lit;
              else if (pixels[at] || pixels[at + 1] || pixels[at + 2]) return { output: window.lumivo.output, cells: null };
            }
          line.push(lit > 0);
        }
        cells.push(line);
      }
    }
    return { output: window.lumivo.output, cells };
  });
  assert.match(output, /Runtime Stats:\n {6}Vertices in Object {8}- 904\n {6}Faces in Object {11}- 1608\n {6}Average Frames Per Second - [0-9.]+\n/);
  assert.ok(cells && cells.length, 'the canvas does not show the text screen in its two colours');
  // The statistics begin two lines down a cleared screen.
  const lines = output.slice(output.lastIndexOf('\n\n   Lumivo: ') + 2).split('\n');
  const screenLines = ['', '', ...lines];
  for (let row = 0; row < cells.length; ++row) {
    const text = (screenLines[row] || '').padEnd(80);
    for (let column = 0; column < 80; ++column)
      assert.equal(cells[row][column], text[column] !== ' ', `cell ${column}, ${row} ('${text[column]}')`);
  }
}

test('keys start the demo, switch it to texture with bump mapping and quit to the statistics', async () => {
  const { page, problems } = await browser.open('');
  await page.waitForFunction(() => window.lumivo.state === 'running' && document.getElementById('screen').width === 720, null, kWait);
  await page.keyboard.press('x');
  await waitForPasses(page, 1);  // the fade-in is over when the frame loop runs

  await page.keyboard.press('t');
  await page.keyboard.press('b');
  const pressed = await page.evaluate(() => window.lumivo.passes);
  await waitForPasses(page, pressed + 10);
  const screen = await shownScreen(page);
  assertPalette(screen, native.shots['texture-bump.png'], 'phong texture');
  assertObjectOverBackground(screen, 'texture-bump.png');

  // The screenshot button gives a PNG in the 4:3 shape, each pixel 5 x 6.
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#screenshot')]);
  const png = readFileSync(await download.path());
  assert.equal(png.toString('latin1', 12, 16), 'IHDR');
  assert.equal(`${png.readUInt32BE(16)} x ${png.readUInt32BE(20)}`, '1600 x 1200');
  assert.match(download.suggestedFilename(), /^lumivo-[0-9]{4}\.png$/);

  await page.keyboard.press('q');
  await page.waitForFunction(() => window.lumivo.state === 'ended', null, kWait);
  assert.equal(await page.evaluate(() => window.lumivo.status), 0);
  await assertStatisticsShown(page);
  assert.match(await page.textContent('#notice'), /ended/);
  assert.deepEqual(problems, []);
  assert.deepEqual(browser.outside, []);
});

test('the on-screen buttons are keys', async () => {
  const { page, problems } = await browser.open('');
  await page.waitForFunction(() => window.lumivo.state === 'running', null, kWait);
  await page.click('button[data-key=" "]');
  await waitForPasses(page, 1);
  await page.click('button[data-key="m"]');
  // The keyboard still reaches the demo after a click: the space stops the rotation.
  await page.keyboard.press(' ');
  const pressed = await page.evaluate(() => window.lumivo.passes);
  await waitForPasses(page, pressed + 10);
  const screen = await shownScreen(page);
  assertPalette(screen, native.shots['metal.png'], 'metal');
  assertObjectOverBackground(screen, 'metal.png');
  const later = await page.evaluate(passes => new Promise(resolve => {
    const wait = () => (window.lumivo.passes >= passes ? resolve(window.lumivo.screen()) : requestAnimationFrame(wait));
    wait();
  }).then(s => Array.from(s.indices)), screen.passes + 10);
  assert.deepEqual(later, screen.indices, 'the object still turns after the space');
  // The screen is 4:3 in the page and in fullscreen, which takes the buttons along.
  const box = () => page.evaluate(() => {
    const canvas = document.getElementById('screen');
    return { width: canvas.clientWidth, height: canvas.clientHeight, full: document.fullscreenElement?.id ?? null };
  });
  const inPage = await box();
  assert.ok(Math.abs(inPage.width * 3 - inPage.height * 4) <= 4, JSON.stringify(inPage));
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement !== null, null, kWait);
  const full = await box();
  assert.equal(full.full, 'page');
  assert.ok(Math.abs(full.width * 3 - full.height * 4) <= 4, JSON.stringify(full));
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === null, null, kWait);

  await page.click('button[data-key="Escape"]');
  await page.waitForFunction(() => window.lumivo.state === 'ended', null, kWait);
  await assertStatisticsShown(page);
  assert.deepEqual(problems, []);
});

test('a failed start shows its message until a key, then the page says the program ended', async () => {
  const { page, problems } = await browser.open('?memory=100');
  await page.waitForFunction(() => window.lumivo.state === 'running', null, kWait);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.lumivo.output.endsWith('press a key to quit...'), null, kWait);
  assert.equal(await page.evaluate(() => window.lumivo.state), 'running');
  await page.keyboard.press('x');
  await page.waitForFunction(() => window.lumivo.state === 'ended', null, kWait);
  assert.equal(await page.evaluate(() => window.lumivo.status), 1);
  assert.match(await page.textContent('#notice'), /ended \(exit status 1\)/);
  assert.deepEqual(problems, []);
});
