// Measures the page against the native program on this machine:
//   node web/bench/measure.mjs [FRAMES] [PACED_SECONDS]
// - the frame rate of the page with ?speed=max against the native headless --speed max,
//   both over the same script (FRAMES passes of the frame loop, default 50000);
// - the CPU time Chromium's processes use while a paced page shows the turning object
//   (PACED_SECONDS, default 20), as a share of one core;
// - the size of the files the page is served.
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

const frames = Number(process.argv[2] || 50000);
const pacedSeconds = Number(process.argv[3] || 20);
const rateOf = output => Number(/Average Frames Per Second - ([0-9.]+)/.exec(output)[1]);

const script = `frames ${frames}`;
const native = spawnSync(nativeProgram, ['--backend', 'headless', '--speed', 'max', '--script', script], { encoding: 'latin1' });
const nativeRate = rateOf(native.stdout);

const browser = await startBrowser();
const { page } = await browser.open('?speed=max&script=' + encodeURIComponent(script));
await page.waitForFunction(() => window.lumivo.state === 'ended', null, { timeout: 600000 });
const pageRate = rateOf(await page.evaluate(() => window.lumivo.output));
await page.close();

// CPU time (user + system, in clock ticks) of every process of this browser: those whose
// command line names its profile directory.
function browserTicks(profile) {
  let ticks = 0;
  for (const pid of readdirSync('/proc').filter(name => /^[0-9]+$/.test(name))) {
    try {
      const args = readFileSync(`/proc/${pid}/cmdline`, 'latin1');
      if (!args.includes(profile)) continue;
      const fields = readFileSync(`/proc/${pid}/stat`, 'latin1').split(') ')[1].split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {}
  }
  return ticks;
}
const profile = readdirSync('/proc').map(pid => {
  try { return /--user-data-dir=([^\0]+)/.exec(readFileSync(`/proc/${pid}/cmdline`, 'latin1'))?.[1]; } catch { return null; }
}).find(dir => dir && dir.includes('playwright'));
const paced = (await browser.open('')).page;
await paced.waitForFunction(() => window.lumivo.state === 'running');
await paced.keyboard.press('Enter');
await paced.waitForFunction(() => window.lumivo.passes > 0, null, { timeout: 60000 });
const hz = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'latin1' }));
const startTicks = browserTicks(profile);
const startPasses = await paced.evaluate(() => window.lumivo.passes);
const startTime = Date.now();
await paced.waitForTimeout(pacedSeconds * 1000);
const cpu = (browserTicks(profile) - startTicks) / hz / ((Date.now() - startTime) / 1000);
const passRate = (await paced.evaluate(() => window.lumivo.passes) - startPasses) / ((Date.now() - startTime) / 1000);
await browser.stop();

const served = readdirSync(sitePath).map(name => [name, statSync(join(sitePath, name)).size]);
const total = served.reduce((sum, [, size]) => sum + size, 0);
console.log(`frame rate, ${frames} frames at --speed max: native ${nativeRate.toFixed(1)}, page ${pageRate.toFixed(1)} ` +
  `(${(100 * pageRate / nativeRate).toFixed(1)} % of native; native program ${nativeProgram})`);
console.log(`paced page over ${pacedSeconds} s: ${passRate.toFixed(1)} passes/s, Chromium's processes ${(100 * cpu).toFixed(1)} % of one core`);
console.log(`served files: ${served.map(([name, size]) => `${name} ${size}`).join(', ')}; total ${total} bytes (${(total / 1048576).toFixed(2)} MB)`);
