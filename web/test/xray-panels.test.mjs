// The magnifier and the slow motion beside the screen, held against the native X-ray and
// shot of the same frame: a click on the screen puts under the magnifier the face drawn
// last at that pixel, with the walk's spans; the slow motion held on face k shows the
// frame with its first k faces drawn. And with any panel on, the screen, the run's shots
// and its output are the native ones.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { startBrowser } from './support/browser.mjs';
import { dacTo8Bit, runNative } from './support/native.mjs';
import { clickControl, clickPanelButton, clickScreenPixel, firstDifference, middleDrawnPixel, openStillFrame, panelPixels,
  setSlider } from './support/xray-panel.mjs';

const kWait = { timeout: 120000 };
let browser;
before(async () => { browser = await startBrowser(); });
after(async () => { await browser?.stop(); });

const openStill = () => openStillFrame(browser);

// The screen as it is now against the native shot of the frame: no panel draws into it.
async function assertScreenIsTheShot(page, shot, what) {
  const screen = await page.evaluate(() => Array.from(window.lumivo.screen().indices));
  const pixel = firstDifference(screen, Array.from(shot.indices));
  assert.equal(pixel, -1, `${what}: screen pixel ${pixel % 320}, ${Math.floor(pixel / 320)} is not the native shot's`);
}

// Waits for the magnifier's numbers to satisfy the condition on them (a function's text).
const magnifierWhen = (page, condition) => page.waitForFunction(
  c => window.lumivo.magnifier && new Function('m', 'return ' + c)(window.lumivo.magnifier), condition, kWait)
  .then(handle => handle.jsonValue()).then(() => page.evaluate(() => window.lumivo.magnifier));

// The screen pixels of a span, as offsets into the screen (those past its end left out).
const spanPixels = s => Array.from({ length: s.count }, (_, i) => (s.offset + i) % 65536).filter(p => p < 64000);

// Clicks the pixel and waits for the face picked there under the magnifier.
async function pickAt(page, pixel) {
  const x = pixel % 320, y = Math.floor(pixel / 320);
  await clickScreenPixel(page, x, y);
  await page.waitForFunction(() => document.getElementById('xray-view').dataset.view === 'magnifier', null, kWait);
  return magnifierWhen(page, `m.picked?.x === ${x} && m.picked?.y === ${y}`);
}

