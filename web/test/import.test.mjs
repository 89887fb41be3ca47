// A model given to the page is imported there by lumivo-import itself: the same nine files
// as the native tool writes, its report on the page, and the demo running again on them;
// a model it refuses leaves the demo as it was. The importer is loaded only when used.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { startBrowser } from './support/browser.mjs';
import { dacTo8Bit, runNative } from './support/native.mjs';
import { nativeProgram } from './support/paths.mjs';

const fixtures = resolve(dirname(fileURLToPath(import.meta.url)), 'fixtures');
const nativeImporter = process.env.LUMIVO_NATIVE_IMPORT || join(dirname(nativeProgram), 'lumivo-import');
const fixture = name => join(fixtures, name);

let browser;
before(async () => { browser = await startBrowser({ mounts: { '/fixtures/': fixtures } }); });
after(async () => { await browser?.stop(); });

// The native importer on the fixtures (run in their folder, so that messages name them
// alike); returns { status, out, err, files: { NAME: bytes } }.
function importNatively(args) {
  const out = mkdtempSync(join(tmpdir(), 'lumivo-import-'));
  try {
    const run = spawnSync(nativeImporter, [...args, '--out', out], { cwd: fixtures, encoding: 'latin1', timeout: 120000 });
    if (run.error) throw run.error;
    const files = {};
    for (const name of readdirSync(out)) files[name] = readFileSync(join(out, name));
    return { status: run.status, out: run.stdout, err: run.stderr, files, folder: out };
  } catch (error) {
    rmSync(out, { recursive: true, force: true });
    throw error;
  }
}

// A report but for the time the import took.
const untimed = text => text.replace(/^done in [0-9.]+ s;/m, 'done in N s;');

// The page with its demo past the start prompt and in its frame loop.
async function openRunning(query = '') {
  const opened = await browser.open(query);
  const { page } = opened;
  await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, { timeout: 120000 });
  await page.keyboard.press(' ');
  await loopRuns(page);
  return opened;
}

// Waits until the frame loop has run 10 more passes.
async function loopRuns(page) {
  const passes = await page.evaluate(() => window.lumivo.passes);
  await page.waitForFunction(p => window.lumivo.passes > p + 10, passes, { timeout: 120000 });
}

// The next import to end on the page: each call waits for one more ending than the last
// call saw, so a state left by the import before (the files are read before the new one
// starts) is never taken for the new one's.
const endingsSeen = new WeakMap();
async function importEnded(page) {
  const ending = (endingsSeen.get(page) ?? 0) + 1;
  endingsSeen.set(page, ending);
  await page.waitForFunction(n => window.lumivo.import.ended >= n, ending, { timeout: 180000 });
  return page.evaluate(() => ({ ...window.lumivo.import, shown: document.getElementById('import-report').textContent }));
}

// The files of the set the page imported, as the demo's file system has them.
async function importedFiles(page, folder) {
  const files = await page.evaluate(f => window.Module.FS.readdir(f).filter(n => !n.startsWith('.'))
    .map(name => [name, Array.from(window.Module.FS.readFile(f + '/' + name))]), folder);
  return Object.fromEntries(files.map(([name, bytes]) => [name, Buffer.from(bytes)]));
}

test('the first paint loads no importer', async () => {
  const { page, problems } = await openRunning();
  const requested = browser.server.requested.filter(path => /import/.test(path) && !path.startsWith('/fixtures/'));
  assert.deepEqual(requested, ['/import-panel.js']);
  assert.deepEqual(problems, []);
  await page.close();
});

