// Reading the X-ray's panel beside the screen and pointing at the screen, for the browser tests.
import { runNative } from './native.mjs';

export function firstDifference(a, b) {
  for (let i = 0; i < Math.max(a.length, b.length); ++i) if (a[i] !== b[i]) return i;
  return -1;
}

// The panel's picture: { width, height, rgba (an array) }.
export const panelPixels = page => page.evaluate(() => {
  const picture = document.getElementById('xray-view');
  return { width: picture.width, height: picture.height,
    rgba: Array.from(picture.getContext('2d').getImageData(0, 0, picture.width, picture.height).data) };
});

// Clicks the middle of the screen pixel (x, y), wherever the layout puts the screen.
export async function clickScreenPixel(page, x, y) {
  const box = await page.locator('#screen').boundingBox();
  await page.mouse.click(box.x + (x + 0.5) * box.width / 320, box.y + (y + 0.5) * box.height / 200);
}

export const clickPanelButton = (page, label) => page.click(`#xray-buttons button:text-is("${label}")`);
export const clickControl = (page, label) => page.click(`#xray-panel button:text-is("${label}")`);

// Sets the slider whose title starts with start, as a person's drag would leave it.
export const setSlider = (page, start, value) => page.locator(`#xray-panel input[title^="${start}"]`).fill(String(value));

// The object stands still once the fade-in is over, so every frame after the X-ray's is the
// same frame; the page's script goes on for longer than any test.
export const stillScript = 'frames 120; key space; frames 5; xray still; shot still.png';

// The page on the still frame at a size that shows the panel's picture at its own size, with
// the native X-ray and shot of that frame: { page, problems, native, json, bins, shot }.
export async function openStillFrame(browser) {
  const native = runNative(stillScript, ['still.png'], [], ['still']);
  if (native.status !== 0) throw new Error('the native run failed: ' + native.errors);
  const { page, problems } = await browser.open('?script=' + encodeURIComponent(stillScript + '; frames 10000000'));
  await page.setViewportSize({ width: 1600, height: 1000 });
  await page.waitForFunction(() => window.lumivo.xrays.still, null, { timeout: 120000 });
  return { page, problems, native, json: native.xrays.still.json, bins: native.xrays.still.bins.indices,
    shot: native.shots['still.png'] };
}

// The drawn pixel nearest the middle of the screen, by a bins map.
export function middleDrawnPixel(bins) {
  let best = -1, bestDistance = Infinity;
  for (let p = 0; p < 64000; ++p) {
    const distance = (p % 320 - 160) ** 2 + (Math.floor(p / 320) - 100) ** 2;
    if (bins[p] !== 255 && distance < bestDistance) best = p, bestDistance = distance;
  }
  return best;
}