test('a click on the screen puts the face drawn last at that pixel under the magnifier, with its walk', async () => {
  const { page, problems, json, bins, shot } = await openStill();
  // The pixels of the nearest and the farthest bin drawn, and the one nearest the middle.
  const drawn = [...bins.keys()].filter(p => bins[p] !== 255);
  const near = drawn.reduce((a, p) => (bins[p] < bins[a] ? p : a));
  const far = drawn.reduce((a, p) => (bins[p] > bins[a] ? p : a));
  const middle = middleDrawnPixel(bins);
  const byOrder = new Map(json.faces.filter(f => f.order !== null).map(f => [f.order, f]));
  const vertexFields = v => ({ x: v.x, y: v.y, z: v.z, tu: v.tu, tv: v.tv, eu: v.eu, ev: v.ev });

  for (const [what, pixel] of [['near', near], ['far', far], ['middle', middle]]) {
    const x = pixel % 320, y = Math.floor(pixel / 320);
    const m = await pickAt(page, pixel);
    assert.notEqual(m.face, null, `${what} pixel ${x}, ${y}: a face`);
    const face = json.faces[m.face];
    const where = `${what} pixel ${x}, ${y}: face ${m.face}`;
    assert.deepEqual([m.order, m.bin], [face.order, face.bin], `${where}: its place in the native drawing order`);
    assert.equal(m.bin, bins[pixel], `${where}: the native bins map has the pixel in the face's bin`);
    assert.deepEqual(m.vertices, face.vertices.map(vertexFields), `${where}: the native screen vertices`);
    assert.ok(m.drawn && m.spans.length > 0, `${where}: its walk draws`);
    // The face's spans cover the pixel, and every pixel they draw was drawn last by it or a nearer face.
    assert.ok(m.spans.some(s => spanPixels(s).includes(pixel)), `${where}: a span covers the pixel`);
    for (const s of m.spans) {
      const wrong = spanPixels(s).find(p => bins[p] === 255 || bins[p] > m.bin);
      assert.equal(wrong, undefined, `${where}: the span of row ${s.row} draws pixel ${wrong} that the native ` +
        `frame has in bin ${bins[wrong]}`);
    }
    // No face after it in drawing order covers the pixel: only those of its own bin could
    // (a nearer bin's face would have left the pixel in that bin). "next face" steps to each.
    let order = m.order;
    for (let next = byOrder.get(order + 1); next && next.bin === m.bin; next = byOrder.get(order + 1)) {
      await clickControl(page, 'next face');
      const later = await magnifierWhen(page, `m.order === ${order + 1}`);
      assert.equal(later.face, next.index, `${where}: the next face in the native drawing order`);
      assert.ok(!later.spans.some(s => spanPixels(s).includes(pixel)), `${where}: face ${later.face}, ` +
        'later in drawing order, covers the pixel too');
      order += 1;
    }
    if (order !== m.order) {
      await clickControl(page, 'previous face');
      assert.equal((await magnifierWhen(page, `m.order === ${order - 1}`)).face, byOrder.get(order - 1).index);
    }
  }

  // "next span" singles out each span in turn and then none; the picture shows which.
  const m = await pickAt(page, middle);
  assert.equal(m.span, -1, 'a face picked has no span singled out');
  const pictures = [await panelPixels(page)];
  for (let span = 0; span <= m.spans.length; ++span) {
    await clickControl(page, 'next span');
    const expected = span < m.spans.length ? span : -1;
    assert.equal((await magnifierWhen(page, `m.span === ${expected}`)).face, m.face);
    if (span < 2) pictures.push(await panelPixels(page));
  }
  assert.notEqual(firstDifference(pictures[0].rgba, pictures[1].rgba), -1, 'the first span singled out is seen');
  if (m.spans.length > 1) assert.notEqual(firstDifference(pictures[1].rgba, pictures[2].rgba), -1, 'so is the next');
  // The readout under the picture lists every span's values in hex, as the picture's table does.
  const readout = await page.locator('#xray-readout').textContent();
  const hex = v => (v & 0xffff).toString(16).toUpperCase().padStart(4, '0');
  for (const s of m.spans) assert.ok(readout.includes(`${hex(s.leftX)} ${hex(s.rightX)} ${hex(s.eu)} ${hex(s.ev)}`), readout);
  await assertScreenIsTheShot(page, shot, 'after the magnifier');
  assert.deepEqual(problems, []);
  await page.close();
});

const outline = [0xff, 0x40, 0xff];  // the face just drawn; no DAC entry on the 8-bit scale has 0x40

// The slow motion's picture (each screen pixel 2 x 2 from row 24) against the native shot
// of the frame, by the native bins map: a pixel drawn last by a face of a farther bin than
// the face just drawn shows its colour of the finished frame, as does one no face draws.
function compareReplay(picture, shot, bins, bin) {
  let finalWrong = -1, checked = 0, notYetDifferent = 0;
  for (let p = 0; p < 64000; ++p) {
    const x = p % 320, y = Math.floor(p / 320);
    const cells = [0, 1, 640, 641].map(d => ((24 + 2 * y) * 640 + 2 * x + d) * 4);
    if (cells.some(at => outline.every((c, k) => picture.rgba[at + k] === c))) continue;
    const seen = [0, 1, 2].map(k => picture.rgba[cells[0] + k]);
    const final = Array.from(shot.palette.subarray(shot.indices[p] * 3, shot.indices[p] * 3 + 3));
    const same = seen.every((c, k) => c === final[k]);
    if (bins[p] === 255 || bins[p] > bin) {
      ++checked;
      if (!same && finalWrong < 0) finalWrong = p;
    } else if (bins[p] < bin && !same) {
      ++notYetDifferent;
    }
  }
  return { finalWrong, checked, notYetDifferent };
}