test('a picked OBJ with its MTL and PNG gives the native files, its report, and a new run on them', async () => {
  const native = importNatively(['--mesh', 'cube.obj']);
  try {
    assert.equal(native.status, 0, native.err);
    const { page, problems } = await openRunning();
    const before = browser.server.requested.length;
    await page.setInputFiles('input#import', ['cube.obj', 'cube.mtl', 'checker.png'].map(fixture));
    const result = await importEnded(page);
    assert.equal(result.state, 'imported', result.shown);
    assert.equal(result.status, 0);
    // The report is the importer's, but for the folder it wrote into and the time it took.
    assert.equal(untimed(result.report), untimed(native.out.replaceAll(native.folder, '/imported')));
    assert.match(result.shown, /^lumivo-import --mesh cube\.obj\n/);
    assert.ok(result.shown.includes(result.report), result.shown);
    assert.match(result.report, /the model's own base colour, checker\.png \(32 x 32\)/);
    assert.deepEqual(await importedFiles(page, result.folder), native.files);
    // The importer came from the site, and nothing else was asked of the server (but for
    // the browser's own asking for the app's icon and manifest, whenever it likes).
    const browsers = path => path.startsWith('/icons/') || path === '/manifest.webmanifest';
    assert.deepEqual(browser.server.requested.slice(before).filter(path => !browsers(path)).sort(),
      ['/import-worker.js', '/lumivo-import.js', '/lumivo-import.wasm']);

    // The demo starts again (its start prompt), and runs.
    await page.waitForFunction(() => window.lumivo.runs === 2 && window.lumivo.activity === 'waiting', null,
      { timeout: 120000 });
    await page.keyboard.press(' ');
    await loopRuns(page);
    assert.equal(await page.evaluate(() => window.lumivo.state), 'running');
    assert.deepEqual(problems, []);
    assert.deepEqual(browser.outside, []);
    await page.close();
  } finally {
    rmSync(native.folder, { recursive: true, force: true });
  }
});

// The other formats, each picked as its files: the same files and report as natively.
const formats = [
  { format: 'glTF with its buffer beside it', files: ['gem.gltf', 'gem.bin'], reader: 'glTF2' },
  { format: 'GLB', files: ['gem.glb'], reader: 'glTF2' },
  { format: 'PLY', files: ['gem.ply'], reader: 'Stanford Polygon Library (PLY)' },
  { format: 'STL', files: ['gem.stl'], reader: 'Stereolithography (STL)' },
];

test('glTF, GLB, PLY and STL give the native files and report', async () => {
  const { page, problems } = await openRunning();
  for (const [k, { format, files, reader }] of formats.entries()) {
    const native = importNatively(['--mesh', files[0]]);
    try {
      assert.equal(native.status, 0, `${format}: ${native.err}`);
      await page.setInputFiles('input#import', files.map(fixture));
      await page.waitForFunction(n => window.lumivo.import.folder === '/imported/' + n ||
        window.lumivo.import.state === 'failed', k + 1, { timeout: 180000 });
      const result = await importEnded(page);
      assert.equal(result.state, 'imported', `${format}: ${result.shown}`);
      assert.equal(untimed(result.report), untimed(native.out.replaceAll(native.folder, '/imported')), format);
      assert.ok(result.report.startsWith(`read ${files[0]}: ${reader}, 1 mesh,`), `${format}: ${result.report}`);
      assert.deepEqual(await importedFiles(page, result.folder), native.files, format);
      await page.waitForFunction(n => window.lumivo.runs === n, k + 2, { timeout: 120000 });
    } finally {
      rmSync(native.folder, { recursive: true, force: true });
    }
  }
  assert.deepEqual(problems, []);
  await page.close();
});

// Files dropped onto the page, as a person's drag from a file manager brings them.
async function drop(page, names) {
  const files = names.map(name => ({ name, bytes: Array.from(readFileSync(fixture(name))) }));
  const transfer = await page.evaluateHandle(given => {
    const transfer = new DataTransfer();
    for (const { name, bytes } of given) transfer.items.add(new File([new Uint8Array(bytes)], name));
    return transfer;
  }, files);
  await page.dispatchEvent('#screen', 'drop', { dataTransfer: transfer });
}

test('a model the importer refuses shows its message, and the demo runs on with what it had', async () => {
  const native = importNatively(['--mesh', 'broken.obj']);
  rmSync(native.folder, { recursive: true, force: true });
  assert.equal(native.status, 1);
  const { page, problems } = await openRunning();
  await page.setInputFiles('input#import', ['cube.obj', 'cube.mtl', 'checker.png'].map(fixture));
  const first = await importEnded(page);
  await page.waitForFunction(() => window.lumivo.runs === 2 && window.lumivo.activity === 'waiting', null, { timeout: 120000 });
  await page.keyboard.press(' ');
  await loopRuns(page);

  await drop(page, ['broken.obj']);
  const refused = await importEnded(page);
  assert.equal(refused.state, 'failed');
  assert.equal(refused.status, 1);
  assert.equal(refused.errors, native.err);
  assert.ok(refused.shown.includes(native.err.trim()), refused.shown);
  assert.match(refused.shown, /The demo goes on with what it had\.\n$/);
  assert.equal(await page.evaluate(() => document.getElementById('import-report').className), 'error');
  // The same run goes on, on the set imported before.
  await loopRuns(page);
  assert.deepEqual(await page.evaluate(() => [window.lumivo.runs, window.lumivo.state, window.lumivo.activity]),
    [2, 'running', 'running']);
  assert.equal(await page.evaluate(() => window.lumivo.import.folder), first.folder);
  assert.deepEqual(problems, []);
  await page.close();
});

test('after the demo has ended, an import starts it again', async () => {
  const { page, problems } = await openRunning();
  await page.keyboard.press('q');
  await page.waitForFunction(() => window.lumivo.state === 'ended', null, { timeout: 120000 });
  assert.equal(await page.evaluate(() => window.lumivo.status), 0);
  await drop(page, ['cube.obj', 'cube.mtl', 'checker.png']);
  assert.equal((await importEnded(page)).state, 'imported');
  await page.waitForFunction(() => window.lumivo.runs === 2 && window.lumivo.activity === 'waiting', null, { timeout: 120000 });
  assert.equal(await page.evaluate(() => document.body.classList.contains('ended')), false);
  await page.keyboard.press(' ');
  await loopRuns(page);
  assert.deepEqual(await page.evaluate(() => [window.lumivo.state, window.lumivo.status]), ['running', null]);
  assert.deepEqual(problems, []);
  await page.close();
});

test('a program that has ended for good takes no import, and says so', async () => {
  const { page, problems } = await browser.open('?memory=100');
  await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, { timeout: 120000 });
  await page.keyboard.press(' ');
  await page.waitForFunction(() => /press a key to quit/.test(window.lumivo.output), null, { timeout: 120000 });
  await page.keyboard.press(' ');
  await page.waitForFunction(() => window.lumivo.state === 'ended', null, { timeout: 120000 });
  await drop(page, ['cube.obj', 'cube.mtl', 'checker.png']);
  await page.waitForFunction(() => !document.getElementById('import-report').hidden, null, { timeout: 60000 });
  assert.equal(await page.evaluate(() => document.getElementById('import-report').textContent),
    'The program has ended for good: reload the page to import a model.\n');
  assert.equal(await page.evaluate(() => window.lumivo.import.state), 'idle');
  assert.deepEqual(problems, []);
  await page.close();
});

