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
// LUMIVO_GPU=1 leaves out --disable-gpu; LUMIVO_CHROMIUM_ARGS adds flags (space-separated).
// Run it from web/test's node_modules (npm ci there first); LUMIVO_SITE as for the tests.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';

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
const hz = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'latin1' }));
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const gpu = process.env.LUMIVO_GPU === '1';
const args = (process.env.LUMIVO_CHROMIUM_ARGS || '').split(' ').filter(Boolean);

const read = path => { try { return readFileSync(path, 'latin1'); } catch { return null; } };
const statFields = text => text.slice(text.lastIndexOf(') ') + 2).split(' ');

// Every thread of this browser's processes (the descendants of this node process):
// tid -> { kind, thread, ticks }.
function threadTicks() {
  const parents = new Map();
  for (const pid of readdirSync('/proc').filter(name => /^[0-9]+$/.test(name))) {
    const stat = read(`/proc/${pid}/stat`);
    if (stat) parents.set(Number(pid), Number(statFields(stat)[1]));
  }
  const descends = pid => {
    for (let p = parents.get(pid); p; p = parents.get(p)) if (p === process.pid) return true;
    return false;
  };
  const threads = new Map();
  for (const pid of parents.keys()) {
    if (!descends(pid)) continue;
    const command = (read(`/proc/${pid}/cmdline`) || '').split(/[\0 ]/);  // Chromium rewrites its arguments as one line
    const type = command.find(arg => arg.startsWith('--type='));
    const kind = type ? type.slice(7) + (command.includes('--utility-sub-type=network.mojom.NetworkService') ?
      ' (network)' : command.some(arg => arg.startsWith('--utility-sub-type=')) ? ' (other)' : '') : 'browser';
    let tids = [];
    try { tids = readdirSync(`/proc/${pid}/task`); } catch {}
    for (const tid of tids) {
      const stat = read(`/proc/${pid}/task/${tid}/stat`);
      if (!stat) continue;
      const fields = statFields(stat);
      const thread = (read(`/proc/${pid}/task/${tid}/comm`) || '?').trim().replace(/[0-9]+$/, '');
      threads.set(`${pid}/${tid}`, { kind, thread, ticks: Number(fields[11]) + Number(fields[12]) });
    }
  }
  return threads;
}

function spent(before, after, secondsTaken) {
  const byKind = new Map(), byThread = new Map();
  let total = 0;
  for (const [id, { kind, thread, ticks }] of after) {
    const share = (ticks - (before.get(id)?.ticks || 0)) / hz / secondsTaken;
    total += share;
    byKind.set(kind, (byKind.get(kind) || 0) + share);
    const name = `${kind}: ${thread}`;
    byThread.set(name, (byThread.get(name) || 0) + share);
  }
  return { total, byKind, byThread };
}

const browser = await startBrowser({ args, gpu, mounts: compare ? { '/compare/': compare } : {} });

async function pacedRun(query, path) {
  const { page } = await browser.open(query ? '?' + query : '', path);
  await page.waitForFunction(() => window.lumivo.state === 'running');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.lumivo.passes > 0, null, { timeout: 60000 });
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

const percent = share => (100 * share).toFixed(1).padStart(5) + ' %';
console.log(`medians of ${rounds} rounds of ${seconds} s, ${gpu ? 'GL compositing' : '--disable-gpu'}` +
  (args.length ? ', ' + args.join(' ') : '') + ':');
for (const [label, results] of runs) {
  console.log(`${label}: all of Chromium ${percent(median(results.map(r => r.total)))}, ` +
    `${median(results.map(r => r.passes)).toFixed(1)} passes/s`);
  const medianOf = (key, name) => median(results.map(r => r[key].get(name) || 0));
  const kinds = [...new Set(results.flatMap(r => [...r.byKind.keys()]))];
  for (const kind of kinds.sort((a, b) => medianOf('byKind', b) - medianOf('byKind', a))) {
    console.log(`  ${percent(medianOf('byKind', kind))}  ${kind}`);
  }
  const threads = [...new Set(results.flatMap(r => [...r.byThread.keys()]))]
    .map(name => [name, medianOf('byThread', name)]).filter(([, share]) => share >= 0.002)
    .sort((a, b) => b[1] - a[1]);
  for (const [name, share] of threads) console.log(`      ${percent(share)}  ${name}`);
}
