// The looks on the page: ?look=crt draws the screen through WebGL2 with the window's crt
// shader, its 400 beam lines measured in a screenshot of the page and the picture set
// against the native program's crt shot; square is the screen at a whole multiple.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { startBrowser } from './support/browser.mjs';
import { readRgbPng } from './support/indexed-png.mjs';
import { nativeProgram } from './support/paths.mjs';

const kWait = { timeout: 120000 };
let browser;
before(async () => { browser = await startBrowser(); });
after(async () => { await browser?.stop(); });

// Rows by where they fall against the 400 lines down the picture: the mean brightness of
// those at a line's centre and of those between two lines.
function scanlinePattern({ width, height, rgb }) {
  let beam = 0, beamRows = 0, gap = 0, gapRows = 0;
  for (let y = 0; y < height; ++y) {
    let sum = 0;
    for (let i = y * width * 3; i < (y + 1) * width * 3; ++i) sum += rgb[i];
    const mean = sum / (3 * width);
    const line = (y + 0.5) * 400 / height;
    const fromCentre = Math.abs(line - Math.floor(line) - 0.5);
    if (fromCentre < 0.2) { beam += mean; ++beamRows; }
    if (fromCentre > 0.35) { gap += mean; ++gapRows; }
  }
  return { beam: beam / beamRows, gap: gap / gapRows };
}

// The native program's picture of the first pass in a look, at a size.
function nativeShot(look, size) {
  const folder = mkdtempSync(join(tmpdir(), 'lumivo-native-'));
  try {
    const run = spawnSync(nativeProgram, ['--backend', 'headless', '--shot-look', look, '--shot-size', size, '--script',
      'key x; frames 1; shot shot.png'], { cwd: folder, timeout: 120000 });
    assert.equal(run.status, 0, String(run.stderr));
    return readRgbPng(readFileSync(join(folder, 'shot.png')));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The page in a look, paused on the first pass of the frame loop, its look canvas 1280 x 960.
async function pausedOnTheFirstPass(look) {
  const { page, problems } = await browser.open('?look=' + look);
  await page.setViewportSize({ width: 1280, height: 1200 });
  await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, kWait);
  await page.keyboard.press('F9');
  await page.keyboard.press('x');
  await page.waitForFunction(() => window.lumivo.activity === 'paused' && window.lumivo.passes >= 1, null, kWait);
  return { page, problems };
}

async function lookCanvas(page) {
  // Drawn at the canvas's size once the paused picture came.
  await page.waitForFunction(() => window.lumivoLook.drawnSize === '1280x960', null, kWait);
  const box = await page.locator('#screen-look').boundingBox();
  assert.deepEqual([Math.round(box.width), Math.round(box.height)], [1280, 960]);
  return readRgbPng(await page.locator('#screen-look').screenshot());
}

// The square look on the page, pixel for pixel as the native square shot at 1280 x 960.
async function assertTheNativeSquareShot(page) {
  const shown = await lookCanvas(page);
  const native = nativeShot('square', '1280x960');
  let wrong = 0;
  for (let i = 0; i < native.rgb.length; ++i) wrong += native.rgb[i] !== shown.rgb[i];
  assert.equal(wrong, 0, 'as the native square shot');
}

test('?look=crt: the 400 beam lines in a screenshot, the native crt shot within a little', async () => {
  const { page, problems } = await pausedOnTheFirstPass('crt');
  assert.equal(await page.evaluate(() => window.lumivoLook.failure), null);
  assert.equal(await page.evaluate(() => window.lumivoLook.look), 'crt');
  assert.equal(await page.locator('#screen').isHidden(), true, 'the sharp canvas gives way');
  const shown = await lookCanvas(page);
  const pattern = scanlinePattern(shown);
  assert.ok(pattern.beam > 4, `a picture, not a black canvas: ${JSON.stringify(pattern)}`);
  assert.ok(pattern.gap < pattern.beam * 0.8, `rows between the lines darker: ${JSON.stringify(pattern)}`);
  const native = nativeShot('crt', '1280x960');
  let total = 0;
  for (let i = 0; i < native.rgb.length; ++i) total += Math.abs(native.rgb[i] - shown.rgb[i]);
  assert.ok(total / native.rgb.length < 2, `mean difference from the native crt shot ${total / native.rgb.length}`);
  assert.deepEqual(problems, []);
});

// The sharp look hands WebGL no pictures: a look chosen later starts from the one shown.
test('a look chosen while paused in the sharp one shows the paused picture, exactly', async () => {
  const { page, problems } = await pausedOnTheFirstPass('sharp');
  await page.selectOption('#look', 'square');
  await assertTheNativeSquareShot(page);
  assert.deepEqual(problems, []);
});

// The program hands over the glow with a picture, and gives the standing one again for it.
test('the crt look chosen while paused in the sharp one draws the paused picture through its glow', async () => {
  const { page, problems } = await pausedOnTheFirstPass('sharp');
  await page.selectOption('#look', 'crt');
  const pattern = scanlinePattern(await lookCanvas(page));
  assert.ok(pattern.beam > 4, `a picture, not a black canvas: ${JSON.stringify(pattern)}`);
  assert.ok(pattern.gap < pattern.beam * 0.8, `rows between the lines darker: ${JSON.stringify(pattern)}`);
  assert.deepEqual(problems, []);
});

test('?look=square: the screen four times over, centred, exactly; a look that is none is said', async () => {
  const { page, problems } = await pausedOnTheFirstPass('square');
  await assertTheNativeSquareShot(page);
  assert.deepEqual(problems, []);

  const other = await browser.open('?look=tv');
  await other.page.waitForSelector('#look-failure', kWait);
  assert.match(await other.page.textContent('#look-failure'), /look must be sharp, crt or square, not "tv"/);
  assert.equal(await other.page.locator('#screen').isVisible(), true);
});
