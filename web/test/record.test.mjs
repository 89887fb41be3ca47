// The Record button: a video of what the canvas shows, in the 4:3 shape at up to the
// demo's 70 frames a second, saved when the button is pressed again.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';

import { startBrowser } from './support/browser.mjs';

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

test('a recording of the demo turning: a WebM of 1280 x 960 at up to 70 frames a second', async t => {
  const { page, problems } = await browser.open('');
  const offered = await page.evaluate(() => [...document.querySelectorAll('#record-format option')].map(o => o.textContent));
  assert.ok(offered.includes('WebM'), offered.join(' '));
  await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, kWait);
  await page.keyboard.press('x');
  await page.waitForFunction(() => window.lumivo.passes >= 1, null, kWait);
  await page.selectOption('#record-format', { label: 'WebM' });
  await page.click('#record');
  assert.equal(await page.textContent('#record'), 'Stop');
  // Two seconds of pictures at 70 a second, however long the machine takes to show them.
  await page.waitForFunction(() => window.lumivo.recording.frames >= 140, null, kWait);
  const [download] = await Promise.all([page.waitForEvent('download', kWait), page.click('#record')]);
  assert.match(download.suggestedFilename(), /^lumivo-[0-9]{4}\.webm$/);
  const path = await download.path();
  assert.equal(readFileSync(path).readUInt32BE(0), 0x1a45dfa3, 'not an EBML (WebM) file');
  const video = probe(path);
  assert.match(video.container, /webm/);
  assert.deepEqual([video.width, video.height], [1280, 960], 'not the 4:3 shape');
  assert.ok(video.frames >= 30, `${video.frames} frames`);
  assert.ok(video.span >= 1, `the frames span ${video.span} s`);
  const rate = (video.frames - 1) / video.span;
  t.diagnostic(`${video.codec_name}, ${video.frames} frames in ${video.span.toFixed(2)} s: ${rate.toFixed(1)} a second`);
  assert.ok(rate <= 72, `${rate.toFixed(1)} frames a second, more than the demo shows`);
  assert.equal(await page.textContent('#record'), 'Record');
  assert.equal(await page.evaluate(() => window.lumivo.recording), null);
  assert.deepEqual(problems, []);
});
