// `scripts/web.sh serve` with the site built: served at once, with no package manager,
// registry or build tool run (each is replaced by a stand-in that notes the call and fails).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = join(root, 'build/web/site');

function freePort() {
  return new Promise(done => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

async function fetchWhileRunning(url, program) {
  for (;;) {
    if (program.exitCode !== null) return null;
    try {
      return await fetch(url);
    } catch {
      await new Promise(next => setTimeout(next, 100));
    }
  }
}

test('a built site is served without npm, apt-get or a build', async () => {
  assert.ok(existsSync(join(site, 'lumivo.wasm')), `no site in ${site}: build it first`);
  const stand = mkdtempSync(join(tmpdir(), 'lumivo-serve-'));
  const calls = join(stand, 'calls');
  writeFileSync(calls, '');
  for (const tool of ['npm', 'npx', 'apt-get', 'sudo', 'cmake', 'ctest', 'emcmake', 'em++', 'emcc']) {
    writeFileSync(join(stand, tool), `#!/bin/sh\necho ${tool} >> '${calls}'\nexit 1\n`);
    chmodSync(join(stand, tool), 0o755);
  }
  const port = await freePort();
  let output = '';
  const program = spawn('bash', [join(root, 'scripts/web.sh'), 'serve', String(port)], {
    env: { ...process.env, PATH: `${stand}:${process.env.PATH}` },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  program.stdout.on('data', data => { output += data; });
  program.stderr.on('data', data => { output += data; });
  try {
    const page = await fetchWhileRunning(`http://127.0.0.1:${port}/index.html`, program);
    assert.ok(page, `the script ended (status ${program.exitCode}) without serving:\n${output}`);
    assert.equal(page.status, 200);
    assert.equal(await page.text(), readFileSync(join(site, 'index.html'), 'utf8'));
    const wasm = await fetch(`http://127.0.0.1:${port}/lumivo.wasm`);
    assert.equal(wasm.status, 200);
    assert.equal(readFileSync(calls, 'utf8'), '', 'none of these ran');
  } finally {
    program.kill();
    rmSync(stand, { recursive: true, force: true });
  }
});
