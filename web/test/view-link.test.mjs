// The view in the page's address: the fragment follows the keys without adding to the
// history, a link with a view starts the demo in it exactly as the native --view does,
// a fragment that is no view is ignored with a message, and Share gives the link.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { startBrowser } from './support/browser.mjs';
import { dacTo8Bit, runNative } from './support/native.mjs';

const kWait = { timeout: 120000 };
let browser;
before(async () => { browser = await startBrowser(); });
after(async () => { await browser?.stop(); });

// The view's text as window.lumivo.view has it.
function viewOf(text) {
  const view = {};
  for (const [name, value] of new URLSearchParams(text)) {
    view[name] = ['style', 'xray'].includes(name) ? value : ['bump', 'fill', 'rotate'].includes(name) ? value === '1' : Number(value);
  }
  return view;
}

function assertSameScreen(screen, shot, what) {
  const wrong = screen.indices.findIndex((index, i) => index !== shot.indices[i]);
  assert.equal(wrong, -1, `${what}: pixel ${wrong % 320}, ${Math.floor(wrong / 320)} differs from the native shot`);
  assert.deepEqual(screen.dac.map(dacTo8Bit), Array.from(shot.palette), `${what}: the DAC differs from the native one`);
}

test('the fragment follows the keys, replaced in place', async () => {
  const { page, problems } = await browser.open('');
  await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, kWait);
  await page.keyboard.press('x');
  await page.waitForFunction(() => window.lumivo.view !== null && location.hash.length > 1, null, kWait);
  const historyAtStart = await page.evaluate(() => history.length);
  for (const key of ['t', 'b', 's', 'a', 'a', 'a', 'f', 'c', 'c']) await page.keyboard.press(key);
  const wanted = { style: 'texture', bump: true, fill: false, rotate: true, distance: 230, speedX: 2, speedY: 0 };
  await page.waitForFunction(wanted => {
    const inHash = new URLSearchParams(location.hash.slice(1));
    return Object.entries(wanted).every(([name, value]) =>
      window.lumivo.view[name] === value && inHash.get(name) === String(typeof value === 'boolean' ? Number(value) : value));
  }, wanted, kWait);
  // Rotation on, speedY 0: angleY stands, angleX turns by 2 a frame.
  const { hash, view, historyLength } = await page.evaluate(() =>
    ({ hash: location.hash.slice(1), view: window.lumivo.view, historyLength: history.length }));
  const fromHash = viewOf(hash);
  assert.deepEqual(Object.keys(fromHash), ['style', 'bump', 'fill', 'rotate', 'distance', 'speedX', 'speedY', 'angleX', 'angleY']);
  assert.equal(fromHash.angleY, view.angleY);
  assert.ok(Number.isInteger(fromHash.angleX) && fromHash.angleX >= 0 && fromHash.angleX < 512, hash);
  assert.equal(historyLength, historyAtStart, 'the history grew');
  // Stopped, the fragment comes to the view shown exactly.
  await page.keyboard.press(' ');
  await page.waitForFunction(() => {
    const v = window.lumivo.view;
    return !v.rotate && location.hash === '#' + new URLSearchParams(Object.entries(v).map(([n, x]) =>
      [n, typeof x === 'boolean' ? String(Number(x)) : String(x)])).toString();
  }, null, kWait);
  assert.deepEqual(problems, []);
});

// Each address change costs the browser work: a turning object alone writes it seldom,
// and leaving the page writes the view shown.
test('while only the angles turn the fragment is seldom written, and leaving writes it', async () => {
  const { page, problems } = await browser.open('');
  await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, kWait);
  await page.evaluate(() => {
    window.fragmentWrites = 0;
    const replace = history.replaceState.bind(history);
    history.replaceState = (...args) => { ++window.fragmentWrites; return replace(...args); };
  });
  await page.keyboard.press('x');
  await page.waitForFunction(() => window.fragmentWrites === 1, null, kWait);
  // Passes follow the animation frames, so 140 of them take at least two seconds.
  const passes = await page.evaluate(() => window.lumivo.passes);
  await page.waitForFunction(p => window.lumivo.passes >= p + 140, passes, kWait);
  const { writes, hash, view } = await page.evaluate(() =>
    ({ writes: window.fragmentWrites, hash: location.hash.slice(1), view: window.lumivo.view }));
  assert.ok(view.rotate, 'the object turns');
  assert.equal(writes, 1, 'the fragment was written again while only the angles moved');
  assert.notEqual(viewOf(hash).angleX, view.angleX, 'the angles moved on');
  await page.keyboard.press('a');
  await page.waitForFunction(() => window.fragmentWrites === 2 && location.hash.includes('distance=' + window.lumivo.view.distance),
    null, kWait);
  const left = await page.evaluate(() => {
    window.dispatchEvent(new PageTransitionEvent('pagehide'));
    const v = window.lumivo.view;
    return { hash: location.hash.slice(1), angleX: v.angleX, angleY: v.angleY };
  });
  assert.deepEqual([viewOf(left.hash).angleX, viewOf(left.hash).angleY], [left.angleX, left.angleY]);
  assert.deepEqual(problems, []);
});

