// Measures the page against the native program on this machine:
//   node web/bench/measure.mjs [FRAMES] [PACED_SECONDS] [ROUNDS]
// In each of ROUNDS rounds (default 3), in an order that turns from one round to the next:
// - the frame rate of the native headless --speed max on its widest path, and of the page
//   with ?speed=max in its vector build and in its scalar one (?simd=0), all over the
//   same script (FRAMES passes of the frame loop, default 20000);
// - the CPU time Chromium's processes use while a paced page of each build shows the
//   turning object (PACED_SECONDS, default 20), as a share of one core.
// Then the medians, and the size of the files the page is served. LUMIVO_COMPARE=FOLDER
// runs the pages of the site in FOLDER too (another build of the page, "before" a change),
// at --speed max and paced, in the same rounds, each beside this one's.
// Run it from web/test's node_modules (npm ci there first); LUMIVO_SITE and LUMIVO_NATIVE
// as for the tests (the native program: build/release/bin/lumivo if it is there).
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const release = resolve(here, '../../build/release/bin/lumivo');
if (!process.env.LUMIVO_NATIVE && existsSync(release)) process.env.LUMIVO_NATIVE = release;
const { startBrowser } = await import('../test/support/browser.mjs');
const { nativeProgram, sitePath } = await import('../test/support/paths.mjs');

const frames = Number(process.argv[2] || 20000);
const pacedSeconds = Number(process.argv[3] || 20);
const rounds = Number(process.argv[4] || 3);
const rateOf = output => Number(/Average Frames Per Second - ([0-9.]+)/.exec(output)[1]);
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const script = `frames ${frames}`;
const builds = { simd: '', scalar: 'simd=0&' };

const compare = process.env.LUMIVO_COMPARE;
if (compare && !existsSync(join(compare, 'index.html'))) {
  console.error(`LUMIVO_COMPARE: no page in ${compare} (no index.html)`);
  process.exit(2);
}
const browser = await startBrowser({ mounts: compare ? { '/compare/': compare } : {} });

function nativeRate() {
  const env = { ...process.env };
  delete env.LUMIVO_SIMD;
  const run = spawnSync(nativeProgram, ['--backend', 'headless', '--speed', 'max', '--script', script],
    { encoding: 'latin1', env });
  return rateOf(run.stdout);
}

async function pageRate(build, path = 'index.html') {
  const { page } = await browser.open('?' + builds[build] + 'speed=max&script=' + encodeURIComponent(script), path);
  await page.waitForFunction(() => window.lumivo.state === 'ended', null, { timeout: 600000 });
  const { output, loaded } = await page.evaluate(() => ({ output: window.lumivo.output, loaded: window.lumivo.build }));
  await page.close();
  if (loaded !== build) throw new Error(`asked for the ${build} build, the page loaded the ${loaded} one`);
  return rateOf(output);
}

// CPU time (user + system, in clock ticks) of every process of this browser: the
// descendants of this node process (the browser, its zygotes, renderers and helpers);
// another browser on the machine is not counted.
function browserTicks() {
  const stats = new Map();
  for (const pid of readdirSync('/proc').filter(name => /^[0-9]+$/.test(name))) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, 'latin1').split(') ')[1].split(' ');
      stats.set(Number(pid), { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {}
  }
  const descends = pid => {
    for (let p = stats.get(pid)?.parent; p; p = stats.get(p)?.parent) if (p === process.pid) return true;
    return false;
  };
  let ticks = 0;
  for (const [pid, { ticks: own }] of stats) if (descends(pid)) ticks += own;
  return ticks;
}
const hz = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'latin1' }));

async function pacedCpu(build, path = 'index.html') {
  const { page } = await browser.open('?' + builds[build].replace(/&$/, ''), path);
  await page.waitForFunction(() => window.lumivo.state === 'running');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.lumivo.passes > 0, null, { timeout: 60000 });
  const startTicks = browserTicks();
  const startPasses = await page.evaluate(() => window.lumivo.passes);
  const startTime = Date.now();
  await page.waitForTimeout(pacedSeconds * 1000);
  const seconds = (Date.now() - startTime) / 1000;
  const cpu = (browserTicks() - startTicks) / hz / seconds;
  const passRate = (await page.evaluate(() => window.lumivo.passes) - startPasses) / seconds;
  await page.close();
  return { cpu, passRate };
}