test('an importer that cannot be loaded says so, and the next import loads it', async () => {
  const { page, problems } = await openRunning();
  await page.route('**/lumivo-import.wasm', route => route.fulfill({ status: 404, body: '' }));
  await page.setInputFiles('input#import', [fixture('gem.stl')]);
  const missing = await importEnded(page);
  assert.equal(missing.state, 'failed');
  assert.match(missing.errors, /^lumivo-import: the importer could not be loaded \(.+\)\n$/);
  assert.match(missing.shown, /The demo goes on with what it had\.\n$/);
  await page.unroute('**/lumivo-import.wasm');
  await page.setInputFiles('input#import', [fixture('gem.stl')]);
  assert.equal((await importEnded(page)).state, 'imported');
  await page.waitForFunction(() => window.lumivo.runs === 2, null, { timeout: 120000 });
  assert.deepEqual(problems, []);
  await page.close();
});

// Each refused before the importer runs, with the reason, the demo left running on its set.
const refusals = [
  { why: 'two models at once', given: ['cube.obj', 'broken.obj'], message: /^lumivo-import: one model at a time, please: cube\.obj, broken\.obj$/m },
  { why: 'no model and no image', given: ['cube.mtl'], message: /^lumivo-import: nothing to import: give a model/m },
];

test('files that make no import are refused with the reason', async () => {
  const { page, problems } = await openRunning();
  for (const { why, given, message } of refusals) {
    await drop(page, given);
    const refused = await importEnded(page);
    assert.equal(refused.state, 'failed', why);
    assert.match(refused.shown, message, why);
  }
  await loopRuns(page);
  assert.deepEqual(await page.evaluate(() => [window.lumivo.runs, window.lumivo.state]), [1, 'running']);
  assert.deepEqual(problems, []);
  await page.close();
});

