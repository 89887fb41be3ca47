// The Record button: a video of the demo in the 4:3 shape, one frame for every 70 Hz
// refresh as the native MP4 has them, saved when the button is pressed again.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { startBrowser } from './support/browser.mjs';
import { runNative } from './support/native.mjs';
import { nativeProgram } from './support/paths.mjs';

const kWait = { timeout: 120000 };
let browser;
before(async () => { browser = await startBrowser(); });
after(async () => { await browser?.stop(); });

// ffprobe's account of the file's video stream, every frame decoded: its shape, its
// frames and the time from the first to the last (a recorder's WebM says no duration).
function probe(path) {
  const run = spawnSync('ffprobe', ['-v', 'error', '-count_frames', '-select_streams', 'v:0', '-show_entries',
    'stream=codec_name,width,height,nb_read_frames:format=format_name:frame=pts_time', '-of', 'json', path],
  { encoding: 'utf8', maxBuffer: 64 << 20 });
  assert.equal(run.status, 0, run.stderr);
  const { streams, format, frames } = JSON.parse(run.stdout);
  const times = frames.map(frame => Number(frame.pts_time));
  return { ...streams[0], frames: Number(streams[0].nb_read_frames), span: Math.max(...times) - Math.min(...times),
    container: format.format_name };
}

test('a recording of the demo turning: a WebM of 1280 x 960, one frame for each refresh at 70 a second', async t => {
  const { page, problems } = await browser.open('');
  const offered = await page.evaluate(() => [...document.querySelectorAll('#record-format option')].map(o => o.textContent));
  assert.ok(offered.includes('WebM'), offered.join(' '));
  await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, kWait);
  await page.keyboard.press('x');
  await page.waitForFunction(() => window.lumivo.passes >= 1, null, kWait);
  await page.selectOption('#record-format', { label: 'WebM' });
  await page.click('#record');
  assert.equal(await page.textContent('#record'), 'Stop');
  // Two seconds of the demo's refreshes, however long the machine takes to show them.
  await page.waitForFunction(() => window.lumivo.recording.frames >= 140, null, kWait);
  const [download] = await Promise.all([page.waitForEvent('download', kWait), page.click('#record')]);
  assert.match(download.suggestedFilename(), /^lumivo-[0-9]{4}\.webm$/);
  const path = await download.path();
  assert.equal(readFileSync(path).readUInt32BE(0), 0x1a45dfa3, 'not an EBML (WebM) file');
  const video = probe(path);
  const recorded = await page.evaluate(() => window.lumivo.lastRecording);
  t.diagnostic(`${video.codec_name}, ${video.frames} frames in ${video.span.toFixed(3)} s; the page counted ${recorded.frames}`);
  assert.match(video.container, /webm/);
  assert.deepEqual([video.width, video.height], [1280, 960], 'not the 4:3 shape');
  assert.equal(recorded.format, 'webm');
  assert.ok(recorded.frames >= 140, `${recorded.frames} frames`);
  assert.equal(video.frames, recorded.frames, 'the file does not hold every frame the program handed over');
  // Each frame at its own refresh: n / 70 s, in the file's whole milliseconds.
  assert.ok(Math.abs(video.span - (video.frames - 1) / 70) <= 0.001, `the frames span ${video.span} s`);
  assert.equal(await page.textContent('#record'), 'Record');
  assert.equal(await page.evaluate(() => window.lumivo.recording), null);
  assert.deepEqual(problems, []);
});

// The GIF's images as ffmpeg composes them, each 320 x 200 x 3 bytes.
function gifImages(path) {
  const run = spawnSync('ffmpeg', ['-v', 'error', '-i', path, '-vsync', 'passthrough', '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'],
    { maxBuffer: 256 << 20 });
  assert.equal(run.status, 0, String(run.stderr));
  const size = 320 * 200 * 3;
  assert.equal(run.stdout.length % size, 0);
  return Array.from({ length: run.stdout.length / size }, (_, i) => run.stdout.subarray(i * size, (i + 1) * size));
}