test('the slow motion held on face k shows the frame with its first k faces drawn, back to front', async () => {
  const { page, problems, json, bins, shot } = await openStill();
  await clickPanelButton(page, 'slow motion');
  await page.waitForFunction(() => document.getElementById('xray-view').dataset.view === 'slow motion', null, kWait);
  // 32 faces a second, slower than at the start: the replay is a long way from its end when held.
  await setSlider(page, 'faces a second', 5);
  await page.waitForFunction(() => window.lumivo.slowMotion?.speed === 32 && window.lumivo.slowMotion.shown > 40, null, kWait);
  await clickControl(page, 'hold / go on');
  await page.waitForFunction(() => window.lumivo.slowMotion.held, null, kWait);

  // Held where the click found it, then one face back, then on the last face of a bin and on
  // the last face of all, from the slider.
  const heldAt = await page.evaluate(() => window.lumivo.slowMotion.shown);
  const drawn = json.counts.drawn;
  const byOrder = new Map(json.faces.filter(f => f.order !== null).map(f => [f.order, f]));
  const bin = byOrder.get(Math.floor(drawn / 3)).bin;
  const endOfBin = json.faces.filter(f => f.order !== null && f.bin >= bin).length;
  for (const [what, move, k] of [
    ['held', null, heldAt],
    ['a face back', () => clickControl(page, 'face back'), heldAt - 1],
    [`the end of bin ${bin}`, () => setSlider(page, 'faces drawn', endOfBin), endOfBin],
    ['all', () => setSlider(page, 'faces drawn', drawn), drawn],
  ]) {
    if (move) await move();
    await page.waitForFunction(n => window.lumivo.slowMotion.shown === n, k, kWait);
    // The picture with the numbers it was made from: both come from the same pass.
    const { state, picture } = await page.evaluate(() => {
      const view = document.getElementById('xray-view');
      return { state: window.lumivo.slowMotion,
        picture: { rgba: Array.from(view.getContext('2d').getImageData(0, 0, view.width, view.height).data) } };
    });
    assert.equal(state.shown, k, what);
    assert.equal(state.faces, drawn, `${what}: the frame's faces drawn`);
    assert.ok(state.held, `${what}: held`);
    const face = json.faces[state.face];
    assert.equal(face.order, k - 1, `${what}: face ${state.face} is the native drawing order's ${k - 1}`);
    assert.equal(state.bin, face.bin, what);
    // Once the last face of its bin is drawn, so is every pixel of that bin.
    const binDone = k === drawn || byOrder.get(k).bin !== face.bin;
    const { finalWrong, checked, notYetDifferent } = compareReplay(picture, shot, bins, binDone ? face.bin - 1 : face.bin);
    assert.equal(finalWrong, -1, `${what}: pixel ${finalWrong % 320}, ${Math.floor(finalWrong / 320)} ` +
      `(bin ${bins[finalWrong]}; the face just drawn's ${face.bin}) is not the frame's`);
    assert.ok(checked > 30000, `${what}: ${checked} pixels checked`);
    if (k < drawn) assert.ok(notYetDifferent > 0, `${what}: the nearer faces are not drawn yet`);
  }
  await assertScreenIsTheShot(page, shot, 'after the slow motion');
  assert.deepEqual(problems, []);
  await page.close();
});

