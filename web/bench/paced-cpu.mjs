// Where a paced page's CPU time goes, by Chromium's process and thread:
//   node web/bench/paced-cpu.mjs [SECONDS] [ROUNDS] [QUERY ...]
// Each QUERY (an address query without its "?", "" for the plain page, e.g. look=crt) is a
// paced page started with a key; in each of ROUNDS rounds (default 3), in an order that
// turns from one round to the next, each runs SECONDS (default 10) after a second of
// warm-up, and the CPU time of every thread of the browser's processes is counted (from
// /proc/PID/task/TID/stat). Then, per query, the medians: the whole browser as a share of
// one core, each kind of process (browser, gpu-process, renderer, utility...), and the
// busiest threads by name. LUMIVO_COMPARE=FOLDER runs each QUERY on the site in FOLDER
// too (another build of the page, "before" a change), in the same rounds.
// LUMIVO_PACED_AT=prompt measures each page at the start prompt (before any key), paused
// the page started and then paused (F9); running (the default) the turning object.
// LUMIVO_GPU=1 leaves out --disable-gpu (where Chromium finds no GPU it composites in software
// all the same); LUMIVO_CHROMIUM_ARGS adds flags (space-separated).
// Run it from web/test's node_modules (npm ci there first); LUMIVO_SITE as for the tests.
import { existsSync } from 'node:fs';

import { median, report, spent, threadTicks } from './chromium-cpu.mjs';

const { startBrowser } = await import('../test/support/browser.mjs');

const seconds = Number(process.argv[2] || 10);
const rounds = Number(process.argv[3] || 3);
if (!(seconds > 0) || !(Number.isInteger(rounds) && rounds > 0)) {
  console.error('usage: node web/bench/paced-cpu.mjs [SECONDS] [ROUNDS] [QUERY ...] (SECONDS > 0, ROUNDS a whole number > 0)');
  process.exit(2);
}
const compare = process.env.LUMIVO_COMPARE;
if (compare && !existsSync(`${compare}/index.html`)) {
  console.error(`LUMIVO_COMPARE: no page in ${compare} (no index.html)`);
  process.exit(2);
}
// Each run: [label, query, the page's path on the server].
const queries = (process.argv.length > 4 ? process.argv.slice(4) : ['']).flatMap(query =>
  [['?' + query, query, 'index.html'], ...(compare ? [[`${compare}: ?${query}`, query, 'compare/index.html']] : [])]);
const at = process.env.LUMIVO_PACED_AT || 'running';
if (!['running', 'prompt', 'paused'].includes(at)) {
  console.error(`LUMIVO_PACED_AT must be running, prompt or paused, not '${at}'`);
  process.exit(2);
}
const gpu = process.env.LUMIVO_GPU === '1';
const args = (process.env.LUMIVO_CHROMIUM_ARGS || '').split(' ').filter(Boolean);

const browser = await startBrowser({ args, gpu, mounts: compare ? { '/compare/': compare } : {} });

async function pacedRun(query, path) {
  const { page } = await browser.open(query ? '?' + query : '', path);
  await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, { timeout: 60000 });
  if (at !== 'prompt') {
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.lumivo.passes > 0, null, { timeout: 60000 });
  }
  if (at === 'paused') {
    await page.keyboard.press('F9');
    await page.waitForFunction(() => window.lumivo.activity === 'paused', null, { timeout: 60000 });
  }
  await page.waitForTimeout(1000);
  const before = threadTicks();
  const startPasses = await page.evaluate(() => window.lumivo.passes);
  const startFrames = await page.evaluate(() => window.lumivoPage.animationFrames);
  const startTime = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const after = threadTicks();
  const secondsTaken = (Date.now() - startTime) / 1000;
  const passes = (await page.evaluate(() => window.lumivo.passes) - startPasses) / secondsTaken;
  const frames = (await page.evaluate(() => window.lumivoPage.animationFrames) - startFrames) / secondsTaken;
  await page.close();
  return { ...spent(before, after, secondsTaken), passes, frames };
}

const runs = new Map(queries.map(([label]) => [label, []]));
for (let round = 0; round < rounds; ++round) {
  for (let k = 0; k < queries.length; ++k) {
    const [label, query, path] = queries[(k + round) % queries.length];
    const run = await pacedRun(query, path);
    runs.get(label).push(run);
    console.log(`round ${round + 1}, ${label}: ${(100 * run.total).toFixed(1)} % of one core, ` +
      `${run.passes.toFixed(1)} passes/s, ${run.frames.toFixed(1)} animation frames/s`);
  }
}
await browser.stop();

console.log(`${at}: medians of ${rounds} rounds of ${seconds} s, ${gpu ? 'without --disable-gpu' : '--disable-gpu'}` +
  (args.length ? ', ' + args.join(' ') : '') + ':');
for (const [label, results] of runs) report(label, results);