test('a GIF by the program\'s own recorder: its images are frames of the demo, in order, as the native ones', async () => {
  // The native frames of the first passes, each through its DAC, and a native GIF's header.
  const kPasses = 150;
  const names = Array.from({ length: kPasses }, (_, i) => `pass-${i + 1}.png`);
  const native = runNative('key x; ' + names.map(name => `frames 1; shot ${name}`).join('; '), names);
  assert.equal(native.status, 0, native.errors);
  const nativeFrames = names.map(name => {
    const { indices, palette } = native.shots[name];
    const rgb = Buffer.alloc(64000 * 3);
    indices.forEach((index, i) => rgb.set(palette.subarray(index * 3, index * 3 + 3), i * 3));
    return rgb;
  });
  const nativeGif = mkdtempSync(join(tmpdir(), 'lumivo-gif-'));
  const recorded = spawnSync(nativeProgram, ['--backend', 'headless', '--record', join(nativeGif, 'n.gif'), '--script', 'key x; frames 3']);
  assert.equal(recorded.status, 0, String(recorded.stderr));
  const nativeHeader = readFileSync(join(nativeGif, 'n.gif')).subarray(0, 13);
  rmSync(nativeGif, { recursive: true, force: true });

  const { page, problems } = await browser.open('');
  await page.waitForFunction(() => [...document.querySelectorAll('#record-format option')].some(o => o.textContent === 'GIF'),
    null, kWait);
  await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, kWait);
  await page.keyboard.press('x');
  await page.waitForFunction(() => window.lumivo.passes >= 5, null, kWait);
  await page.selectOption('#record-format', { label: 'GIF' });
  await page.click('#record');
  await page.waitForFunction(() => window.lumivo.passes >= 40, null, kWait);
  const [download] = await Promise.all([page.waitForEvent('download', kWait), page.click('#record')]);
  const stoppedAt = await page.evaluate(() => window.lumivo.passes);
  assert.ok(stoppedAt < kPasses, `the recording ran to pass ${stoppedAt}, past the native frames`);
  assert.match(download.suggestedFilename(), /^lumivo-[0-9]{4}\.gif$/);
  const path = await download.path();
  const file = readFileSync(path);
  assert.equal(file.toString('latin1', 0, 6), 'GIF89a');
  assert.deepEqual([file.readUInt16LE(6), file.readUInt16LE(8), file[12]],
    [nativeHeader.readUInt16LE(6), nativeHeader.readUInt16LE(8), nativeHeader[12]], 'the size and the pixel shape of a native GIF');
  const images = gifImages(path);
  assert.ok(images.length >= 10, `${images.length} images`);
  let last = -1;
  for (const [n, image] of images.entries()) {
    const pass = nativeFrames.findIndex((frame, i) => i > last && frame.equals(image));
    assert.ok(pass >= 0, `image ${n} is no frame of the demo after the one before it`);
    last = pass;
  }
  assert.equal(await page.evaluate(() => window.lumivo.recording), null);

  // Begun and ended while the machine stands paused, with a step between: the screen as it stands.
  await page.keyboard.press('F9');
  await page.waitForFunction(() => window.lumivo.activity === 'paused', null, kWait);
  await page.click('#record');
  const before = await page.evaluate(() => window.lumivo.passes);
  await page.keyboard.press('F10');
  await page.waitForFunction(n => window.lumivo.passes === n + 1 && window.lumivo.activity === 'paused', before, kWait);
  const [paused] = await Promise.all([page.waitForEvent('download', kWait), page.click('#record')]);
  const pausedImages = gifImages(await paused.path());
  assert.ok(pausedImages.length >= 1);
  assert.ok(pausedImages.at(-1).equals(nativeFrames[before]), 'the last image is not the screen of the pass stepped to');
  assert.deepEqual(problems, []);
});