test('on a person\'s page the slow motion holds the run, replays the frame on the screen, and lets the run go on', async () => {
  const { page, problems } = await browser.open('');
  await page.setViewportSize({ width: 1600, height: 1000 });
  await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, kWait);
  await page.keyboard.press('x');
  await page.waitForFunction(() => window.lumivo.passes >= 30 && window.lumivo.activity === 'running', null, kWait);
  await clickPanelButton(page, 'slow motion');
  await page.waitForFunction(() => window.lumivo.activity === 'paused', null, kWait);
  // A few pictures made while the run stands: the replay has started again on its frame.
  for (let k = 0; k < 3; ++k) {
    const seen = await page.evaluate(() => window.lumivo.xrayPictures);
    await page.waitForFunction(n => window.lumivo.xrayPictures > n, seen, kWait);
  }
  const passes = await page.evaluate(() => window.lumivo.passes);
  // With every face drawn the replay is the screen, but for the outline of the last face;
  // after a step (F10) the replay starts again on the new frame.
  const screenReplayed = async what => {
    const faces = await page.evaluate(() => window.lumivo.slowMotion.faces);
    assert.ok(faces > 100, `${what}: ${faces} faces to replay`);
    await setSlider(page, 'faces drawn', faces);
    await page.waitForFunction(n => window.lumivo.slowMotion.shown === n && window.lumivo.slowMotion.held, faces, kWait);
    const { picture, screen } = await page.evaluate(() => {
      const view = document.getElementById('xray-view');
      return { picture: Array.from(view.getContext('2d').getImageData(0, 0, view.width, view.height).data),
        screen: (s => ({ indices: Array.from(s.indices), dac: Array.from(s.dac) }))(window.lumivo.screen()) };
    });
    let wrong = -1, outlined = 0;
    for (let p = 0; p < 64000 && wrong < 0; ++p) {
      const at = ((24 + 2 * Math.floor(p / 320)) * 640 + 2 * (p % 320)) * 4;
      if (outline.every((c, k) => picture[at + k] === c)) {
        ++outlined;
        continue;
      }
      const entry = screen.indices[p] * 3;
      if ([0, 1, 2].some(k => picture[at + k] !== dacTo8Bit(screen.dac[entry + k]))) wrong = p;
    }
    assert.equal(wrong, -1, `${what}: pixel ${wrong % 320}, ${Math.floor(wrong / 320)} of the replay is not the screen's`);
    assert.ok(outlined < 2000, `${what}: ${outlined} pixels outlined`);
    return screen.indices;
  };
  const first = await screenReplayed('held');
  assert.equal(await page.evaluate(() => window.lumivo.passes), passes, 'no pass ran during the slow motion');
  await page.keyboard.press('F10');
  await page.waitForFunction(p => window.lumivo.passes === p + 1 && !window.lumivo.slowMotion.held, passes, kWait);
  const stepped = await screenReplayed('after a step');
  assert.notEqual(firstDifference(first, stepped), -1, 'the step turned the object');

  await clickPanelButton(page, 'off');
  await page.waitForFunction(p => window.lumivo.activity === 'running' && window.lumivo.passes > p + 5, passes, kWait);
  assert.deepEqual(problems, []);
  await page.close();
});

// Shots in every style, with and without bump mapping, and in dots.
const shotSteps = [
  ['plastic.png', 'frames 40'],
  ['metal-bump.png', 'key m; key b; frames 25'],
  ['texture.png', 'key t; key b; frames 25'],
  ['texture-bump.png', 'key b; frames 25'],
  ['dots.png', 'key s; frames 25'],
];
const shotScript = shotSteps.map(([name, keys]) => `${keys}; shot ${name}`).join('; ');

test('with any panel on from the start (?xray=NAME), the script\'s shots and output are the native ones', async () => {
  const native = runNative(shotScript, shotSteps.map(([name]) => name));
  assert.equal(native.status, 0, native.errors);
  const panels = ['depth', 'faces', 'copies', 'palette', 'maps', 'magnifier', 'slow motion'];
  for (const panel of panels) {
    const { page, problems } = await browser.open(`?xray=${encodeURIComponent(panel)}&script=${encodeURIComponent(shotScript)}`);
    await page.waitForFunction(() => window.lumivo.state === 'ended', null, { timeout: 180000 });
    const result = await page.evaluate(() => ({ status: window.lumivo.status, output: window.lumivo.output,
      errors: window.lumivo.errors, pictures: window.lumivo.xrayPictures,
      view: document.getElementById('xray-view').dataset.view,
      shots: Object.entries(window.lumivo.shots).map(([name, shot]) =>
        [name, { indices: Array.from(shot.indices), dac: Array.from(shot.dac) }]) }));
    await page.close();
    assert.deepEqual(problems, [], panel);
    assert.equal(result.status, 0, `${panel}: ${result.errors}`);
    assert.equal(result.view, panel, `${panel}: the panel was shown`);
    assert.ok(result.pictures > 0, `${panel}: made ${result.pictures} times`);
    assert.equal(result.output, native.output, `${panel}: the script's output`);
    const shots = Object.fromEntries(result.shots);
    assert.deepEqual(Object.keys(shots).sort(), shotSteps.map(([name]) => name).sort(), panel);
    for (const [name] of shotSteps) {
      const pixel = firstDifference(shots[name].indices, Array.from(native.shots[name].indices));
      assert.equal(pixel, -1, `${panel}, ${name}: pixel ${pixel % 320}, ${Math.floor(pixel / 320)} differs from the native shot`);
      const dac8 = shots[name].dac.map(dacTo8Bit);
      assert.equal(firstDifference(dac8, Array.from(native.shots[name].palette)), -1, `${panel}, ${name}: the DAC`);
    }
  }
});
