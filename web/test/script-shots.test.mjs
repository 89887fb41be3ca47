// A script in the page's address drives the page as it drives the native headless
// program: the same shots, index for index and colour for colour, and the same output.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';

import { startBrowser } from './support/browser.mjs';
import { readIndexedPng } from './support/indexed-png.mjs';
import { dacTo8Bit, runNative } from './support/native.mjs';

// The text screen before the start; every style with bump mapping off and on, and
// vertex dots, each shot after the switch has settled and the object has turned on.
const steps = [
  ['power-on.png', ''],
  ['plastic.png', 'frames 40'],
  ['plastic-bump.png', 'key b; frames 25'],
  ['metal-bump.png', 'key m; frames 25'],
  ['metal.png', 'key b; frames 25'],
  ['texture.png', 'key t; frames 25'],
  ['texture-bump.png', 'key b; frames 25'],
  ['texture-bump-dots.png', 'key s; frames 25'],
  ['metal-dots.png', 'key b; key r; frames 25'],
];
const script = steps.map(([name, keys]) => (keys ? `${keys}; ` : '') + `shot ${name}`).join('; ');
const names = steps.map(([name]) => name);

let browser;
before(async () => { browser = await startBrowser(); });
after(async () => { await browser?.stop(); });

async function runScriptInPage(query) {
  const { page, problems } = await browser.open(query);
  await page.waitForFunction(() => window.lumivo.state === 'ended', null, { timeout: 180000 });
  const result = await page.evaluate(() => {
    // As [name, shot] pairs, so that any name comes across as itself.
    const shots = Object.entries(window.lumivo.shots).map(([name, shot]) => [name, {
      width: shot.width, height: shot.height, indices: Array.from(shot.indices), dac: Array.from(shot.dac), text: shot.text,
    }]);
    // Names an ordinary object would take from its prototype, read the way a test reads a shot.
    const ownShots = ['__proto__', 'constructor', 'toString'].filter(name =>
      Object.prototype.hasOwnProperty.call(window.lumivo.shots, name) && window.lumivo.shots[name].indices);
    return {
      status: window.lumivo.status, output: window.lumivo.output, errors: window.lumivo.errors, shots, ownShots,
      notice: document.getElementById('notice').textContent, build: window.lumivo.build,
      modules: performance.getEntriesByType('resource').map(entry => entry.name.split('/').pop())
        .filter(name => name.endsWith('.wasm')),
    };
  });
  result.shots = Object.fromEntries(result.shots);
  await page.close();
  return { ...result, problems };
}

function firstDifference(a, b) {
  for (let i = 0; i < Math.max(a.length, b.length); ++i) if (a[i] !== b[i]) return i;
  return -1;
}

// Chromium runs the vector build, unless the address asks for the scalar one; both draw
// the native shots.
const builds = [{ query: '', build: 'simd' }, { query: 'simd=0&', build: 'scalar' }];

for (const { query, build } of builds) test(`the ${build} build of a script gives the native shots in every style, with and without bump mapping, and in dots`, async () => {
  const native = runNative(script, names);
  assert.equal(native.status, 0, native.errors);
  const page = await runScriptInPage('?' + query + 'script=' + encodeURIComponent(script));
  assert.deepEqual(page.problems, []);
  assert.equal(page.build, build);
  assert.deepEqual(page.modules, [build === 'simd' ? 'lumivo-simd.wasm' : 'lumivo.wasm']);
  assert.equal(page.status, 0, page.errors);
  assert.deepEqual(Object.keys(page.shots).sort(), [...names].sort());

  let previous = null;
  for (const name of names) {
    const shot = page.shots[name];
    const expected = native.shots[name];
    assert.equal(`${shot.width} x ${shot.height}`, `${expected.width} x ${expected.height}`, name);
    const pixel = firstDifference(shot.indices, Array.from(expected.indices));
    assert.equal(pixel, -1, `${name}: pixel ${pixel % 320}, ${Math.floor(pixel / 320)} is ` +
      `${shot.indices[pixel]} in the page and ${expected.indices[pixel]} natively`);
    // A text-mode shot has the 16 text colours of the DAC, and its lines.
    const colour = firstDifference(shot.dac.slice(0, expected.palette.length).map(dacTo8Bit), Array.from(expected.palette));
    assert.equal(colour, -1, `${name}: DAC entry ${Math.floor(colour / 3)} differs`);
    assert.equal(shot.text, expected.text ?? null, `${name}: the text screen's lines`);
    // Each step changed the picture, so equal shots cannot come from a page that stood still.
    if (previous) assert.notEqual(firstDifference(shot.indices, previous), -1, `${name} is the shot before it`);
    previous = shot.indices;
  }
  // The banner, the initialisation's dots and the statistics on virtual time.
  assert.equal(page.output, native.output);
  assert.deepEqual(browser.outside, []);
});

