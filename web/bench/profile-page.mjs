// Where the page's main thread spends its time over a run that ends by itself:
//   node web/bench/profile-page.mjs [FRAMES] [QUERY] [TOP]
// runs the page with ?speed=max&script=frames FRAMES (and QUERY, e.g. simd=0) under
// Chromium's sampling profiler (the DevTools protocol's Profiler, every 100 us) and prints
// the TOP functions (default 30) by their own time, as shares of the busy time (idle,
// program and garbage collection left out) and in microseconds per frame of the script. WebAssembly functions have names in
// a build linked with --profiling-funcs (LUMIVO_SITE=FOLDER for such a site); otherwise
// they show as wasm-function[N]. LUMIVO_PROFILE_OUT=FILE keeps the whole profile
// (a .cpuprofile that DevTools opens).
// Run it from web/test (npm ci there first).
import { writeFileSync } from 'node:fs';

const { startBrowser } = await import('../test/support/browser.mjs');

const frames = Number(process.argv[2] || 20000);
const extra = process.argv[3] ? process.argv[3] + '&' : '';
const top = Number(process.argv[4] || 30);

const browser = await startBrowser();
const { page } = await browser.open('?' + extra + 'speed=max&script=' + encodeURIComponent(`frames ${frames}`));
const session = await page.context().newCDPSession(page);
await session.send('Profiler.enable');
await session.send('Profiler.setSamplingInterval', { interval: 100 });
await session.send('Profiler.start');
await page.waitForFunction(() => window.lumivo.state === 'ended', null, { timeout: 600000, polling: 200 });
const { profile } = await session.send('Profiler.stop');
const output = await page.evaluate(() => window.lumivo.output);
await browser.stop();
if (process.env.LUMIVO_PROFILE_OUT) writeFileSync(process.env.LUMIVO_PROFILE_OUT, JSON.stringify(profile));

const nodes = new Map(profile.nodes.map(node => [node.id, node]));
// A sample's time is the time to the next one.
const bySelf = new Map();
let busy = 0;
profile.samples.forEach((id, i) => {
  const name = nodes.get(id).callFrame.functionName || '(anonymous)';
  const micros = profile.timeDeltas[i + 1] || 0;
  if (['(idle)', '(program)', '(garbage collector)'].includes(name)) return;
  busy += micros;
  bySelf.set(name, (bySelf.get(name) || 0) + micros);
});
const rate = /Average Frames Per Second - ([0-9.]+)/.exec(output);
console.log(`${profile.samples.length} samples, ${(busy / 1000).toFixed(0)} ms busy; ` +
            `${rate ? rate[1] + ' frames a second' : 'no frame rate'}`);
for (const [name, micros] of [...bySelf].sort((a, b) => b[1] - a[1]).slice(0, top))
  console.log(`${(100 * micros / busy).toFixed(1).padStart(5)} % ${(micros / frames).toFixed(2).padStart(6)} us  ${name}`);
