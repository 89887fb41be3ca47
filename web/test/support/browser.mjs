// Debian's Chromium, headless, driven by playwright-core; the page from a local server.
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';

import { serveFolder } from './static-server.mjs';
import { sitePath } from './paths.mjs';

function chromiumOnPath() {
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error('no chromium on the PATH (apt-get install chromium)');
}

// Nothing but the page's own server: no updates, no sync, no background requests.
const quietArgs = [
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic',
  '--disable-default-apps', '--disable-extensions', '--no-first-run', '--no-default-browser-check',
  '--disable-domain-reliability', '--metrics-recording-only', '--mute-audio',
];

// Starts the server and the browser; returns { browser, server, open(query, path) }, where
// open loads the page with the given address query and returns the playwright page.
// mounts: more folders for the server (static-server.mjs). args: more of Chromium's flags;
// gpu: true leaves out --disable-gpu, so that the compositor draws through GL (SwiftShader
// where there is no GPU) rather than in software.
export async function startBrowser({ mounts, args = [], gpu = false } = {}) {
  const server = await serveFolder(sitePath, mounts);
  const browser = await chromium.launch({ executablePath: chromiumOnPath(), headless: true,
    args: [...quietArgs, ...(gpu ? [] : ['--disable-gpu']), ...args] });
  // The offline test makes a context of its own; here the requests the tests see are the page's.
  const context = await browser.newContext({ viewport: { width: 1024, height: 900 }, serviceWorkers: 'block' });
  const outside = [];
  await context.route('**/*', route => {
    const url = route.request().url();
    if (url.startsWith(server.url)) return route.continue();
    outside.push(url);
    return route.abort();
  });
  // path: the page's file on the server (a mount's, say).
  async function open(query = '', path = 'index.html') {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', error => problems.push(String(error)));
    await page.goto(server.url + path + query);
    return { page, problems };
  }
  async function stop() {
    await browser.close();
    await server.close();
  }
  return { browser, server, outside, open, stop };
}
