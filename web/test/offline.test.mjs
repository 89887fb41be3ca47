// The page as an app: a valid manifest with the desktop's icon, and a service worker that
// keeps every file of the site, so that after one visit the page starts and draws with
// the network off.
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { join, relative } from 'node:path';
import { after, before, test } from 'node:test';

import { startBrowser } from './support/browser.mjs';
import { sitePath } from './support/paths.mjs';

const kWait = { timeout: 120000 };
let browser;
before(async () => { browser = await startBrowser(); });
after(async () => { await browser?.stop(); });

function siteFiles(folder = sitePath) {
  return readdirSync(folder, { withFileTypes: true }).flatMap(entry =>
    entry.isDirectory() ? siteFiles(join(folder, entry.name)) : [relative(sitePath, join(folder, entry.name))]);
}

// A fresh profile of its own: no routes in the way of the worker, nothing cached before.
async function freshPage() {
  const context = await browser.browser.newContext({ viewport: { width: 1024, height: 900 } });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', error => problems.push(String(error)));
  return { context, page, problems };
}

async function startAndDraw(page) {
  await page.waitForFunction(() => window.lumivo.activity === 'waiting', null, kWait);
  await page.keyboard.press('x');
  await page.waitForFunction(() => window.lumivo.passes >= 5, null, kWait);
  // The canvas shows the picture: many colours, not a blank or a text screen.
  const colours = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const seen = new Set();
    for (let i = 0; i < pixels.length; i += 4) seen.add(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    return { width: canvas.width, count: seen.size };
  });
  assert.equal(colours.width, 320);
  assert.ok(colours.count > 16, `only ${colours.count} colours on the canvas`);
}

test('the manifest names the app, its start, its display and its icons, each a PNG of its size', async () => {
  const { context, page, problems } = await freshPage();
  await page.goto(browser.server.url + 'index.html');
  const href = await page.evaluate(() => document.querySelector('link[rel="manifest"]').href);
  const manifest = await (await fetch(href)).json();
  assert.equal(manifest.name, 'Lumivo');
  assert.ok(manifest.short_name);
  assert.ok(['standalone', 'fullscreen', 'minimal-ui'].includes(manifest.display), manifest.display);
  const start = await fetch(new URL(manifest.start_url, href));
  assert.equal(start.status, 200, 'the start address is served');
  const sizes = [];
  for (const icon of manifest.icons) {
    const file = Buffer.from(await (await fetch(new URL(icon.src, href))).arrayBuffer());
    assert.equal(icon.type, 'image/png');
    assert.equal(file.toString('latin1', 1, 4), 'PNG', icon.src);
    assert.equal(`${file.readUInt32BE(16)}x${file.readUInt32BE(20)}`, icon.sizes, icon.src);
    sizes.push(icon.sizes);
  }
  // What a browser asks of an app it installs.
  assert.ok(sizes.includes('192x192') && sizes.includes('512x512'), sizes.join(' '));
  assert.deepEqual(problems, []);
  await context.close();
});

test('the worker keeps every file of the site: the page starts and draws offline', async () => {
  const { context, page, problems } = await freshPage();
  await page.goto(browser.server.url + 'index.html');
  await page.waitForFunction(() => window.lumivo.offline === 'ready', null, kWait);
  const listed = await page.evaluate(async () => {
    const cache = await caches.open((await caches.keys()).find(name => name.startsWith('lumivo-')));
    return (await cache.keys()).map(request => new URL(request.url).pathname.slice(1));
  });
  // The worker's own script the browser keeps with the worker.
  // Chromium's own verdict on installing the page as an app; a test's profile is an
  // incognito one, where nothing installs.
  const session = await context.newCDPSession(page);
  const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
  const errors = installabilityErrors.map(error => error.errorId).filter(id => id !== 'in-incognito');
  assert.deepEqual(errors, [], 'the page cannot be installed');
  // The importer's files wait for the first import (import.test.mjs loads them).
  const onFirstUse = ['import-worker.js', 'lumivo-import.js', 'lumivo-import.wasm'];
  for (const file of siteFiles().filter(name => name !== 'sw.js' && !onFirstUse.includes(name)))
    assert.ok(listed.includes(file), `${file} is not kept for offline use`);
  for (const file of onFirstUse) assert.ok(!listed.includes(file), `${file} was fetched ahead of its use`);
  await startAndDraw(page);

  await context.setOffline(true);
  // A file the site lacks comes from the network, which is gone now.
  assert.ok(await page.evaluate(() => fetch('no-such-file.txt').then(() => false, () => true)), 'still online');
  const asked = browser.server.requested.length;
  await page.reload();
  await startAndDraw(page);
  // Another address of the page, its script's query and all.
  const scripted = await context.newPage();
  await scripted.goto(browser.server.url + 'index.html?script=' + encodeURIComponent('key x; frames 3; shot a.png'));
  await scripted.waitForFunction(() => window.lumivo.state === 'ended', null, kWait);
  assert.equal(await scripted.evaluate(() => window.lumivo.status), 0);
  assert.ok(await scripted.evaluate(() => window.lumivo.shots['a.png'] !== undefined));
  // Only the browser's own check for a newer worker goes past the emulated offline state.
  const fromServer = browser.server.requested.slice(asked).filter(path => path !== '/sw.js');
  assert.deepEqual(fromServer, [], 'the server was asked for files offline');
  assert.deepEqual(problems, []);
  await context.close();
});
