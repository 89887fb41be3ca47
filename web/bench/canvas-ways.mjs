// What ways of showing a 320 x 200 picture 60 times a second cost a headless Chromium, by
// process and thread, without the program (web/bench/canvas-ways.html says the ways):
//   node web/bench/canvas-ways.mjs [SECONDS] [ROUNDS] [QUERY ...]
// e.g. way=frames way=put 'way=put&desynchronized' way=gl. Each QUERY runs SECONDS (default
// 8) after a second of warm-up in each of ROUNDS rounds (default 3), in an order that turns;
// then the medians. LUMIVO_GPU=1 and LUMIVO_CHROMIUM_ARGS as for paced-cpu.mjs.
// Run it from web/test's node_modules (npm ci there first).
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

import { report, spent, threadTicks } from './chromium-cpu.mjs';

const { startBrowser } = await import('../test/support/browser.mjs');

const seconds = Number(process.argv[2] || 8);
const rounds = Number(process.argv[3] || 3);
const queries = process.argv.length > 4 ? process.argv.slice(4) : ['way=frames', 'way=put'];
if (!(seconds > 0) || !(Number.isInteger(rounds) && rounds > 0)) {
  console.error('usage: node web/bench/canvas-ways.mjs [SECONDS] [ROUNDS] [QUERY ...] (SECONDS > 0, ROUNDS a whole number > 0)');
  process.exit(2);
}
const gpu = process.env.LUMIVO_GPU === '1';
const args = (process.env.LUMIVO_CHROMIUM_ARGS || '').split(' ').filter(Boolean);
const browser = await startBrowser({ args, gpu, mounts: { '/ways/': dirname(fileURLToPath(import.meta.url)) } });

const runs = new Map(queries.map(query => [query, []]));
for (let round = 0; round < rounds; ++round) {
  for (let k = 0; k < queries.length; ++k) {
    const query = queries[(k + round) % queries.length];
    const { page } = await browser.open('?' + query, 'ways/canvas-ways.html');
    if (!await page.evaluate(() => window.ready)) {
      console.error(`?${query}: the page knows no such way (canvas-ways.html lists them)`);
      process.exit(2);
    }
    await page.waitForTimeout(1000);
    const before = threadTicks();
    const start = Date.now();
    await page.waitForTimeout(seconds * 1000);
    const result = spent(before, threadTicks(), (Date.now() - start) / 1000);
    await page.close();
    runs.get(query).push(result);
    console.log(`round ${round + 1}, ?${query}: ${(100 * result.total).toFixed(1)} % of one core`);
  }
}
await browser.stop();
console.log(`medians of ${rounds} rounds of ${seconds} s, ${gpu ? 'without --disable-gpu' : '--disable-gpu'}` +
  (args.length ? ', ' + args.join(' ') : '') + ':');
for (const [query, results] of runs) report('?' + query, results);