test('each shot is shown under the screen, and its link saves the PNG of the native shot', async () => {
  const shown = 'shot power-on.png; frames 40; key t; frames 25; shot textured';
  const native = runNative(shown, ['power-on.png', 'textured']);
  assert.equal(native.status, 0, native.errors);
  const { page, problems } = await browser.open('?script=' + encodeURIComponent(shown));
  await page.waitForFunction(() => window.lumivo.state === 'ended', null, { timeout: 180000 });
  assert.deepEqual(await page.$$eval('#shot-list a', links => links.map(link => [link.textContent, link.download])),
    [['power-on.png', 'power-on.png'], ['textured', 'textured.png']]);

  for (const name of ['power-on.png', 'textured']) {
    const expected = native.shots[name];
    const link = page.locator('#shot-list a', { hasText: name });
    await page.waitForFunction(n => [...document.querySelectorAll('#shot-list a')]
      .some(a => a.textContent === n && a.href.startsWith('blob:')), name, { timeout: 60000 });
    const [download] = await Promise.all([page.waitForEvent('download'), link.click()]);
    const saved = readIndexedPng(readFileSync(await download.path()));
    assert.deepEqual([saved.width, saved.height], [expected.width, expected.height], name);
    // libpng splits the data into several IDAT chunks; the kinds and their order agree.
    assert.deepEqual([...new Set(saved.chunks)], [...new Set(expected.chunks)], name);
    assert.deepEqual(saved.pixelShape, expected.pixelShape, `${name}: the pixel shape`);
    assert.deepEqual(Array.from(saved.palette), Array.from(expected.palette), `${name}: the palette`);
    assert.equal(firstDifference(Array.from(saved.indices), Array.from(expected.indices)), -1, `${name}: the pixels`);

    // The picture under the screen: each pixel the colour of the native shot's.
    const drawn = await page.evaluate(n => {
      const figure = [...document.querySelectorAll('#shot-list figure')].find(f => f.textContent === n);
      const canvas = figure.querySelector('canvas');
      return Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data);
    }, name);
    const colours = Array.from(expected.indices).flatMap(index =>
      [...Array.from(expected.palette.subarray(index * 3, index * 3 + 3)), 255]);
    assert.equal(firstDifference(drawn, colours), -1, `${name}: the picture shown`);
  }
  assert.deepEqual(problems, []);
  await page.close();
});

// Each is refused before the program starts, with status 2 and the reason on the page;
// where the command line can carry the script, with the native message to the letter.
const refusedScripts = [
  { why: 'an unknown command', script: 'frames 10; jump 3', native: true },
  // The address carries a NUL where a command line cannot: nothing of it is lost.
  { why: 'a NUL byte', script: 'frames 2\0dance', message: /^lumivo: script command 1 \("frames 2\\x00dance"\): .*NUL/ },
  { why: 'a NUL byte in the memory size', script: 'frames 1', memory: '300\0x',
    message: /^lumivo: memory must be a number of KB from 0 to 1024, not '300\\x00x'$/m },
  // A long command is quoted in part: the message stays a line, whatever the script (an
  // address longer than this is more than many servers take).
  { why: 'a 10 KB command', script: 'frames 10; jump ' + 'x'.repeat(10000), native: true, longest: 200 },
];

test('a script with an error is refused with the native message and status', async () => {
  for (const { why, script, memory, native: comparable, message, longest } of refusedScripts) {
    const query = (memory === undefined ? '' : 'memory=' + encodeURIComponent(memory) + '&') + 'script=' + encodeURIComponent(script);
    const page = await runScriptInPage('?' + query);
    assert.deepEqual(page.problems, [], why);
    assert.equal(page.status, 2, `${why}: ${page.errors}`);
    assert.equal(page.output, '', why);
    assert.ok(page.notice.includes(page.errors.trim()), `${why}: the page says "${page.notice}"`);
    if (comparable) {
      const native = runNative(script, []);
      assert.equal(native.status, 2, why);
      assert.equal(page.errors, native.errors, why);
    }
    if (message) assert.match(page.errors, message, why);
    if (longest) assert.ok(page.errors.length <= longest, `${why}: a message of ${page.errors.length} characters`);
  }
});

test('a shot keeps any name as its own, __proto__ included', async () => {
  const page = await runScriptInPage('?script=' + encodeURIComponent('frames 3; shot __proto__; key t; frames 20; shot constructor'));
  assert.equal(page.status, 0, page.errors);
  assert.deepEqual(Object.keys(page.shots).sort(), ['__proto__', 'constructor']);
  assert.equal(page.shots.__proto__.width, 320);
  assert.notEqual(firstDifference(page.shots.__proto__.indices, page.shots.constructor.indices), -1,
    'two shots of two styles');
  assert.deepEqual(page.ownShots, ['__proto__', 'constructor']);
});

test('a start without enough memory fails as natively, its last line and status included', async () => {
  const native = runNative('frames 1', [], ['--memory', '100']);
  assert.equal(native.status, 1);
  const page = await runScriptInPage('?memory=100&script=' + encodeURIComponent('frames 1'));
  assert.deepEqual(page.problems, []);
  assert.equal(page.status, 1);
  assert.equal(page.output, native.output);
  // The last line is closed at the end of the program, so a shell's prompt starts a line.
  assert.match(page.output, /out of memory #2\ninitialization failed\. press a key to quit\.\.\.\n$/);
});

test('with speed=max the script runs unpaced on the real clock to the same end', async () => {
  const quick = 'frames 300; key t; frames 300';
  const native = runNative(quick, []);
  const page = await runScriptInPage('?speed=max&script=' + encodeURIComponent(quick));
  assert.deepEqual(page.problems, []);
  assert.equal(page.status, 0, page.errors);
  // Only the measured rate differs from the run on virtual time.
  const withoutRate = text => text.replace(/Average Frames Per Second - [0-9.]+/, 'Average Frames Per Second - N');
  assert.equal(withoutRate(page.output), withoutRate(native.output));
  assert.match(page.output, /Average Frames Per Second - [0-9]+\.[0-9]{6}\n/);
});