// ?model= names files of the page's own site only; anything else is refused before a
// request, and the demo starts on its own set.
const refusedAddresses = [
  { why: 'another origin', query: '?model=' + encodeURIComponent('http://192.0.2.1/cube.obj'),
    message: /^lumivo-import: http:\/\/192\.0\.2\.1\/cube\.obj is on http:\/\/192\.0\.2\.1, and the page takes files of its own site \(http:\/\/127\.0\.0\.1:\d+\) only$/m },
  { why: 'a texture of another origin', query: '?model=fixtures/cube.obj&texture=' + encodeURIComponent('https://192.0.2.1/a.png'),
    message: /^lumivo-import: https:\/\/192\.0\.2\.1\/a\.png is on https:\/\/192\.0\.2\.1/m },
  { why: 'a missing file', query: '?model=fixtures/missing.obj', message: /^lumivo-import: cannot fetch \/fixtures\/missing\.obj: 404 /m },
];

test('an address naming a file elsewhere, or none, is refused and the demo runs on its own set', async () => {
  for (const { why, query, message } of refusedAddresses) {
    const { page, problems } = await openRunning(query);
    const refused = await page.evaluate(() => ({ ...window.lumivo.import, shown: document.getElementById('import-report').textContent }));
    assert.equal(refused.state, 'failed', why);
    assert.match(refused.shown, message, why);
    assert.match(refused.shown, /The demo runs on its own set\.\n$/, why);
    assert.equal(await page.evaluate(() => window.lumivo.state), 'running', why);
    assert.deepEqual(problems, [], why);
    await page.close();
  }
  assert.deepEqual(browser.outside, []);
});

function firstDifference(a, b) {
  for (let i = 0; i < Math.max(a.length, b.length); ++i) if (a[i] !== b[i]) return i;
  return -1;
}

test('?model= with a script gives the shots of the native import followed by lumivo --data', async () => {
  const steps = [['plastic.png', 'frames 40'], ['texture.png', 'key t; frames 25'], ['metal-bump.png', 'key m; key b; frames 25']];
  const script = steps.map(([name, keys]) => `${keys}; shot ${name}`).join('; ');
  const names = steps.map(([name]) => name);
  const imported = importNatively(['--mesh', 'cube.obj', '--texture', 'sky.png']);
  try {
    assert.equal(imported.status, 0, imported.err);
    const native = runNative(script, names, ['--data', imported.folder]);
    assert.equal(native.status, 0, native.errors);
    const { page, problems } = await browser.open('?model=fixtures/cube.obj&texture=fixtures/sky.png&script=' +
      encodeURIComponent(script));
    await page.waitForFunction(() => window.lumivo.state === 'ended', null, { timeout: 180000 });
    const shown = await page.evaluate(() => ({
      status: window.lumivo.status, errors: window.lumivo.errors, import: window.lumivo.import,
      shots: Object.entries(window.lumivo.shots).map(([name, shot]) => [name, Array.from(shot.indices), Array.from(shot.dac)]),
    }));
    assert.equal(shown.status, 0, shown.errors);
    assert.equal(shown.import.state, 'imported');
    assert.deepEqual(shown.shots.map(([name]) => name), names);
    const defaultSet = runNative('frames 40; shot plastic.png', ['plastic.png']);
    for (const [name, indices, dac] of shown.shots) {
      const expected = native.shots[name];
      const pixel = firstDifference(indices, Array.from(expected.indices));
      assert.equal(pixel, -1, `${name}: pixel ${pixel % 320}, ${Math.floor(pixel / 320)} is ${indices[pixel]} in the page ` +
        `and ${expected.indices[pixel]} natively`);
      assert.equal(firstDifference(dac.slice(0, expected.palette.length).map(dacTo8Bit), Array.from(expected.palette)), -1, name);
    }
    // The imported cube, not the built-in object.
    assert.notEqual(firstDifference(shown.shots[0][1], Array.from(defaultSet.shots['plastic.png'].indices)), -1);
    assert.deepEqual(problems, []);
    await page.close();
  } finally {
    rmSync(imported.folder, { recursive: true, force: true });
  }
});
