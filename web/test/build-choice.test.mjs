// A browser without WebAssembly's vectors gets the scalar build: the page asks the browser
// (WebAssembly.validate), not its own idea of which browsers have them.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { startBrowser } from './support/browser.mjs';

let browser;
before(async () => {
  browser = await startBrowser();
  // Every module with a vector instruction is refused, as a browser without them would.
  await browser.browser.contexts()[0].addInitScript(() => {
    const validate = WebAssembly.validate;
    WebAssembly.validate = bytes => {
      const code = new Uint8Array(bytes);
      for (let i = 0; i + 1 < code.length; ++i) if (code[i] === 0x7b || code[i] === 0xfd) return false;
      return validate(bytes);
    };
  });
});
after(async () => { await browser?.stop(); });

test('where the browser refuses vector code the page loads the scalar build, which runs', async () => {
  const { page, problems } = await browser.open('?script=' + encodeURIComponent('frames 30; shot turned'));
  await page.waitForFunction(() => window.lumivo.state === 'ended', null, { timeout: 180000 });
  const seen = await page.evaluate(() => ({
    build: window.lumivo.build, status: window.lumivo.status, shots: Object.keys(window.lumivo.shots),
    modules: performance.getEntriesByType('resource').map(entry => entry.name.split('/').pop())
      .filter(name => name.endsWith('.wasm')),
  }));
  assert.deepEqual(problems, []);
  assert.deepEqual(seen, { build: 'scalar', status: 0, shots: ['turned'], modules: ['lumivo.wasm'] });
});