test('a link starts the demo in its view, as the native program with --view', async () => {
  const views = [
    'style=metal&bump=1&fill=1&rotate=0&distance=640&speedX=-7&speedY=11&angleX=5&angleY=507',
    'style=texture&bump=0&fill=0&rotate=0&distance=300&speedX=3&speedY=-2&angleX=300&angleY=44',
  ];
  for (const text of views) {
    const native = runNative('key x; frames 8; shot view.png', ['view.png'], ['--view', text]);
    assert.equal(native.status, 0, native.errors);
    const { page, problems } = await browser.open('#' + text);
    await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, kWait);
    assert.equal(await page.evaluate(() => window.lumivo.view), null, 'a view before the first frame');
    await page.keyboard.press('x');
    await page.waitForFunction(() => window.lumivo.passes >= 8, null, kWait);
    const { view, screen } = await page.evaluate(() => {
      const now = window.lumivo.screen();
      return { view: window.lumivo.view, screen: { indices: Array.from(now.indices), dac: Array.from(now.dac) } };
    });
    assert.deepEqual(view, viewOf(text));
    assertSameScreen(screen, native.shots['view.png'], text);
    assert.deepEqual(problems, []);
    await page.close();
  }
});

test('a turning view: its first frame is the native first frame, shot by a script in the page', async () => {
  const text = 'style=texture&bump=1&fill=1&rotate=1&distance=410&speedX=-25&speedY=9&angleX=0&angleY=511';
  const script = 'key x; frames 1; shot first.png; frames 30; shot later.png';
  const native = runNative(script, ['first.png', 'later.png'], ['--view', text]);
  assert.equal(native.status, 0, native.errors);
  const { page, problems } = await browser.open('?script=' + encodeURIComponent(script) + '#' + text);
  await page.waitForFunction(() => window.lumivo.state === 'ended', null, kWait);
  const shots = await page.evaluate(() => Object.fromEntries(Object.entries(window.lumivo.shots).map(([name, shot]) =>
    [name, { indices: Array.from(shot.indices), dac: Array.from(shot.dac) }])));
  assertSameScreen(shots['first.png'], native.shots['first.png'], 'the first frame');
  assertSameScreen(shots['later.png'], native.shots['later.png'], 'thirty frames on');
  assert.deepEqual(problems, []);
});

test('a fragment that is no view is ignored with a message, and the demo starts as usual', async () => {
  for (const [fragment, reason] of [
    ['angleX=999', /angleX must be a whole number from 0 to 511, not '999'/],
    ['style=gold&bump=1', /style must be plastic, metal or texture/],
    ['%E0%A4%A', /is not NAME=VALUE/],
  ]) {
    const { page, problems } = await browser.open('#' + fragment);
    await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, kWait);
    assert.match(await page.evaluate(() => window.lumivo.errors), reason);
    assert.match(await page.textContent('#notice'), reason);
    await page.keyboard.press('x');
    await page.waitForFunction(() => window.lumivo.view !== null, null, kWait);
    const { angleX, angleY, ...rest } = await page.evaluate(() => window.lumivo.view);
    assert.deepEqual(rest, viewOf('style=plastic&bump=0&fill=1&rotate=1&distance=200&speedX=3&speedY=-2'));
    // Some passes of the usual start on: angles 127 and 20, turned by 3 and -2 a pass.
    const passes = (angleX - 127) / 3;
    assert.ok(Number.isInteger(passes) && passes >= 1 && angleY === 20 - 2 * passes, `${angleX}, ${angleY}`);
    assert.deepEqual(problems, []);
    await page.close();
  }
});

test('Share copies the link to the view shown, which opens that view', async () => {
  const { page, problems } = await browser.open('');
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: browser.server.url });
  await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, kWait);
  await page.keyboard.press('x');
  await page.keyboard.press('m');
  await page.keyboard.press(' ');
  await page.waitForFunction(() => window.lumivo.view?.style === 'metal' && !window.lumivo.view.rotate, null, kWait);
  await page.click('#share');
  await page.waitForFunction(() => /copied/.test(document.getElementById('notice').textContent), null, kWait);
  const { copied, view } = await page.evaluate(async () =>
    ({ copied: await navigator.clipboard.readText(), view: window.lumivo.view }));
  assert.equal(copied, await page.evaluate(() => window.lumivo.sharedLink));
  assert.ok(copied.startsWith(browser.server.url + 'index.html#'), copied);
  assert.deepEqual(viewOf(copied.split('#')[1]), view);

  const opened = await browser.open(copied.slice((browser.server.url + 'index.html').length));
  await opened.page.waitForFunction(() => window.lumivo.activity === 'waiting', null, kWait);
  await opened.page.keyboard.press('x');
  await opened.page.waitForFunction(() => window.lumivo.view !== null, null, kWait);
  assert.deepEqual(await opened.page.evaluate(() => window.lumivo.view), view);
  assert.deepEqual(problems, []);
  assert.deepEqual(opened.problems, []);
});

test('the X-ray view shown is kept in the fragment, and a link shows it', async () => {
  const text = 'style=plastic&bump=0&fill=1&rotate=0&distance=500&speedX=3&speedY=-2&angleX=40&angleY=90';
  const { page, problems } = await browser.open('#' + text + '&xray=faces');
  await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, kWait);
  await page.keyboard.press('x');
  await page.waitForFunction(() => document.getElementById('xray-view').dataset.view === 'faces', null, kWait);
  await page.waitForFunction(() => location.hash.endsWith('&xray=faces'), null, kWait);
  assert.deepEqual(await page.evaluate(() => window.lumivo.view), viewOf(text + '&xray=faces'));
  assert.equal(await page.evaluate(() => location.hash), '#' + text + '&xray=faces');
  await page.click('#xray-buttons button[data-view="-1"]');
  await page.waitForFunction(t => location.hash === '#' + t, text, kWait);
  assert.deepEqual(await page.evaluate(() => window.lumivo.view), viewOf(text));
  assert.deepEqual(problems, []);
});
