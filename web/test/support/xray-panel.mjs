// Reading the X-ray's panel beside the screen and pointing at the screen, for the browser tests.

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