const rates = { native: [], simd: [], scalar: [], comparedSimd: [], comparedScalar: [] };
const paced = { simd: [], scalar: [] };
const pacedCompared = { simd: [], scalar: [] };
const order = ['native', 'simd', 'scalar', ...(compare ? ['comparedSimd', 'comparedScalar'] : [])];
const rateOfRun = what => what === 'native' ? nativeRate()
  : what.startsWith('compared') ? pageRate(what.slice(8).toLowerCase(), 'compare/index.html') : pageRate(what);
for (let round = 0; round < rounds; ++round) {
  for (let k = 0; k < order.length; ++k) {
    const what = order[(k + round) % order.length];
    rates[what].push(await rateOfRun(what));
  }
  for (const build of round % 2 ? ['scalar', 'simd'] : ['simd', 'scalar']) {
    const both = [async () => paced[build].push(await pacedCpu(build))];
    if (compare) both.push(async () => pacedCompared[build].push(await pacedCpu(build, 'compare/index.html')));
    for (const run of round % 2 ? both.reverse() : both) await run();
  }
  console.log(`round ${round + 1}: native ${rates.native[round].toFixed(0)}, simd ${rates.simd[round].toFixed(0)}, ` +
    `scalar ${rates.scalar[round].toFixed(0)} frames/s; paced simd ${(100 * paced.simd[round].cpu).toFixed(1)} %, ` +
    `scalar ${(100 * paced.scalar[round].cpu).toFixed(1)} % of one core` + (compare ? `; ${compare}: simd ` +
    `${rates.comparedSimd[round].toFixed(0)}, scalar ${rates.comparedScalar[round].toFixed(0)} frames/s, paced simd ` +
    `${(100 * pacedCompared.simd[round].cpu).toFixed(1)} %, scalar ${(100 * pacedCompared.scalar[round].cpu).toFixed(1)} %` : ''));
}
await browser.stop();

const nativeMedian = median(rates.native);
console.log(`frame rate, ${frames} frames at --speed max, medians of ${rounds} rounds: native ${nativeMedian.toFixed(1)} ` +
  `(native program ${nativeProgram})`);
for (const build of ['simd', 'scalar']) {
  const rate = median(rates[build]);
  console.log(`  page, ${build} build: ${rate.toFixed(1)} (${(100 * rate / nativeMedian).toFixed(1)} % of native)`);
}
console.log(`  simd build / scalar build: ${(median(rates.simd) / median(rates.scalar)).toFixed(2)}`);
if (compare) {
  for (const build of ['Simd', 'Scalar']) {
    const rate = median(rates['compared' + build]);
    console.log(`  ${compare}, ${build.toLowerCase()} build: ${rate.toFixed(1)} (${(100 * rate / nativeMedian).toFixed(1)} % of native)`);
  }
  console.log(`  ${compare}, simd build / scalar build: ${(median(rates.comparedSimd) / median(rates.comparedScalar)).toFixed(2)}`);
}
for (const [site, runs] of [['', paced], ...(compare ? [[compare + ': ', pacedCompared]] : [])]) {
  for (const build of ['simd', 'scalar']) {
    console.log(`${site}paced page, ${build} build, over ${pacedSeconds} s: ${median(runs[build].map(p => p.passRate)).toFixed(1)} ` +
      `passes/s, Chromium's processes ${(100 * median(runs[build].map(p => p.cpu))).toFixed(1)} % of one core`);
  }
}
const served = readdirSync(sitePath).map(name => [name, statSync(join(sitePath, name)).size]);
const total = served.reduce((sum, [, size]) => sum + size, 0);
console.log(`served files: ${served.map(([name, size]) => `${name} ${size}`).join(', ')}; total ${total} bytes (${(total / 1048576).toFixed(2)} MB)`);
