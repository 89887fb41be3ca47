// How evenly the paced page's 70 passes a second reach the canvas:
//   node web/bench/pacing.mjs [SECONDS]
// The page, started with a key, runs SECONDS (default 10) after one second of warm-up;
// each picture it puts on the canvas is noted with the time and the frame loop's pass,
// and the histograms of the intervals between pictures and of the passes each moved on
// by are printed, as bench/pacing.sh prints them for the window.
// Run it from web/test's node_modules (npm ci there first); LUMIVO_SITE as for the tests.
const { startBrowser } = await import('../test/support/browser.mjs');

const seconds = Number(process.argv[2] || 10);
const browser = await startBrowser();
const { page } = await browser.open('');
await page.waitForFunction(() => window.lumivo.state === 'running');
await page.keyboard.press('Enter');
await page.waitForFunction(() => window.lumivo.passes > 0, null, { timeout: 60000 });
await page.waitForTimeout(1000);
const shown = await page.evaluate(seconds => new Promise(done => {
  const notes = [];
  const show = window.lumivoPage.showPicture;
  window.lumivoPage.showPicture = function (...args) {
    notes.push([performance.now(), window.lumivo.passes]);
    return show.apply(this, args);
  };
  setTimeout(() => { window.lumivoPage.showPicture = show; done(notes); }, seconds * 1000);
}), seconds);
const frames = await page.evaluate(() => new Promise(done => {
  const times = [];
  const count = t => (times.push(t), times.length < 61 ? requestAnimationFrame(count) : done(times));
  requestAnimationFrame(count);
}));
await browser.stop();

const histogram = values => {
  const counts = new Map();
  for (const v of values) counts.set(v, (counts.get(v) || 0) + 1);
  return [...counts].sort((a, b) => Number(a[0]) - Number(b[0]));
};
const gaps = shown.slice(1).map(([t, ], i) => (t - shown[i][0]).toFixed(0));  // the page's own timers jitter
const moved = shown.slice(1).map(([, p], i) => p - shown[i][1]);
const frameRate = 60000 / (frames[60] - frames[0]);
console.log(`page (animation frames at ${frameRate.toFixed(1)} Hz): ${shown.length} pictures in ${seconds} s`);
console.log(`  ms between pictures:  ${histogram(gaps).map(([g, n]) => `${g} ms x${n}`).join('  ')}`);
console.log(`  passes moved on:      ${histogram(moved).map(([m, n]) => `${m} x${n}`).join('  ')}`);
